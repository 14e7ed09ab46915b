/*
 * Draws UTF-8 text into bitmaps through FreeType. A hidden Face owns the library and one face and
 * remembers the pixel size, so each public call sets the size first. Walk decodes the text and
 * hands each rendered glyph, with its position, to a callback. Render walks twice, first to size a
 * coverage line and then to fill it. Draw blends that line onto the picture, and DrawCentredTurned
 * blends it turned by quarter turns.
 */
#include "imaging/TextDrawing.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/Arith.h"

namespace tessarik {

namespace {

// The code points of a UTF-8 text; a byte that starts no valid sequence stands for U+FFFD.
std::vector<char32_t> DecodeUtf8(const std::string& text) {
  std::vector<char32_t> out;
  size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // The lead byte gives the sequence length, or 0 for a stray continuation or invalid byte: 0xC3
    // 0xA9 has 0xC3 >> 5 = 6, so length 2, and code becomes (0x03 << 6) | 0x29 = 0xE9.
    const int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    char32_t code = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
    bool valid = length > 0 && i + length <= text.size();
    for (int k = 1; valid && k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      valid = (next & 0xC0) == 0x80;
      code = (code << 6) | (next & 0x3F);
    }
    out.push_back(valid ? code : U'\uFFFD');
    // An invalid sequence consumes only its lead byte.
    i += valid ? length : 1;
  }
  return out;
}

// A line of text as coverage values 0..255, `width` × `height`, row 0 at the line's top.
struct CoverageLine {
  int width = 0, height = 0;
  std::vector<uint8_t> coverage;
};

}  // namespace

struct TextPainter::Face {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  int pixels = 0;  // the em the face is set to

  ~Face() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }

  void SetSize(int sizePoints) {
    const int em = FontPixels(sizePoints);
    if (em != pixels) {
      FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(em));
      pixels = em;
    }
  }
  // Metrics are 26.6 fixed point, and + 63 >> 6 rounds up to whole pixels, so 1180 gives 19.
  // FreeType's descender is negative, hence the negation.
  int Ascender() const { return static_cast<int>((face->size->metrics.ascender + 63) >> 6); }
  int Descender() const { return static_cast<int>((-face->size->metrics.descender + 63) >> 6); }

  // Calls draw(glyph bitmap, left, top-from-line-top) for every glyph and returns the advance.
  template <typename Draw>
  int Walk(const std::string& text, Draw&& draw) {
    int pen = 0;
    const int ascender = Ascender();
    for (char32_t code : DecodeUtf8(text)) {
      // A glyph that FreeType fails to load is skipped and adds no advance.
      if (FT_Load_Char(face, code, FT_LOAD_RENDER) != 0) continue;
      const FT_GlyphSlot glyph = face->glyph;
      draw(glyph->bitmap, pen + glyph->bitmap_left, ascender - glyph->bitmap_top);
      pen += static_cast<int>((glyph->advance.x + 32) >> 6);
    }
    return pen;
  }

  CoverageLine Render(const std::string& text) {
    CoverageLine line;
    // The first walk only measures the line width, so the buffer can be sized before any glyphs
    // are copied in.
    line.width = Walk(text, [](const FT_Bitmap&, int, int) {});
    line.height = Ascender() + Descender();
    line.coverage.assign(static_cast<size_t>(std::max(line.width, 0)) * line.height, 0);
    Walk(text, [&](const FT_Bitmap& bitmap, int left, int top) {
      for (unsigned row = 0; row < bitmap.rows; ++row) {
        const int y = top + static_cast<int>(row);
        // Glyph parts above the ascender, below the descender or outside the advance are clipped
        // to the line box.
        if (y < 0 || y >= line.height) continue;
        const unsigned char* in = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
        for (unsigned col = 0; col < bitmap.width; ++col) {
          const int x = left + static_cast<int>(col);
          if (x < 0 || x >= line.width) continue;
          uint8_t& c = line.coverage[static_cast<size_t>(y) * line.width + x];
          // Overlapping glyphs keep the larger coverage rather than adding up.
          c = std::max<uint8_t>(c, in[col]);
        }
      }
    });
    return line;
  }
};

int FontPixels(int sizePoints) { return Round(sizePoints * 96.0 / 72.0); }

Result<TextPainter> TextPainter::Open() {
  // A non-empty TESSARIK_FONT is used alone: if it cannot be opened, its error is returned without
  // trying the fixed places.
  if (const char* chosen = std::getenv("TESSARIK_FONT"); chosen && *chosen) return Open(chosen);
  for (const char* candidate : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/TTF/DejaVuSans.ttf",
                                "/usr/share/fonts/dejavu/DejaVuSans.ttf", "/usr/local/share/fonts/DejaVuSans.ttf"}) {
    std::error_code ignored;
    if (std::filesystem::is_regular_file(candidate, ignored)) return Open(candidate);
  }
  return Error{"The DejaVu Sans font is not installed (Debian package fonts-dejavu-core)", ""};
}

