// Windows BMP, read and written by our own code.
//
// Reads: core (12-byte) and info headers of 40 bytes and more (V4, V5); 1, 4 and 8 bits with a
// palette, 16 bits (5-5-5 or bit fields), 24 bits, 32 bits (alpha only when bit fields name an
// alpha mask; plain 32-bit files leave their fourth byte undefined); 8- and 4-bit run-length
// compressed (RLE8, RLE4); rows bottom-up or top-down. Writes: 24-bit, uncompressed, bottom-up.
#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>

#include "core/Arith.h"
#include "imaging/codecs/Codecs.h"

namespace tessarik::codecs {
namespace {

constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiRle8 = 1;
constexpr uint32_t kBiRle4 = 2;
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

// Extracts one channel described by a bit mask and scales it to 0..255, rounded down (v * 255 /
// max) as Pillow does, so that a 5- or 6-bit channel gives the same levels as there.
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
    return static_cast<uint8_t>(uint64_t{v} * 255 / max);
  }
};


// Walks run-length compressed indices (RLE8 when `bitCount` is 8, RLE4 when 4) in
// data[begin, end) for a width x height picture and, when `picture` is given, writes their colours
// into it. The picture must already hold palette[0]: a pixel the stream leaves out (skipped by a
// delta, or after an early end of line or of the picture) keeps it. Rows come in file order: the
// first is the bottom row unless the picture is top-down.
//
// The stream is a series of two-byte codes: a count and an index pair (a run of one colour, or of
// the pair's two nibbles by turns for RLE4), or 0 and an escape: 0 end of line, 1 end of picture,
// 2 a delta (two more bytes: right, down), 3..255 that many literal indices padded to a two-byte
// boundary. Pixels of a run past the end of its row are dropped, as Pillow does: ImageMagick
// encodes each row with its padding to four bytes. False, with nothing read or written out of
// bounds, for damage: a run after the last row, a delta out of the picture, or a stream that ends
// before the picture does. The last row may end with the data, without an end code.
bool WalkRle(const uint8_t* data, size_t begin, size_t end, int bitCount, int width, int height, bool topDown,
             const Pixel32* palette, Bitmap32* picture) {
  const bool rle4 = bitCount == 4;
  int x = 0, y = 0;  // the next pixel; y counts rows in file order
  size_t pos = begin;
  auto row = [&] { return picture->Row(topDown ? y : height - 1 - y) + x; };
  while (true) {
    if (end - pos < 2) return y >= height || (y == height - 1 && x == width);
    const int count = data[pos];
    const int code = data[pos + 1];
    pos += 2;
    if (count > 0) {  // a run of `count` pixels
      if (y >= height) return false;
      const int n = std::min(count, width - x);
      if (picture) {
        Pixel32* d = row();
        if (rle4) {
          const Pixel32 pair[2] = {palette[code >> 4], palette[code & 0x0F]};
          for (int i = 0; i < n; ++i) d[i] = pair[i & 1];
        } else {
          std::fill(d, d + n, palette[code]);
        }
      }
      x += n;
    } else if (code == 0) {  // end of line
      if (y < height) ++y;
      x = 0;
    } else if (code == 1) {  // end of picture
      return true;
    } else if (code == 2) {  // delta: the next pixel is `right` further on and `down` rows on
      if (end - pos < 2) return false;
      const int right = data[pos];
      const int down = data[pos + 1];
      pos += 2;
      if (y >= height || right > width - x || down >= height - y) return false;
      x += right;
      y += down;
    } else {  // `code` literal indices, two to a byte for RLE4, padded to a two-byte boundary
      const size_t bytes = rle4 ? (static_cast<size_t>(code) + 1) / 2 : static_cast<size_t>(code);
      if (y >= height || end - pos < bytes) return false;
      const int n = std::min(code, width - x);
      if (picture) {
        Pixel32* d = row();
        for (int i = 0; i < n; ++i) {
          const uint8_t b = data[pos + static_cast<size_t>(rle4 ? i / 2 : i)];
          d[i] = palette[rle4 ? ((i & 1) ? b & 0x0F : b >> 4) : b];
        }
      }
      x += n;
      pos += std::min(end - pos, (bytes + 1) / 2 * 2);
    }
  }
}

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
    } else if (compression == kBiRle8 || compression == kBiRle4) {
      // Run-length data holds 8- or 4-bit indices, as its kind says.
      if (bitCount != (compression == kBiRle8 ? 8 : 4)) return Error{kDamaged, ""};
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
  const bool runLength = compression == kBiRle8 || compression == kBiRle4;
  const bool bitfields = compression == kBiBitfields || compression == kBiAlphaBitfields;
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
  if (pixelOffset > size) return Error{kDamaged, ""};
  // Run-length data has no fixed size; it is checked whole before the picture is allocated, so
  // that damaged data costs no memory. A code of two bytes gives at most 255 pixels, so an encoder
  // that writes every pixel needs a byte for each 128; deltas and end codes may skip any number.
  // Beyond a megapixel, a stream too short to write even half of its picture is refused: otherwise
  // a file of a few bytes could claim 400 megapixels (1.6 GB) of the first colour.
  if (runLength) {
    constexpr int64_t kFreePixels = int64_t{1} << 20;
    const int64_t area = width * height;
    if (area > kFreePixels && area / 256 > static_cast<int64_t>(size - pixelOffset)) return Error{kDamaged, ""};
    if (!WalkRle(data, pixelOffset, size, bitCount, static_cast<int>(width), static_cast<int>(height), topDown,
                 palette, nullptr))
      return Error{kDamaged, ""};
  } else if (static_cast<int64_t>(size - pixelOffset) < stride * height) {
    return Error{kDamaged, ""};
  }

  DecodedPicture decoded;
  if (!TryAllocate(decoded.picture, static_cast<int>(width), static_cast<int>(height))) return Error{kOutOfMemory, ""};
  if (runLength) {
    decoded.picture.Fill(palette[0]);
    WalkRle(data, pixelOffset, size, bitCount, static_cast<int>(width), static_cast<int>(height), topDown, palette,
            &decoded.picture);  // checked above
    return decoded;
  }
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
