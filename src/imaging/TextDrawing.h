// Text on pictures, drawn with FreeType in the DejaVu Sans face (Debian's fonts-dejavu-core).
//
// Sizes are in points on a 96-dots-per-inch canvas, as a desktop canvas takes them: a font of size s
// has an em of Round(s × 96 / 72) pixels (28 -> 37, 14 -> 19, 8 -> 11). A text drawn at (x, y) has
// the top of its line there (the font's ascender above the baseline) and its left side at x; the
// background is left as it is. Glyphs are antialiased: each pixel moves towards the colour by the
// glyph's coverage. Text is UTF-8; what the face lacks is drawn as its missing-glyph box.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "core/Result.h"
#include "imaging/Bitmap32.h"

namespace tessarik {

struct TextExtent {
  int width = 0;   // the advance of the whole text
  int height = 0;  // the line: ascender + descender
};

class TextPainter {
 public:
  // The DejaVu Sans face from $TESSARIK_FONT, else the usual Debian places.
  static Result<TextPainter> Open();
  static Result<TextPainter> Open(const std::filesystem::path& fontFile);

  TextPainter(TextPainter&&) noexcept;
  TextPainter& operator=(TextPainter&&) noexcept;
  ~TextPainter();

  TextExtent Measure(const std::string& text, int sizePoints);
  void Draw(Bitmap32& picture, int x, int y, const std::string& text, int sizePoints, Color colour);
  // The text turned by the angle a = `angleTenths` tenths of a degree with its centre on (x, y): the
  // line runs anticlockwise by -a (a = -900 reads upwards). An angle that is a whole multiple of 90
  // degrees is first moved by 0.1 degree towards zero, as a desktop canvas does; with θ = a/1800 × π
  // the line starts at x0 = Trunc(x - (cos θ × w/2 - sin θ × h/2)), y0 = Trunc(y - (sin θ × w/2 +
  // cos θ × h/2)) for its extent w × h. The glyphs are drawn turned by the nearest quarter turn.
  void DrawCentredTurned(Bitmap32& picture, int x, int y, const std::string& text, int sizePoints, Color colour,
                         int angleTenths);

 private:
  struct Face;
  explicit TextPainter(std::unique_ptr<Face> face);
  std::unique_ptr<Face> face_;
};

// The em in pixels of a font of `sizePoints` on a 96-dots-per-inch canvas.
int FontPixels(int sizePoints);

}  // namespace tessarik
