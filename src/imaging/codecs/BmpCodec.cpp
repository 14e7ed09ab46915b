// Windows BMP, read and written by our own code.
//
// Reads: core (12-byte) and info headers of 40 bytes and more (V4, V5); 1, 4 and 8 bits with a
// palette, 16 bits (5-5-5 or bit fields), 24 bits, 32 bits (alpha only when bit fields name an
// alpha mask; plain 32-bit files leave their fourth byte undefined); rows bottom-up or top-down.
// Run-length compressed files are refused. Writes: 24-bit, uncompressed, bottom-up.
#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>

#include "core/Arith.h"
#include "imaging/codecs/Codecs.h"

namespace tessarik::codecs {
namespace {

constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiBitfields = 3;
constexpr uint32_t kBiAlphaBitfields = 6;

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}
void PutLe16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void PutLe32(std::vector<uint8_t>& out, uint32_t v) {
  PutLe16(out, v & 0xFFFF);
  PutLe16(out, v >> 16);
}

// Extracts one channel described by a bit mask and scales it to 0..255.
struct MaskChannel {
  uint32_t mask = 0;
  int shift = 0;
  uint32_t max = 0;

  explicit MaskChannel(uint32_t m) : mask(m) {
    if (mask == 0) return;
    shift = std::countr_zero(mask);
    max = mask >> shift;
  }
  uint8_t operator()(uint32_t pixel) const {
    if (mask == 0) return 0;
    const uint32_t v = (pixel & mask) >> shift;
    return static_cast<uint8_t>((uint64_t{v} * 255 + max / 2) / max);
  }
};

}  // namespace

Result<DecodedPicture> DecodeBmp(const uint8_t* data, size_t size) {
  if (size < 14 + 12) return Error{kDamaged, ""};
  const uint32_t pixelOffset = Le32(data + 10);
  const uint32_t headerSize = Le32(data + 14);
  if (headerSize != 12 && (headerSize < 40 || headerSize > 1024)) return Error{kUnsupported, ""};
  if (size < 14 + size_t{headerSize}) return Error{kDamaged, ""};
  const uint8_t* h = data + 14;

  int64_t width = 0, height = 0;
  int bitCount = 0;
  uint32_t compression = kBiRgb;
  uint32_t colorsUsed = 0;
  size_t paletteEntrySize = 4;
  uint32_t masks[4] = {0, 0, 0, 0};  // red, green, blue, alpha
  size_t afterHeader = 14 + size_t{headerSize};
  if (headerSize == 12) {
    width = Le16(h + 4);
    height = Le16(h + 6);
    bitCount = Le16(h + 10);
    paletteEntrySize = 3;
  } else {
    width = static_cast<int32_t>(Le32(h + 4));
    height = static_cast<int32_t>(Le32(h + 8));
    bitCount = Le16(h + 14);
    compression = Le32(h + 16);
    colorsUsed = Le32(h + 32);
    if (compression == kBiBitfields || compression == kBiAlphaBitfields) {
      const int maskCount = compression == kBiAlphaBitfields ? 4 : 3;
      if (headerSize >= 52) {
        // V2 and later headers carry the masks themselves.
        for (int i = 0; i < 3; ++i) masks[i] = Le32(h + 40 + 4 * i);
        if (headerSize >= 56) masks[3] = Le32(h + 52);
      } else {
        // A plain info header is followed by the masks.
        if (size < afterHeader + 4 * maskCount) return Error{kDamaged, ""};
        for (int i = 0; i < maskCount; ++i) masks[i] = Le32(data + afterHeader + 4 * i);
        afterHeader += 4 * maskCount;
      }
    } else if (compression != kBiRgb) {
      return Error{kUnsupported, ""};
    }
  }
  const bool topDown = height < 0;
  if (topDown) height = -height;
  if (width == 0 || height == 0) return Error{kDamaged, ""};
  if (width < 0) return Error{kDamaged, ""};
  if (!SizeAllowed(width, height)) return Error{kTooLarge, ""};
  const bool paletted = bitCount == 1 || bitCount == 4 || bitCount == 8;
  const bool bitfields = compression != kBiRgb;
  if (!paletted && bitCount != 16 && bitCount != 24 && bitCount != 32) return Error{kUnsupported, ""};
  if (bitfields && bitCount != 16 && bitCount != 32) return Error{kUnsupported, ""};
  if (!bitfields && bitCount == 16) {
    masks[0] = 0x7C00;
    masks[1] = 0x03E0;
    masks[2] = 0x001F;
  }

  // Indices past the colours the file lists show opaque black, as in the other paletted readers:
  // the picture has no transparency.
  Pixel32 palette[256];
  std::fill(std::begin(palette), std::end(palette), Pixel32{0, 0, 0, 255});
  if (paletted) {
    const uint32_t maxColors = 1u << bitCount;
    const uint32_t count = (colorsUsed == 0 || colorsUsed > maxColors) ? maxColors : colorsUsed;
    if (size < afterHeader + count * paletteEntrySize) return Error{kDamaged, ""};
    for (uint32_t i = 0; i < count; ++i) {
      const uint8_t* e = data + afterHeader + i * paletteEntrySize;
      palette[i] = Pixel32{e[0], e[1], e[2], 255};
    }
  }

  const int64_t stride = (width * bitCount + 31) / 32 * 4;
  if (pixelOffset > size || static_cast<int64_t>(size - pixelOffset) < stride * height) return Error{kDamaged, ""};

  DecodedPicture decoded;
  if (!TryAllocate(decoded.picture, static_cast<int>(width), static_cast<int>(height))) return Error{kOutOfMemory, ""};
  const MaskChannel red(masks[0]), green(masks[1]), blue(masks[2]), alpha(masks[3]);
  decoded.hasAlpha = bitfields && masks[3] != 0;
  const int w = static_cast<int>(width);
  for (int64_t row = 0; row < height; ++row) {
    const uint8_t* s = data + pixelOffset + row * stride;
    Pixel32* d = decoded.picture.Row(static_cast<int>(topDown ? row : height - 1 - row));
    switch (bitCount) {
      case 1:
      case 4:
      case 8: {
        const int perByte = 8 / bitCount;
        const int valueMask = (1 << bitCount) - 1;
        for (int x = 0; x < w; ++x) {
          const int shift = 8 - bitCount * (x % perByte + 1);
          d[x] = palette[(s[x / perByte] >> shift) & valueMask];
        }
        break;
      }
      case 16:
        for (int x = 0; x < w; ++x) {
          const uint32_t p = Le16(s + 2 * x);
          d[x] = Pixel32{blue(p), green(p), red(p), decoded.hasAlpha ? alpha(p) : uint8_t{255}};
        }
        break;
      case 24:
        for (int x = 0; x < w; ++x) d[x] = Pixel32{s[3 * x], s[3 * x + 1], s[3 * x + 2], 255};
        break;
      case 32:
        if (bitfields) {
          for (int x = 0; x < w; ++x) {
            const uint32_t p = Le32(s + 4 * x);
            d[x] = Pixel32{blue(p), green(p), red(p), decoded.hasAlpha ? alpha(p) : uint8_t{255}};
          }
        } else {
          for (int x = 0; x < w; ++x) d[x] = Pixel32{s[4 * x], s[4 * x + 1], s[4 * x + 2], 255};
        }
        break;
    }
  }
  return decoded;
}

