/*
 * Tests the program's picture reader and writers in three ways: round trips through its own PNG,
 * BMP and JPEG writers; files built byte by byte or written with libtiff, giflib and libwebp; and
 * broken or oversized input. Small helpers build pictures (a smooth gradient, fixed-seed noise)
 * and raw file bytes (little-endian fields, BMPs with palettes, bit masks or run-length streams, a
 * bare PNG header, JPEG and GIF files with patched sizes). These bytes are read from memory
 * through ReadBytes or from a temporary folder through ReadPicture. Pixel32 compares as {b, g, r,
 * a}, so pure red is {0, 0, 255, 255}. Error tests match each failure's exact message and path,
 * and writer tests list the folder to show that a failed write leaves the old file and nothing
 * else.
 */
#include "imaging/PictureIO.h"

#include <gif_lib.h>
#include <gtest/gtest.h>
#include <tiffio.h>
#include <webp/encode.h>

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace tessarik {
namespace {

using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

// These are the exact texts ReadPicture reports, and the error cases compare against them
// character for character, so rewording the reader means changing these too.
constexpr const char* kNotAPictureMessage = "The file is not a picture in a known format";
constexpr const char* kDamagedMessage = "The picture file is damaged or incomplete";

// A smooth picture (JPEG-friendly) with, optionally, alpha varying across it.
Bitmap32 SmoothPicture(int w, int h, bool withAlpha) {
  // Each channel is a ramp: blue grows with x, green with y, and red with x + y, fitted into
  // 64..191. std::max(..., 1) stops a width or height of 1 from dividing by zero. For w = 37, x =
  // 36 gives blue 36 * 255 / 36 = 255. With alpha, pixel (1, 1) gets (7 + 13) % 256 = 20, so alpha
  // differs from pixel to pixel.
  Bitmap32 p(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      p.At(x, y) = Pixel32{uint8_t(x * 255 / std::max(w - 1, 1)), uint8_t(y * 255 / std::max(h - 1, 1)),
                           uint8_t((x + y) * 127 / std::max(w + h - 2, 1) + 64),
                           uint8_t(withAlpha ? (x * 7 + y * 13) % 256 : 255)};
  return p;
}

double MeanAbsoluteDifference(const Bitmap32& a, const Bitmap32& b) {
  double sum = 0;
  for (int64_t i = 0; i < a.PixelCount(); ++i) {
    const Pixel32 p = a.Data()[i], q = b.Data()[i];
    sum += std::abs(p.b - q.b) + std::abs(p.g - q.g) + std::abs(p.r - q.r);
  }
  return sum / (3.0 * a.PixelCount());
}

// Builds a little-endian byte string, as BMP and GIF fields need: Le32(54) gives the bytes 36 00
// 00 00.
std::string Le16(uint32_t v) { return std::string{char(v & 0xFF), char((v >> 8) & 0xFF)}; }
std::string Le32(uint32_t v) { return Le16(v & 0xFFFF) + Le16(v >> 16); }
// Each int is narrowed to one char, so values 128..255 land in the string as those byte values.
std::string Bytes(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s += char(b);
  return s;
}

// A BMP file: file header, info header of `headerSize` bytes (masks inside it when it is 108),
// palette entries (B, G, R, 0) and the rows as given (in file order), each padded to 4 bytes.
std::string MakeBmp(int headerSize, int32_t w, int32_t h, int bits, uint32_t compression,
                    const std::vector<uint32_t>& palette, const std::vector<uint32_t>& masks,
                    const std::vector<std::string>& rows) {
  // Builds the 40-byte info header in this order: its own size; the width; the height, where a
  // negative value means top-down rows and is passed through as its two's-complement bits; one
  // plane; the bit count; the compression code; a zero image size; 2835 pixels per metre both
  // ways; the palette size as colours used; and zero important colours.
  std::string info = Le32(headerSize) + Le32(uint32_t(w)) + Le32(uint32_t(h)) + Le16(1) + Le16(bits) +
                     Le32(compression) + Le32(0) + Le32(2835) + Le32(2835) + Le32(uint32_t(palette.size())) + Le32(0);
  // The masks follow the 40 bytes, and resize pads the header with zeros up to headerSize or cuts
  // it. A 108-byte header therefore holds its red, green, blue and alpha masks in that order, with
  // zeros after them.
  for (uint32_t m : masks) info += Le32(m);
  info.resize(headerSize, '\0');
  std::string table;
  for (uint32_t c : palette) table += Le32(c);
  std::string pixels;
  for (std::string row : rows) {
    // Pads each row to a multiple of 4 bytes: the 3-byte row of a 3-pixel, 8-bit picture becomes 4
    // bytes.
    row.resize((row.size() + 3) / 4 * 4, '\0');
    pixels += row;
  }
  // Pixel data starts after the 14-byte file header, the info header and the palette. A 40-byte
  // header with three palette entries puts it at 14 + 40 + 12 = 66, which is both the data offset
  // field and the base of the file size field.
  const uint32_t offset = 14 + uint32_t(info.size() + table.size());
  return "BM" + Le32(offset + uint32_t(pixels.size())) + Le32(0) + Le32(offset) + info + table + pixels;
}

// Reads straight from memory under the name "memory", so the foreign-format cases need no
// temporary files.
Result<DecodedPicture> ReadBytes(const std::string& bytes, const ReadOptions& options = {}) {
  return ReadPictureFromMemory(bytes.data(), bytes.size(), "memory", options);
}

// ---- Round trips through our writers ----------------------------------------------------------

TEST(PictureIORoundTrip, PngIsLosslessAndKeepsAlpha) {
  // PNG must keep every channel exactly, including SmoothPicture's varying alpha.
  TempDir dir;
  const Bitmap32 picture = SmoothPicture(37, 23, true);
  ASSERT_TRUE(WritePng(dir / "a.png", picture));
  auto read = ReadPicture(dir / "a.png");
  ASSERT_TRUE(read) << read.error().Describe();
  EXPECT_TRUE(read->hasAlpha);
  EXPECT_EQ(read->picture, picture);
}

TEST(PictureIORoundTrip, BmpIsLosslessTwentyFourBitBottomUpWithDensity) {
  TempDir dir;
  const Bitmap32 picture = SmoothPicture(5, 3, false);
  ASSERT_TRUE(WriteBmp(dir / "a.bmp", picture, 300));
  const std::string bytes = ReadFileBytes(dir / "a.bmp");
  const int stride = 16;  // 5 pixels * 3 bytes, padded to 4
  // 54 bytes is the 14-byte file header plus the 40-byte info header, followed by three rows of 16
  // bytes: 102 bytes in all.
  ASSERT_EQ(bytes.size(), size_t(54 + stride * 3));
  EXPECT_EQ(bytes.substr(0, 2), "BM");
  EXPECT_EQ(bytes.substr(2, 4), Le32(54 + stride * 3));
  EXPECT_EQ(bytes.substr(10, 4), Le32(54));
  EXPECT_EQ(bytes.substr(22, 4), Le32(3));  // positive height: bottom-up
  EXPECT_EQ(bytes.substr(28, 2), Le16(24));
  EXPECT_EQ(bytes.substr(38, 8), Le32(11811) + Le32(11811));  // 300 dpi in pixels per metre
  // The first row in the file is the bottom row.
  const Pixel32 bottomLeft = picture.At(0, 2);
  // Each pixel takes three bytes, in blue, green, red order, with no fourth byte.
  EXPECT_EQ(uint8_t(bytes[54]), bottomLeft.b);
  EXPECT_EQ(uint8_t(bytes[55]), bottomLeft.g);
  EXPECT_EQ(uint8_t(bytes[56]), bottomLeft.r);

  auto read = ReadPicture(dir / "a.bmp");
  ASSERT_TRUE(read) << read.error().Describe();
  EXPECT_FALSE(read->hasAlpha);
  EXPECT_EQ(read->picture, picture);
}

TEST(PictureIORoundTrip, JpegIsCloseAndWritesQualityAndDensity) {
  TempDir dir;
  const Bitmap32 picture = SmoothPicture(64, 48, false);
  // Writes the same picture twice, at quality 95 and 300 dpi and at quality 10 and 72 dpi. The
  // density bytes and the smaller low-quality file show that both arguments reach the file.
  ASSERT_TRUE(WriteJpeg(dir / "a.jpg", picture, 95, 300));
  ASSERT_TRUE(WriteJpeg(dir / "low.jpg", picture, 10, 72));
  const std::string bytes = ReadFileBytes(dir / "a.jpg");
  // JFIF APP0 right after SOI: units 1 (dots per inch), then X and Y density, big-endian.
  ASSERT_GE(bytes.size(), 18u);
  // FF D8 is the start-of-image marker and FF E0 the APP0 segment; bytes 4 and 5 hold the segment
  // length, which is not checked.
  EXPECT_EQ(bytes.substr(0, 4), "\xFF\xD8\xFF\xE0");
  EXPECT_EQ(bytes.substr(6, 5), std::string("JFIF\0", 5));
  EXPECT_EQ(bytes[13], 1);
  // 300 is 0x012C and 72 is 0x0048, each stored as two big-endian bytes, X first, then Y.
  EXPECT_EQ(bytes.substr(14, 4), std::string("\x01\x2C\x01\x2C", 4));
  EXPECT_EQ(ReadFileBytes(dir / "low.jpg").substr(14, 4), std::string("\x00\x48\x00\x48", 4));
  EXPECT_LT(ReadFileBytes(dir / "low.jpg").size(), bytes.size());

  auto read = ReadPicture(dir / "a.jpg");
  ASSERT_TRUE(read) << read.error().Describe();
  EXPECT_FALSE(read->hasAlpha);
  ASSERT_EQ(read->picture.Width(), 64);
  ASSERT_EQ(read->picture.Height(), 48);
  // JPEG is lossy: decoded colours must stay within two levels on average, and every pixel must
  // come back opaque.
  EXPECT_LT(MeanAbsoluteDifference(read->picture, picture), 2.0);
  for (int64_t i = 0; i < read->picture.PixelCount(); ++i) ASSERT_EQ(read->picture.Data()[i].a, 255);
}

// The reader picks the smallest scale n/8 at which both sides reach the requested minimum,
// rounding each side up. For example, 400 x 300 at 5/8 is 250 x 187.5, so 188; at 3/8 it is 150 x
// 113, too small for 200 x 150, so 4/8 is used. When both minimums are zero the picture comes back
// at full size.
TEST(PictureIORoundTrip, JpegDecodesAtTheSmallestSufficientScale) {
  TempDir dir;
  ASSERT_TRUE(WriteJpeg(dir / "tile.jpg", SmoothPicture(400, 300, false), 90, 96));
  struct Case {
    int minW, minH, w, h;
  };
  const Case cases[] = {
      {0, 0, 400, 300},      // full size
      {48, 48, 100, 75},     // 1/8 gives 50 x 38: too low; 2/8 is enough
      {50, 38, 50, 38},      // 1/8 exactly
      {51, 1, 100, 75},      // one pixel wider than 1/8
      {200, 150, 200, 150},  // 4/8
      {201, 0, 250, 188},    // 5/8, height rounded up
      {400, 300, 400, 300},
      {1000, 1000, 400, 300},  // more than the picture has: full size, never enlarged
  };
  // Each minimum pair gets a fresh decode that must give exactly the listed size.
  for (const Case& c : cases) {
    auto read = ReadPicture(dir / "tile.jpg", ReadOptions{c.minW, c.minH});
    ASSERT_TRUE(read) << read.error().Describe();
    EXPECT_EQ(read->picture.Width(), c.w) << c.minW << "x" << c.minH;
    EXPECT_EQ(read->picture.Height(), c.h) << c.minW << "x" << c.minH;
  }
}

// A PNG saved under a .jpg name: both the reader and SniffPictureFormat must go by the file's
// signature bytes.
TEST(PictureIORoundTrip, FormatComesFromTheContentNotTheExtension) {
  TempDir dir;
  const Bitmap32 picture = SmoothPicture(6, 4, true);
  ASSERT_TRUE(WritePng(dir / "really-a-png.jpg", picture));
  auto read = ReadPicture(dir / "really-a-png.jpg");
  ASSERT_TRUE(read) << read.error().Describe();
  EXPECT_EQ(read->picture, picture);
  const std::string bytes = ReadFileBytes(dir / "really-a-png.jpg");
  EXPECT_EQ(SniffPictureFormat(bytes.data(), bytes.size()), PictureFormat::Png);
}

// ---- Other writers' files ---------------------------------------------------------------------

TEST(PictureIOForeign, BmpVariants) {
  // hasAlpha must be false in every case except the 32-bit bit-field one, whose masks include
  // alpha.
  struct Case {
    const char* name;
    std::string bytes;
    int w, h;
    bool hasAlpha;
    std::vector<Pixel32> expected;  // top row first
  };
  // Colours are written in Pixel32 order: blue, green, red, alpha.
  const Pixel32 red{0, 0, 255, 255}, green{0, 255, 0, 255}, blue{255, 0, 0, 255}, white{255, 255, 255, 255},
      black{0, 0, 0, 255};
  // Palette entries are 0x00RRGGBB, stored little-endian as B, G, R, 0, so 0x000000FF is pure
  // blue.
  const std::vector<uint32_t> rgb = {0x000000FF, 0x0000FF00, 0x00FF0000};  // blue, green, red entries
  // In the first case the first row given is the bottom one. Its indices 0, 1, 2 are blue, green,
  // red, and the top row's 2, 2, 0 are red, red, blue, so the expected list starts red, red, blue.
  // The 1-bit row reads bits from the most significant end: 0xA5 0x80 gives 1 0 1 0 0 1 0 1, then
  // 1. In the 5-6-5 case, red 3 gives 765 / 31 = 24, green 5 gives 1275 / 63 = 20, and blue 16
  // gives 4080 / 31 = 131.
  const Case cases[] = {
      {"8-bit palette, bottom-up",
       MakeBmp(40, 3, 2, 8, 0, rgb, {}, {std::string("\x00\x01\x02", 3), std::string("\x02\x02\x00", 3)}), 3, 2,
       false, {red, red, blue, blue, green, red}},
      {"1-bit palette across a byte boundary",
       MakeBmp(40, 9, 1, 1, 0, {0x00000000, 0x00FFFFFF}, {}, {std::string("\xA5\x80", 2)}), 9, 1, false,
       {white, black, white, black, black, white, black, white, white}},
      {"8-bit palette shorter than the indices used: opaque black",
       MakeBmp(40, 2, 1, 8, 0, {0x000000FF}, {}, {std::string("\x00\x07", 2)}), 2, 1, false, {blue, black}},
      {"4-bit palette", MakeBmp(40, 3, 1, 4, 0, rgb, {}, {std::string("\x21\x00", 2)}), 3, 1, false,
       {red, green, blue}},
      {"16-bit 5-5-5", MakeBmp(40, 2, 1, 16, 0, {}, {}, {Le16(0x7C00) + Le16(0x001F)}), 2, 1, false, {red, blue}},
      {"16-bit 5-6-5 bit fields: levels v * 255 / max rounded down, as Pillow gives them",
       MakeBmp(108, 1, 1, 16, 3, {}, {0xF800, 0x07E0, 0x001F}, {Le16(3 << 11 | 5 << 5 | 16)}), 1, 1, false,
       {Pixel32{131, 20, 24, 255}}},
      {"32-bit plain, top-down, fourth byte ignored",
       MakeBmp(40, 2, -2, 32, 0, {}, {}, {Le32(0x00FF0000) + Le32(0x0000FF00), Le32(0x000000FF) + Le32(0x00FFFFFF)}),
       2, 2, false, {red, green, blue, white}},
      {"32-bit bit fields with alpha",
       MakeBmp(108, 1, 1, 32, 3, {}, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}, {Le32(0x80102030)}), 1, 1,
       true, {Pixel32{0x30, 0x20, 0x10, 0x80}}},
  };
  // Every case is read from memory and checked pixel by pixel, top row first, whatever the file's
  // row order.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto read = ReadBytes(c.bytes);
    ASSERT_TRUE(read) << read.error().Describe();
    ASSERT_EQ(read->picture.Width(), c.w);
    ASSERT_EQ(read->picture.Height(), c.h);
    EXPECT_EQ(read->hasAlpha, c.hasAlpha);
    for (int i = 0; i < c.w * c.h; ++i) EXPECT_EQ(read->picture.Data()[i], c.expected[i]) << "pixel " << i;
  }
}

// A run-length compressed BMP (compression 1: 8 bits, 2: 4 bits): the headers as MakeBmp writes
// them and the stream as given, unpadded.
std::string MakeRleBmp(int bits, int32_t w, int32_t h, const std::vector<uint32_t>& palette, const std::string& stream) {
  // The row list is empty, so the stream sits right after the palette, where the data offset
  // points. Compression code 1 is used for 8 bits and 2 for any other bit count.
  return MakeBmp(40, w, h, bits, bits == 8 ? 1 : 2, palette, {}, {}) + stream;
}

TEST(PictureIOForeign, BmpRunLengthStreams) {
  struct Case {
    const char* name;
    std::string bytes;
    int w, h;
    std::vector<Pixel32> expected;  // top row first
  };
  // W, B, G and R are palette indices 0 to 3 as Pixel32 values.
  const Pixel32 W{255, 255, 255, 255}, B{255, 0, 0, 255}, G{0, 255, 0, 255}, R{0, 0, 255, 255};
  // The first entry is white: a pixel the stream skips shows it.
  const std::vector<uint32_t> palette = {0x00FFFFFF, 0x000000FF, 0x0000FF00, 0x00FF0000};  // W, B, G, R
  // The stream codes work like this. A nonzero byte n repeats the next byte n times; at 4 bits the
  // repeated byte's two nibbles alternate. 0 0 ends a line, 0 1 ends the picture, and 0 2 dx dy
  // moves the position. 0 n with n of 3 or more starts n literal indices, padded to an even byte
  // count. In the delta case, 1 B paints (0, bottom); the move of 2 right and 1 up reaches (3,
  // middle) for the R; everything skipped stays W.
  const Case cases[] = {
      {"RLE8 runs, an odd literal run with its padding, end of line, early end; bottom-up",
       MakeRleBmp(8, 4, 3, palette,
                  Bytes({4, 1, 0, 0,                    // bottom row: 4 x B
                     0, 3, 1, 2, 3, 0, 1, 2, 0, 0,  // B G R literally, a pad byte, then 1 x G
                     2, 3, 0, 1})),                 // top row: 2 x R, then the end of the picture
       4, 3, {R, R, W, W, B, G, R, G, B, B, B, B}},
      {"RLE8 delta skips pixels and rows, they keep the first colour",
       MakeRleBmp(8, 4, 3, palette, Bytes({1, 1, 0, 2, 2, 1, 1, 3, 0, 0, 0, 1})), 4, 3,
       {W, W, W, W, W, W, W, R, B, W, W, W}},
      {"RLE4 runs alternate the two nibbles; odd literal run of nibbles with its padding",
       MakeRleBmp(4, 5, 2, palette, Bytes({5, 0x12, 0, 0, 0, 5, 0x31, 0x23, 0x10, 0, 0, 1})), 5, 2,
       {R, B, G, R, B, B, G, B, G, B}},
      {"RLE8 runs past the row's end are cut there (ImageMagick encodes its rows' padding)",
       MakeRleBmp(8, 3, 2, palette, Bytes({4, 1, 0, 0, 0, 5, 2, 3, 1, 2, 3, 0, 0, 1})), 3, 2, {G, R, B, B, B, B}},
      {"RLE4 run past the row's end is cut there", MakeRleBmp(4, 3, 1, palette, Bytes({4, 0x12, 0, 1})), 3, 1,
       {B, G, B}},
      {"RLE4 end of picture at once: every pixel the first colour", MakeRleBmp(4, 3, 2, palette, Bytes({0, 1})), 3, 2,
       {W, W, W, W, W, W}},
      {"RLE8 top-down, the last row ending with the data (no end code)",
       MakeRleBmp(8, 2, -2, palette, Bytes({2, 1, 0, 0, 1, 2, 1, 3})), 2, 2, {B, B, G, R}},
  };
  // Checked the same way as BmpVariants; none of the run-length files has alpha.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto read = ReadBytes(c.bytes);
    ASSERT_TRUE(read) << read.error().Describe();
    ASSERT_EQ(read->picture.Width(), c.w);
    ASSERT_EQ(read->picture.Height(), c.h);
    EXPECT_FALSE(read->hasAlpha);
    for (int i = 0; i < c.w * c.h; ++i) EXPECT_EQ(read->picture.Data()[i], c.expected[i]) << "pixel " << i;
  }
}