Result<TextPainter> TextPainter::Open(const std::filesystem::path& fontFile) {
  auto face = std::make_unique<Face>();
  if (FT_Init_FreeType(&face->library) != 0) return Error{"The font library could not start", ""};
  if (FT_New_Face(face->library, fontFile.c_str(), 0, &face->face) != 0) {
    return Error{"The font file could not be read", fontFile.string()};
  }
  return TextPainter(std::move(face));
}

TextPainter::TextPainter(std::unique_ptr<Face> face) : face_(std::move(face)) {}
TextPainter::TextPainter(TextPainter&&) noexcept = default;
TextPainter& TextPainter::operator=(TextPainter&&) noexcept = default;
TextPainter::~TextPainter() = default;

TextExtent TextPainter::Measure(const std::string& text, int sizePoints) {
  face_->SetSize(sizePoints);
  return {face_->Walk(text, [](const FT_Bitmap&, int, int) {}), face_->Ascender() + face_->Descender()};
}

namespace {

// Moves picture pixel (x, y) towards `colour` by coverage c / 255.
void Blend(Bitmap32& picture, int x, int y, uint8_t c, Color colour) {
  // The unsigned casts reject negative and too-large coordinates in one comparison each, which
  // clips text at the picture's edges.
  if (c == 0 || static_cast<unsigned>(x) >= static_cast<unsigned>(picture.Width()) ||
      static_cast<unsigned>(y) >= static_cast<unsigned>(picture.Height())) {
    return;
  }
  Pixel32& p = picture.Row(y)[x];
  auto mix = [c](uint8_t base, int target) {
    // Rounded mix towards the target: base 0, target 255 and c 64 give (16320 + 127) / 255 = 64.
    // The alpha is left as it is.
    return static_cast<uint8_t>((base * (255 - c) + target * c + 127) / 255);
  };
  p.r = mix(p.r, ColorRed(colour));
  p.g = mix(p.g, ColorGreen(colour));
  p.b = mix(p.b, ColorBlue(colour));
}

}  // namespace

void TextPainter::Draw(Bitmap32& picture, int x, int y, const std::string& text, int sizePoints, Color colour) {
  face_->SetSize(sizePoints);
  const CoverageLine line = face_->Render(text);
  for (int v = 0; v < line.height; ++v) {
    for (int u = 0; u < line.width; ++u) {
      Blend(picture, x + u, y + v, line.coverage[static_cast<size_t>(v) * line.width + u], colour);
    }
  }
}

void TextPainter::DrawCentredTurned(Bitmap32& picture, int x, int y, const std::string& text, int sizePoints,
                                    Color colour, int angleTenths) {
  int a = angleTenths;
  // For example, -900 becomes -899 and 1800 becomes 1799; zero and angles that are not multiples
  // stay as they are.
  if (a % 900 == 0 && a != 0) a += a > 0 ? -1 : 1;
  face_->SetSize(sizePoints);
  const CoverageLine line = face_->Render(text);
  const double theta = a / 1800.0 * std::acos(-1.0);
  // For a = -899, w = 100 and h = 20: cos θ ≈ 0.0017 and sin θ ≈ -1, so x0 = Trunc(x - 10.09) and
  // y0 = Trunc(y + 49.98).
  const int x0 = Trunc(x - (std::cos(theta) * line.width / 2 - std::sin(theta) * line.height / 2));
  const int y0 = Trunc(y - (std::sin(theta) * line.width / 2 + std::cos(theta) * line.height / 2));
  // Turned anticlockwise by -a: whole quarter turns 0..3.
  const int quarterTurns = ((static_cast<int>(std::lround(-a / 900.0)) % 4) + 4) % 4;
  for (int v = 0; v < line.height; ++v) {
    for (int u = 0; u < line.width; ++u) {
      const uint8_t c = line.coverage[static_cast<size_t>(v) * line.width + u];
      if (c == 0) continue;
      // Line pixel (u, v) with the line's top-left corner at (x0, y0); y grows downwards.
      switch (quarterTurns) {
        case 0: Blend(picture, x0 + u, y0 + v, c, colour); break;
        // Each line pixel u, spanning u..u+1, lands on -u-1..-u after the turn, so with a = -899
        // the text runs upwards from row y0 - 1.
        case 1: Blend(picture, x0 + v, y0 - u - 1, c, colour); break;
        case 2: Blend(picture, x0 - u - 1, y0 - v - 1, c, colour); break;
        default: Blend(picture, x0 - v - 1, y0 + u, c, colour); break;
      }
    }
  }
}

}  // namespace tessarik
