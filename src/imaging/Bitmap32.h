// Pictures of the core.
//
//  - `Bitmap32`: width × height pixels of 8-bit blue, green, red, alpha (alpha 255 = opaque) in one
//    contiguous buffer, rows top to bottom, no padding. The byte order is that of
//    QImage::Format_ARGB32 on little-endian machines, so the GUI shows a Bitmap32 without copying.
//  - `Bitmap24`: the device picture, 8-bit blue, green, red, no alpha.
//  - `Color`: a 24-bit RGB value with red in the low byte (0x00BBGGRR). Converting a colour to a
//    pixel gives alpha 255; converting back drops alpha.
//
// Coordinates are 0-based, x to the right, y down. A picture owns its pixels; copies are deep, and
// a move hands the pixels over and leaves the source empty.
// Allocation beyond the picture limit (or beyond memory) throws std::bad_alloc; callers that must
// survive it (the result picture of a run) catch it.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

namespace tessarik {

struct Pixel32 {
  uint8_t b = 0, g = 0, r = 0, a = 0;
  friend bool operator==(const Pixel32&, const Pixel32&) = default;
};

struct Pixel24 {
  uint8_t b = 0, g = 0, r = 0;
  friend bool operator==(const Pixel24&, const Pixel24&) = default;
};

static_assert(sizeof(Pixel32) == 4 && sizeof(Pixel24) == 3);

using Color = uint32_t;  // 0x00BBGGRR

constexpr Color MakeColor(int r, int g, int b) {
  return static_cast<Color>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int ColorRed(Color c) { return static_cast<int>(c & 0xFF); }
constexpr int ColorGreen(Color c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int ColorBlue(Color c) { return static_cast<int>((c >> 16) & 0xFF); }
constexpr Pixel32 ColorToPixel(Color c) {
  return Pixel32{static_cast<uint8_t>(ColorBlue(c)), static_cast<uint8_t>(ColorGreen(c)),
                 static_cast<uint8_t>(ColorRed(c)), 255};
}
constexpr Color PixelToColor(Pixel32 p) { return MakeColor(p.r, p.g, p.b); }

constexpr Color kWhite = 0xFFFFFF;
constexpr Color kBlack = 0x000000;

// Memory for picture pixels. Blocks of kLargePictureBytes (1 MB) and more are mappings of their
// own, aligned to 2 MB and advised as transparent huge pages: the first touch of a fresh picture
// then costs one page fault per 2 MB instead of one per 4 KB, which on virtual machines costs more
// than most work done on the pixels. Smaller blocks come from operator new. Both throw std::bad_alloc when memory runs out.
constexpr size_t kLargePictureBytes = size_t{1} << 20;
void* AllocatePictureMemory(size_t bytes);
void FreePictureMemory(void* memory, size_t bytes) noexcept;

template <typename T>
struct PictureAllocator {
  using value_type = T;
  PictureAllocator() = default;
  template <typename U>
  PictureAllocator(const PictureAllocator<U>&) noexcept {}
  T* allocate(size_t n) {
    if (n > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
    return static_cast<T*>(AllocatePictureMemory(n * sizeof(T)));
  }
  void deallocate(T* memory, size_t n) noexcept { FreePictureMemory(memory, n * sizeof(T)); }
  friend bool operator==(const PictureAllocator&, const PictureAllocator&) { return true; }
};

// Largest picture the program creates or decodes, in pixels. Larger requests are refused with
// std::bad_alloc (allocation) or an error (decoding) instead of exhausting the machine.
constexpr int64_t kMaxPicturePixels = int64_t{1} << 31;

template <typename P>
class Image {
 public:
  using PixelType = P;

  Image() = default;
  Image(int width, int height, P fill = P{}) { SetSize(width, height, fill); }
  Image(const Image&) = default;
  Image& operator=(const Image&) = default;
  // Moving hands the pixels over without copying them and leaves the source empty (0 × 0).
  Image(Image&& other) noexcept
      : width_(std::exchange(other.width_, 0)), height_(std::exchange(other.height_, 0)),
        pixels_(std::move(other.pixels_)) {
    other.pixels_.clear();
  }
  Image& operator=(Image&& other) noexcept {
    if (this != &other) {
      pixels_ = std::move(other.pixels_);
      other.pixels_.clear();
      width_ = std::exchange(other.width_, 0);
      height_ = std::exchange(other.height_, 0);
    }
    return *this;
  }

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Empty() const { return width_ == 0 || height_ == 0; }
  int64_t PixelCount() const { return int64_t{width_} * height_; }

  // New size; every pixel becomes `fill`. A size of 0 × 0 releases the buffer.
  void SetSize(int width, int height, P fill = P{}) {
    assert(width >= 0 && height >= 0);
    if (int64_t{width} * height > kMaxPicturePixels) throw std::bad_alloc();
    if (width == 0 || height == 0) {
      Pixels().swap(pixels_);
      width_ = width;
      height_ = height;
      return;
    }
    pixels_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), fill);
    width_ = width;
    height_ = height;
  }

  void Fill(P value) { std::fill(pixels_.begin(), pixels_.end(), value); }

  // Keeps the top-left `width` × `height` pixels, in place; a larger size is a programming error.
  void KeepTopLeft(int width, int height) {
    assert(width >= 0 && width <= width_ && height >= 0 && height <= height_);
    if (width == 0 || height == 0) {
      SetSize(0, 0);
      return;
    }
    if (width != width_) {
      for (int y = 1; y < height; ++y) {
        std::copy_n(pixels_.begin() + static_cast<ptrdiff_t>(y) * width_, width,
                    pixels_.begin() + static_cast<ptrdiff_t>(y) * width);
      }
    }
    pixels_.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    width_ = width;
    height_ = height;
  }

  P* Row(int y) {
    assert(y >= 0 && y < height_);
    return pixels_.data() + static_cast<size_t>(y) * width_;
  }
  const P* Row(int y) const {
    assert(y >= 0 && y < height_);
    return pixels_.data() + static_cast<size_t>(y) * width_;
  }
  P& At(int x, int y) {
    assert(x >= 0 && x < width_);
    return Row(y)[x];
  }
  const P& At(int x, int y) const {
    assert(x >= 0 && x < width_);
    return Row(y)[x];
  }

  P* Data() { return pixels_.data(); }
  const P* Data() const { return pixels_.data(); }
  size_t ByteSize() const { return pixels_.size() * sizeof(P); }

  friend bool operator==(const Image&, const Image&) = default;

 private:
  int width_ = 0;
  int height_ = 0;
  using Pixels = std::vector<P, PictureAllocator<P>>;
  Pixels pixels_;
};

using Bitmap32 = Image<Pixel32>;
using Bitmap24 = Image<Pixel24>;

}  // namespace tessarik