// libtiff itself writes the file: red, green, blue (and alpha) interleaved per pixel, two rows per
// strip. The five rows therefore span three strips, which the reader must join.
TEST(PictureIOForeign, TiffFromLibtiffWithAndWithoutAlpha) {
  TempDir dir;
  for (bool withAlpha : {false, true}) {
    SCOPED_TRACE(withAlpha ? "RGBA" : "RGB");
    const Bitmap32 picture = SmoothPicture(7, 5, withAlpha);
    const auto path = dir / (withAlpha ? "rgba.tif" : "rgb.tif");
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tif, nullptr);
    const int samples = withAlpha ? 4 : 3;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 7);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 5);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 2);
    if (withAlpha) {
      // Marks the fourth sample as unassociated alpha, so the colours in the file are not
      // premultiplied.
      const uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
      TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    std::vector<uint8_t> row(7 * samples);
    for (int y = 0; y < 5; ++y) {
      for (int x = 0; x < 7; ++x) {
        const Pixel32 p = picture.At(x, y);
        row[x * samples + 0] = p.r;
        row[x * samples + 1] = p.g;
        row[x * samples + 2] = p.b;
        if (withAlpha) row[x * samples + 3] = p.a;
      }
      // Rows go in order y = 0..4, one scanline each.
      ASSERT_EQ(TIFFWriteScanline(tif, row.data(), y, 0), 1);
    }
    TIFFClose(tif);

    auto read = ReadPicture(path);
    ASSERT_TRUE(read) << read.error().Describe();
    EXPECT_EQ(read->hasAlpha, withAlpha);
    ASSERT_EQ(read->picture.Width(), 7);
    ASSERT_EQ(read->picture.Height(), 5);
    for (int y = 0; y < 5; ++y) {
      for (int x = 0; x < 7; ++x) {
        const Pixel32 want = picture.At(x, y), got = read->picture.At(x, y);
        ASSERT_EQ(got.a, want.a) << x << "," << y;
        // Colours of partly transparent pixels pass through premultiplication: close, not exact.
        const int tolerance = want.a == 255 ? 0 : (want.a >= 64 ? 3 : 255);
        EXPECT_NEAR(got.r, want.r, tolerance) << x << "," << y;
        EXPECT_NEAR(got.g, want.g, tolerance) << x << "," << y;
        EXPECT_NEAR(got.b, want.b, tolerance) << x << "," << y;
      }
    }
  }
}