Status EncodeBmp(const Bitmap32& picture, int dotsPerInch, AtomicFileWriter& file) {
  if (picture.Empty()) return Error{kEmptyPicture, ""};
  const int w = picture.Width();
  const int h = picture.Height();
  const uint64_t stride = (uint64_t{static_cast<uint32_t>(w)} * 3 + 3) / 4 * 4;
  const uint64_t pixelBytes = stride * static_cast<uint32_t>(h);
  constexpr uint32_t kHeaders = 14 + 40;
  if (pixelBytes + kHeaders > 0xFFFFFFFFu) return Error{"The picture is too large for a BMP file", ""};
  const auto pixelsPerMetre = static_cast<uint32_t>(Round(std::max(dotsPerInch, 0) / 0.0254));

  std::vector<uint8_t> out;
  out.reserve(kHeaders);
  out.push_back('B');
  out.push_back('M');
  PutLe32(out, static_cast<uint32_t>(kHeaders + pixelBytes));
  PutLe32(out, 0);
  PutLe32(out, kHeaders);
  PutLe32(out, 40);
  PutLe32(out, static_cast<uint32_t>(w));
  PutLe32(out, static_cast<uint32_t>(h));  // positive: bottom-up
  PutLe16(out, 1);
  PutLe16(out, 24);
  PutLe32(out, kBiRgb);
  PutLe32(out, static_cast<uint32_t>(pixelBytes));
  PutLe32(out, pixelsPerMetre);
  PutLe32(out, pixelsPerMetre);
  PutLe32(out, 0);
  PutLe32(out, 0);
  if (!file.Write(out.data(), out.size())) return Ok();  // the file tells why

  // One row at a time, converted into a buffer whose padding stays zero.
  std::vector<uint8_t> row(static_cast<size_t>(stride), 0);
  for (int y = h - 1; y >= 0; --y) {
    const Pixel32* s = picture.Row(y);
    uint8_t* d = row.data();
    for (int x = 0; x < w; ++x, d += 3) {
      d[0] = s[x].b;
      d[1] = s[x].g;
      d[2] = s[x].r;
    }
    if (!file.Write(row.data(), row.size())) break;
  }
  return Ok();
}

}  // namespace tessarik::codecs