// Writes a w x h GIF whose pixel (x, y) has colour index (x + y) % 4; index 3 is transparent.
void WriteGif(const std::filesystem::path& path, int w, int h, bool interlaced) {
  // Index 3 is the transparent one: its stored colour (9, 9, 9) must not show, and the test
  // expects all zeros in its place.
  GifColorType colors[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {9, 9, 9}};
  ColorMapObject* map = GifMakeMapObject(4, colors);
  int error = 0;
  GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
  ASSERT_NE(gif, nullptr);
  // Describes a w x h screen with colour resolution 8, background index 0 and the four-colour
  // global map.
  ASSERT_EQ(EGifPutScreenDesc(gif, w, h, 8, 0, map), GIF_OK);
  GifFreeMapObject(map);
  GraphicsControlBlock gcb{};
  gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
  gcb.TransparentColor = 3;
  GifByteType extension[4];
  // The graphics control extension carries transparent index 3; it is written before the image
  // descriptor so that it applies to this frame.
  const size_t length = EGifGCBToExtension(&gcb, extension);
  ASSERT_EQ(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(length), extension), GIF_OK);
  ASSERT_EQ(EGifPutImageDesc(gif, 0, 0, w, h, interlaced, nullptr), GIF_OK);
  std::vector<int> order;
  if (interlaced) {
    // An interlaced GIF stores its rows in four passes: every 8th row from 0, every 8th from 4,
    // every 4th from 2 and every 2nd from 1. For h = 11 this writes rows 0, 8, 4, 2, 6, 10, 1, 3,
    // 5, 7, 9, and the reader must put each row back in place.
    for (int start : {0, 4, 2, 1})
      for (int y = start; y < h; y += (start == 0 || start == 4) ? 8 : (start == 2 ? 4 : 2)) order.push_back(y);
  } else {
    for (int y = 0; y < h; ++y) order.push_back(y);
  }
  std::vector<GifPixelType> line(w);
  for (int y : order) {
    for (int x = 0; x < w; ++x) line[x] = GifPixelType((x + y) % 4);
    ASSERT_EQ(EGifPutLine(gif, line.data(), w), GIF_OK);
  }
  ASSERT_EQ(EGifCloseFile(gif, &error), GIF_OK);
}

TEST(PictureIOForeign, GifFromGiflibPlainAndInterlacedWithTransparency) {
  TempDir dir;
  // Indices 0, 1 and 2 decode to red, green and blue in Pixel32 order; transparent index 3 decodes
  // to all zeros.
  const Pixel32 expectedColors[4] = {{0, 0, 255, 255}, {0, 255, 0, 255}, {255, 0, 0, 255}, {0, 0, 0, 0}};
  for (bool interlaced : {false, true}) {
    SCOPED_TRACE(interlaced ? "interlaced" : "plain");
    const auto path = dir / (interlaced ? "i.gif" : "p.gif");
    // A 5 x 11 picture, so interlacing uses all four passes, the later ones with more than one row
    // each.
    WriteGif(path, 5, 11, interlaced);
    auto read = ReadPicture(path);
    ASSERT_TRUE(read) << read.error().Describe();
    EXPECT_TRUE(read->hasAlpha);
    ASSERT_EQ(read->picture.Width(), 5);
    ASSERT_EQ(read->picture.Height(), 11);
    for (int y = 0; y < 11; ++y)
      for (int x = 0; x < 5; ++x) ASSERT_EQ(read->picture.At(x, y), expectedColors[(x + y) % 4]) << x << "," << y;
  }
}

// A GIF of one frame of w x h at (left, top) on a screen of screenW x screenH, all of colour 1.
void WriteGifFrame(const std::filesystem::path& path, int screenW, int screenH, int left, int top, int w, int h) {
  // Index 1 is (200, 100, 50) in R, G, B order, which reads back as Pixel32 {50, 100, 200, 255}.
  GifColorType colors[2] = {{0, 0, 0}, {200, 100, 50}};
  ColorMapObject* map = GifMakeMapObject(2, colors);
  int error = 0;
  GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
  ASSERT_NE(gif, nullptr);
  // Colour resolution 1 is enough for the two-entry map.
  ASSERT_EQ(EGifPutScreenDesc(gif, screenW, screenH, 1, 0, map), GIF_OK);
  GifFreeMapObject(map);
  ASSERT_EQ(EGifPutImageDesc(gif, left, top, w, h, false, nullptr), GIF_OK);
  std::vector<GifPixelType> line(w, 1);
  for (int y = 0; y < h; ++y) ASSERT_EQ(EGifPutLine(gif, line.data(), w), GIF_OK);
  ASSERT_EQ(EGifCloseFile(gif, &error), GIF_OK);
}

// The logical screen costs no bytes: a tiny file may claim a huge one. The frame sits on a screen
// up to four times its area; a larger screen is not believed and the picture is the frame alone.
TEST(PictureIOForeign, GifScreenFarLargerThanItsFrameGivesTheFrameAlone) {
  TempDir dir;
  const Pixel32 colour{50, 100, 200, 255}, clear{0, 0, 0, 0};
  // A 4 x 4 screen for a 2 x 2 frame is exactly four times the frame's area, so it is still
  // believed. The picture is the whole screen, with the frame at (1, 1) and clear pixels around
  // it, which is why hasAlpha is set.
  WriteGifFrame(dir / "near.gif", 4, 4, 1, 1, 2, 2);
  auto near = ReadPicture(dir / "near.gif");
  ASSERT_TRUE(near) << near.error().Describe();
  ASSERT_EQ(near->picture.Width(), 4);
  ASSERT_EQ(near->picture.Height(), 4);
  EXPECT_TRUE(near->hasAlpha);
  EXPECT_EQ(near->picture.At(0, 0), clear);
  EXPECT_EQ(near->picture.At(1, 1), colour);
  EXPECT_EQ(near->picture.At(3, 3), clear);

  // A 20000 x 20000 screen is far more than four times the area of a 2 x 3 frame, so only the
  // frame is kept. With no clear border and no transparent index, the result has no alpha.
  WriteGifFrame(dir / "huge_screen.gif", 20000, 20000, 9000, 9000, 2, 3);
  EXPECT_LT(std::filesystem::file_size(dir / "huge_screen.gif"), 100u);
  auto huge = ReadPicture(dir / "huge_screen.gif");
  ASSERT_TRUE(huge) << huge.error().Describe();
  ASSERT_EQ(huge->picture.Width(), 2);
  ASSERT_EQ(huge->picture.Height(), 3);
  EXPECT_FALSE(huge->hasAlpha);
  EXPECT_EQ(huge->picture.At(1, 2), colour);
}

// Calls libwebp's encoders directly so that the reader is tested on files from another writer.
TEST(PictureIOForeign, WebpFromLibwebpLosslessWithAlphaAndLossy) {
  TempDir dir;
  const Bitmap32 picture = SmoothPicture(16, 12, true);
  uint8_t* encoded = nullptr;
  // Bitmap32's pixels are passed as BGRA bytes with a stride of 16 * 4, which relies on Pixel32
  // being laid out as b, g, r, a.
  size_t size = WebPEncodeLosslessBGRA(reinterpret_cast<const uint8_t*>(picture.Data()), 16, 12, 16 * 4, &encoded);
  ASSERT_GT(size, 0u);
  WriteFileBytes(dir / "a.webp", std::string(reinterpret_cast<char*>(encoded), size));
  WebPFree(encoded);
  auto read = ReadPicture(dir / "a.webp");
  ASSERT_TRUE(read) << read.error().Describe();
  EXPECT_TRUE(read->hasAlpha);
  ASSERT_EQ(read->picture.Width(), 16);
  ASSERT_EQ(read->picture.Height(), 12);
  // Lossless, except that the encoder may change the colour of fully transparent pixels.
  for (int64_t i = 0; i < picture.PixelCount(); ++i) {
    const Pixel32 want = picture.Data()[i], got = read->picture.Data()[i];
    if (want.a == 0) {
      EXPECT_EQ(got.a, 0) << i;
    } else {
      EXPECT_EQ(got, want) << i;
    }
  }

  const Bitmap32 opaque = SmoothPicture(16, 12, false);
  std::vector<uint8_t> bgr;
  // This encoder takes three bytes per pixel, so the opaque picture is repacked as B, G, R.
  for (int64_t i = 0; i < opaque.PixelCount(); ++i) {
    bgr.push_back(opaque.Data()[i].b);
    bgr.push_back(opaque.Data()[i].g);
    bgr.push_back(opaque.Data()[i].r);
  }
  size = WebPEncodeBGR(bgr.data(), 16, 12, 16 * 3, 95, &encoded);
  ASSERT_GT(size, 0u);
  WriteFileBytes(dir / "b.webp", std::string(reinterpret_cast<char*>(encoded), size));
  WebPFree(encoded);
  read = ReadPicture(dir / "b.webp");
  ASSERT_TRUE(read) << read.error().Describe();
  EXPECT_FALSE(read->hasAlpha);
  // Lossy at quality 95: colours must be within four levels on average, and no alpha is reported.
  EXPECT_LT(MeanAbsoluteDifference(read->picture, opaque), 4.0);
}

// ---- Broken and hostile files -----------------------------------------------------------------

// A PNG signature and IHDR chunk claiming w x h (the CRC is not checked before the size).
std::string PngHeader(uint32_t w, uint32_t h) {
  // A big-endian 32-bit value, as PNG stores its numbers.
  auto be32 = [](uint32_t v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; };
  // Writes the eight signature bytes, then IHDR's length 13, its type, width and height, then bit
  // depth 8, colour type 6, three zero method bytes and a zero CRC. No image data follows.
  return std::string("\x89PNG\r\n\x1A\n", 8) + be32(13) + "IHDR" + be32(w) + be32(h) +
         std::string("\x08\x06\x00\x00\x00", 5) + be32(0);
}

// The JPEG with the frame header's height and width replaced.
std::string WithJpegSize(std::string jpeg, uint16_t w, uint16_t h) {
  // Finds the first baseline frame header, FF C0. After its two-byte length and one-byte precision
  // come the height and width, big-endian, at offsets 5..8. If the marker is missing the result is
  // empty, which would read as an empty file and fail the message check.
  const size_t sof = jpeg.find("\xFF\xC0");
  if (sof == std::string::npos) return {};
  jpeg[sof + 5] = char(h >> 8);
  jpeg[sof + 6] = char(h & 0xFF);
  jpeg[sof + 7] = char(w >> 8);
  jpeg[sof + 8] = char(w & 0xFF);
  return jpeg;
}

// The GIF with its screen and first frame both claiming w x h (the 64 x 64 file of WriteGif: the
// frame descriptor follows the screen, the colour table and one graphics extension).
std::string GifWithFrameSize(std::string gif, uint16_t w, uint16_t h) {
  // A GIF's screen width and height sit at bytes 6..9, right after the six-byte signature,
  // little-endian.
  const std::string size = Le16(w) + Le16(h);
  gif.replace(6, 4, size);
  // The image descriptor is ',' followed by left and top, both zero here, so its width and height
  // follow at offset +5.
  const size_t frame = gif.find(std::string(",\0\0\0\0", 5));  // the frame descriptor, at (0, 0)
  if (frame == std::string::npos) return {};
  gif.replace(frame + 5, 4, size);
  return gif;
}

TEST(PictureIOErrors, BrokenFilesGiveClearErrorsNeverCrashes) {
  TempDir dir;
  // 64 x 64 sources in four formats, from which the broken cases are cut or patched.
  ASSERT_TRUE(WriteJpeg(dir / "a.jpg", SmoothPicture(64, 64, false), 90, 96));
  ASSERT_TRUE(WritePng(dir / "a.png", SmoothPicture(64, 64, true)));
  ASSERT_TRUE(WriteBmp(dir / "a.bmp", SmoothPicture(64, 64, false), 96));
  WriteGif(dir / "a.gif", 64, 64, false);
  const std::string jpeg = ReadFileBytes(dir / "a.jpg");
  const std::string png = ReadFileBytes(dir / "a.png");
  const std::string bmp = ReadFileBytes(dir / "a.bmp");
  const std::string gif = ReadFileBytes(dir / "a.gif");
  // Sizes over these limits get this message: 40000 on one side; 25000 x 25000 = 625 megapixels,
  // even though each side alone is allowed; 100000 for the BMP; and 60000 for the JPEG.
  const std::string tooLarge = "The picture is too large to open (more than 30000 pixels on a side or 400 megapixels)";

  struct Case {
    const char* name;
    std::string bytes;
    std::string message;
  };
  // Each name doubles as the file name, saved as .pic so that the format must come from the
  // content. The GIF's 20000 x 20000 is within both size limits, so that file is accepted at first
  // and fails only when its data runs out. The run-length cases break a 4 x 2 picture in several
  // ways: a third row after two, a move past the right edge or below the last row, a stream
  // stopping partway with no end code, literal or move codes cut short, and 4-bit indices under
  // the 8-bit code.
  const Case cases[] = {
      {"truncated_jpeg", jpeg.substr(0, jpeg.size() * 6 / 10), kDamagedMessage},
      {"truncated_jpeg_header", jpeg.substr(0, 40), kDamagedMessage},
      {"truncated_png", png.substr(0, png.size() / 2), kDamagedMessage},
      {"truncated_bmp", bmp.substr(0, bmp.size() - 10), kDamagedMessage},
      {"truncated_gif", gif.substr(0, gif.size() / 2), kDamagedMessage},
      {"zero_width_png", PngHeader(0, 10), kDamagedMessage},
      {"zero_height_bmp", MakeBmp(40, 4, 0, 24, 0, {}, {}, {}), kDamagedMessage},
      {"not_a_picture", "Just some text, not a picture at all.\n", kNotAPictureMessage},
      {"text_starting_with_bm", "BMW is a maker of cars and motorcycles.\n", kNotAPictureMessage},
      {"empty_file", "", kNotAPictureMessage},
      {"absurd_png_header", PngHeader(40000, 10), tooLarge},
      {"absurd_png_area", PngHeader(25000, 25000), tooLarge},
      {"absurd_bmp_header", MakeBmp(40, 100000, 100000, 24, 0, {}, {}, {}), tooLarge},
      {"absurd_jpeg_header", WithJpegSize(jpeg, 60000, 60000), tooLarge},
      {"gif_frame_larger_than_its_data", GifWithFrameSize(gif, 20000, 20000), kDamagedMessage},
      {"jpeg_inside_bmp", MakeBmp(40, 4, 4, 8, 4, {0, 0}, {}, {"\0\0"}),
       "The picture uses a variant of its format that cannot be read"},
      // Run-length streams of a 4 x 2 picture that break it.
      {"rle8_run_after_the_last_row", MakeRleBmp(8, 4, 2, {0, 0}, Bytes({4, 1, 0, 0, 4, 1, 0, 0, 1, 1, 0, 1})),
       kDamagedMessage},
      {"rle8_delta_past_the_right", MakeRleBmp(8, 4, 2, {0, 0}, Bytes({2, 1, 0, 2, 3, 0, 0, 1})), kDamagedMessage},
      {"rle8_delta_past_the_last_row", MakeRleBmp(8, 4, 2, {0, 0}, Bytes({0, 2, 0, 2, 0, 1})), kDamagedMessage},
      {"rle8_ends_before_the_picture", MakeRleBmp(8, 4, 2, {0, 0}, Bytes({4, 1, 0, 0, 2, 1})), kDamagedMessage},
      {"rle8_literal_run_cut_short", MakeRleBmp(8, 4, 2, {0, 0}, Bytes({4, 1, 0, 0, 0, 4, 1, 1})), kDamagedMessage},
      {"rle4_literal_run_cut_short", MakeRleBmp(4, 4, 2, {0, 0}, Bytes({4, 1, 0, 0, 0, 4, 0x11})), kDamagedMessage},
      {"rle8_delta_cut_short", MakeRleBmp(8, 4, 2, {0, 0}, Bytes({0, 2, 1})), kDamagedMessage},
      {"rle8_no_stream", MakeRleBmp(8, 4, 2, {0, 0}, ""), kDamagedMessage},
      // Two megapixels from a 2-byte stream: beyond a megapixel, a stream skipping more than half.
      {"rle8_end_code_for_a_large_picture", MakeRleBmp(8, 2000, 1000, {0, 0}, Bytes({0, 1})), kDamagedMessage},
      {"rle8_with_4_bit_indices", MakeBmp(40, 4, 2, 4, 1, {0, 0}, {}, {}) + Bytes({0, 1}), kDamagedMessage},
  };
  // Every case must fail, with the exact message and the full path of the file it was read from.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = dir / (std::string(c.name) + ".pic");
    WriteFileBytes(path, c.bytes);
    auto read = ReadPicture(path);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().message, c.message);
    EXPECT_EQ(read.error().path, path.string());
  }

  // A path that does not exist fails with its own message, not the one for damaged files.
  auto missing = ReadPicture(dir / "missing_file.jpg");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message, "The file does not exist");
  EXPECT_EQ(missing.error().path, (dir / "missing_file.jpg").string());
}

// LoadTilePicture fills the Bitmap24 only when the load succeeds. A missing file, and a file
// holding only a JPEG start marker followed by junk, both leave the 3 x 2 picture as it was.
TEST(PictureIOErrors, LoadTilePictureLeavesThePictureOnFailure) {
  TempDir dir;
  const Bitmap24 before(3, 2, Pixel24{1, 2, 3});
  Bitmap24 picture = before;
  EXPECT_FALSE(LoadTilePicture(dir / "missing.jpg", picture));
  EXPECT_EQ(picture, before);
  WriteFileBytes(dir / "junk.jpg", "\xFF\xD8\xFF junk");
  EXPECT_FALSE(LoadTilePicture(dir / "junk.jpg", picture));
  EXPECT_EQ(picture, before);

  const Bitmap32 tile = SmoothPicture(4, 5, true);
  ASSERT_TRUE(WritePng(dir / "tile.png", tile));
  ASSERT_TRUE(LoadTilePicture(dir / "tile.png", picture));
  ASSERT_EQ(picture.Width(), 4);
  ASSERT_EQ(picture.Height(), 5);
  // Alpha is dropped, not blended. At (3, 4) the alpha is (21 + 52) % 256 = 73, yet the loaded
  // colour equals the stored blue, green and red unchanged.
  EXPECT_EQ(picture.At(3, 4), (Pixel24{tile.At(3, 4).b, tile.At(3, 4).g, tile.At(3, 4).r}));

  // With the cell size as the minimum, a JPEG tile decodes at the reduced scale.
  ASSERT_TRUE(WriteJpeg(dir / "tile.jpg", SmoothPicture(400, 300, false), 90, 96));
  // The 48 x 48 minimum picks 2/8 of 400 x 300, as in the scale test above.
  ASSERT_TRUE(LoadTilePicture(dir / "tile.jpg", picture, ReadOptions{48, 48}));
  EXPECT_EQ(picture.Width(), 100);
  EXPECT_EQ(picture.Height(), 75);
}

// Names are sorted because directory iteration order is unspecified; the writer tests compare
// these lists to spot left-over temporaries.
std::vector<std::string> FolderEntries(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(PictureIOErrors, WritersReplaceWholeFilesAndLeaveNothingBehindOnFailure) {
  TempDir dir;
  const Bitmap32 picture = SmoothPicture(8, 8, true);

  // Overwriting replaces the file, with no temporary left over.
  WriteFileBytes(dir / "out.png", "old contents");
  // Writing over an existing file must leave only the new picture in the folder.
  ASSERT_TRUE(WritePng(dir / "out.png", picture));
  EXPECT_EQ(ReadPicture(dir / "out.png")->picture, picture);
  EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"out.png"});

  // The target is a folder: the rename fails, the temporary is removed, the error says why.
  std::filesystem::create_directory(dir / "taken");
  // All three writers fail the same way, each with a message ending in the system's error text.
  for (Status status : {WritePng(dir / "taken", picture), WriteJpeg(dir / "taken", picture, 80, 96),
                        WriteBmp(dir / "taken", picture, 300)}) {
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().message, "The picture could not be saved: Is a directory");
    EXPECT_EQ(status.error().path, (dir / "taken").string());
  }
  EXPECT_EQ(FolderEntries(dir.Path()), (std::vector<std::string>{"out.png", "taken"}));

  // A missing parent folder is reported with the system's text for a missing path.
  auto noFolder = WriteJpeg(dir / "no-such-folder" / "a.jpg", picture, 80, 96);
  ASSERT_FALSE(noFolder);
  EXPECT_EQ(noFolder.error().message, "The picture could not be saved: No such file or directory");

  // An empty Bitmap32 is refused, and no file is created at all.
  auto empty = WriteBmp(dir / "empty.bmp", Bitmap32(), 300);
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error().message, "The picture has no pixels");
  EXPECT_FALSE(std::filesystem::exists(dir / "empty.bmp"));
}


// A picture of noise: large files in every format, so that a write fails part way.
Bitmap32 NoisePicture(int w, int h) {
  // A linear congruential generator with a fixed seed gives the same noise on every run. Unsigned
  // arithmetic wraps modulo 2^32, and the top three bytes of the state become blue, green and red.
  Bitmap32 p(w, h);
  uint32_t state = 12345;
  for (int64_t i = 0; i < p.PixelCount(); ++i) {
    state = state * 1664525u + 1013904223u;
    p.Data()[i] = Pixel32{uint8_t(state >> 24), uint8_t(state >> 16), uint8_t(state >> 8), 255};
  }
  return p;
}

// The writers stream rows into the file: a write that fails part way (here the file size limit,
// as a full disk would) must still leave the old file as it was and no temporary beside it.
TEST(PictureIOErrors, AWriteFailingPartWayLeavesTheOldFileAndNoTemporary) {
  TempDir dir;
  // 400 x 300 = 120000 pixels, so the BMP's data alone is 360000 bytes, far beyond the 20000-byte
  // limit.
  const Bitmap32 picture = NoisePicture(400, 300);  // well over 64 KB in every format
  struct Case {
    const char* name;
    Status (*write)(const std::filesystem::path&, const Bitmap32&);
  };
  const Case cases[] = {
      {"out.jpg", [](const std::filesystem::path& f, const Bitmap32& p) { return WriteJpeg(f, p, 95, 300); }},
      {"out.bmp", [](const std::filesystem::path& f, const Bitmap32& p) { return WriteBmp(f, p, 300); }},
      {"out.png", [](const std::filesystem::path& f, const Bitmap32& p) { return WritePng(f, p); }},
  };
  // Saves the current file size limit so it can be put back after each limited write.
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // With SIGXFSZ ignored, going over the limit makes the write return an error instead of ending
  // the process.
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead
  for (const Case& c : cases) {
    WriteFileBytes(dir / c.name, "old contents");
    // Only the soft limit is lowered, to 20000 bytes, so raising it again back to the saved value
    // needs no privilege.
    rlimit limited = saved;
    limited.rlim_cur = 20000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const Status written = c.write(dir / c.name, picture);
    // The limit is restored before any assertion can return from the test, so a failing case does
    // not leave later writes limited.
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
    ASSERT_FALSE(written) << c.name;
    EXPECT_EQ(written.error().message, "The picture could not be saved: File too large") << c.name;
    // The target must still hold its old bytes, not a partial picture.
    EXPECT_EQ(ReadFileBytes(dir / c.name), "old contents") << c.name;
  }
  // Puts back whatever handler SIGXFSZ had before.
  std::signal(SIGXFSZ, previousHandler);
  // Only the three targets remain: no failed write left a temporary.
  EXPECT_EQ(FolderEntries(dir.Path()), (std::vector<std::string>{"out.bmp", "out.jpg", "out.png"}));

  // Without the limit the same pictures are written whole.
  for (const Case& c : cases) {
    // With the limit restored, each writer succeeds and its file reads back at full width.
    ASSERT_TRUE(c.write(dir / c.name, picture)) << c.name;
    Result<DecodedPicture> read = ReadPicture(dir / c.name);
    ASSERT_TRUE(read.ok()) << c.name;
    EXPECT_EQ(read->picture.Width(), 400) << c.name;
  }
}

}  // namespace
}  // namespace tessarik
