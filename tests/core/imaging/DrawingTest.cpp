/*
 * Tests the raster drawing helpers on small bitmaps, comparing results as text art in which '#'
 * marks opaque black. DrawLine and DrawPolyline are checked for their Bresenham pixels, clipping
 * at every edge and the 2-pixel pen. FloodFillToBlack is checked for a 4-connected fill that stops
 * at black pixels of any alpha, paints opaque black and returns how many pixels it filled.
 * DrawLineAntialiased is checked for sharing a colour between neighbouring pixels by distance
 * while the target's alpha stays as it was.
 */
#include "imaging/Drawing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessarik {
namespace {

constexpr Pixel32 kPaper{255, 255, 255, 0};  // transparent white, as a cell shape starts
constexpr Pixel32 kInk{0, 0, 0, 255};

// The picture as rows of '#' (ink) and '.' (anything else), top row first.
std::string Art(const Bitmap32& p) {
  std::string s;
  for (int y = 0; y < p.Height(); ++y) {
    // Only exact kInk prints as '#', so paper and any other colour print as '.'.
    for (int x = 0; x < p.Width(); ++x) s += p.At(x, y) == kInk ? '#' : '.';
    s += '\n';
  }
  return s;
}

TEST(DrawLine, SetsTheBresenhamPixelsWithBothEndsClipped) {
  // In the shallow line from 0,0 to 4,1, x = 2 ties between rows 0 and 1, and the row is changed
  // there. With width 2, each pixel (x, y) also sets x-1 and y-1, and whatever of that square
  // falls outside the bitmap is dropped.
  struct Case {
    const char* name;
    int w, h, x0, y0, x1, y1, width;
    const char* expected;
  } cases[] = {
      {"horizontal", 5, 3, 0, 1, 3, 1, 1, ".....\n####.\n.....\n"},
      {"backwards equals forwards", 5, 3, 3, 1, 0, 1, 1, ".....\n####.\n.....\n"},
      {"diagonal", 3, 3, 0, 0, 2, 2, 1, "#..\n.#.\n..#\n"},
      {"shallow: the tie at the middle steps early", 5, 2, 0, 0, 4, 1, 1, "##...\n..###\n"},
      {"single point", 3, 3, 1, 1, 1, 1, 1, "...\n.#.\n...\n"},
      {"clipped at both ends", 4, 1, -3, 0, 9, 0, 1, "####\n"},
      {"wholly outside", 3, 2, -5, -1, -1, -1, 1, "...\n...\n"},
      {"2-pixel pen: the square up and left of each pixel", 5, 3, 1, 1, 3, 1, 2, "####.\n####.\n.....\n"},
      {"2-pixel pen diagonal leaves no gap", 4, 4, 1, 1, 3, 3, 2, "##..\n###.\n.###\n..##\n"},
      {"2-pixel pen at the corner keeps what is inside", 2, 2, 0, 0, 0, 0, 2, "#.\n..\n"},
  };
  for (const Case& c : cases) {
    Bitmap32 p(c.w, c.h, kPaper);
    DrawLine(p, c.x0, c.y0, c.x1, c.y1, kInk, c.width);
    EXPECT_EQ(Art(p), c.expected) << c.name;
  }
}

TEST(DrawPolyline, JoinsThePointsWithoutClosing) {
  Bitmap32 p(4, 4, kPaper);
  const std::vector<PointI> points{{0, 0}, {3, 0}, {3, 3}};
  // No segment runs from 3,3 back to 0,0, so the left column below the top row stays paper.
  DrawPolyline(p, points, kInk);
  EXPECT_EQ(Art(p), "####\n...#\n...#\n...#\n");
}

TEST(FloodFillToBlack, FillsTheInsideOfAClosedOutlineOnly) {
  // A closed square outline drawn with the 2-pixel pen, filled from its middle.
  Bitmap32 p(8, 8, kPaper);
  // Repeating the first point closes the outline, because DrawPolyline does not close it by
  // itself.
  const std::vector<PointI> square{{2, 2}, {6, 2}, {6, 6}, {2, 6}, {2, 2}};
  DrawPolyline(p, square, kInk, 2);
  const Bitmap32 outline = p;
  // The pen makes rows and columns 1–2 and 5–6 of the 1..6 block black, so only the 2 × 2 interior
  // is left as paper.
  EXPECT_EQ(FloodFillToBlack(p, 4, 4), 4);  // (3..4) × (3..4)
  EXPECT_EQ(Art(p),
            "........\n"
            ".######.\n"
            ".######.\n"
            ".######.\n"
            ".######.\n"
            ".######.\n"
            ".######.\n"
            "........\n");
  // From outside, the same outline keeps the fill out.
  Bitmap32 q = outline;
  // The fill from the corner walks round the outline and cannot get through it.
  EXPECT_EQ(FloodFillToBlack(q, 0, 0), 64 - 36);  // everything but the 6 × 6 square
  EXPECT_EQ(q.At(4, 4), kPaper);
}

TEST(FloodFillToBlack, StopsAtBlackWhateverTheAlphaAndCrossesNoDiagonal) {
  // The fill is 4-connected: in the diagonal case the staircase holds it to the 6 cells above the
  // diagonal, and in the U it goes down the middle and along the open bottom row, 5 cells in all.
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    int x, y, filled;
    const char* expected;
  } cases[] = {
      {"seed on black", {"..", ".#"}, 1, 1, 0, "..\n.#\n"},
      {"seed outside", {"..", ".."}, 2, 0, 0, "..\n..\n"},
      {"diagonal line seals", {"#...", ".#..", "..#.", "...#"}, 3, 0, 6, "####\n.###\n..##\n...#\n"},
      {"u shape filled round its bends", {"#.#", "#.#", "..."}, 1, 0, 5, "###\n###\n###\n"},
  };
  for (const Case& c : cases) {
    const int h = static_cast<int>(c.rows.size()), w = static_cast<int>(c.rows[0].size());
    Bitmap32 p(w, h, kPaper);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        if (c.rows[y][x] == '#') p.At(x, y) = Pixel32{0, 0, 0, static_cast<uint8_t>(x * 50)};  // black at any alpha
      }
    }
    // The count leaves out the black barrier cells; the cells it fills become opaque black.
    EXPECT_EQ(FloodFillToBlack(p, c.x, c.y), c.filled) << c.name;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        if (c.rows[y][x] == '#') p.At(x, y) = kInk;  // compare the shape only
      }
    }
    EXPECT_EQ(Art(p), c.expected) << c.name;
  }
}

TEST(DrawLineAntialiased, SharesTheColourAcrossTheLineByDistanceAndKeepsAlpha) {
  // Alpha 77 on the paper shows that the line changes only the colour channels.
  const Pixel32 white{255, 255, 255, 77};
  {
    Bitmap32 p(5, 3, white);
    DrawLineAntialiased(p, 0.0f, 1.0f, 4.0f, 1.0f, kBlack);  // on pixel centres: full colour, both ends
    for (int x = 0; x < 5; ++x) {
      EXPECT_EQ(p.At(x, 1), (Pixel32{0, 0, 0, 77})) << x;
      EXPECT_EQ(p.At(x, 0), white) << x;
      EXPECT_EQ(p.At(x, 2), white) << x;
    }
  }
  {
    Bitmap32 p(3, 4, white);
    // MakeColor(255, 0, 0) is red, which is stored in Pixel32's third field, as the expected {0,
    // 0, 255, 77} shows.
    DrawLineAntialiased(p, 1.0f, 3.0f, 1.5f, 0.0f, MakeColor(255, 0, 0));  // steep, halfway at the top
    EXPECT_EQ(p.At(1, 3), (Pixel32{0, 0, 255, 77}));  // the end pixel, on its centre
    // At y = 0 the line is at x = 1.5, halfway between the centres of columns 1 and 2, so each
    // gets half the red: red stays 255 while green goes from 255 to 128.
    EXPECT_EQ(p.At(1, 0).r, 255);
    EXPECT_EQ(p.At(1, 0).g, 128);  // half covered each
    EXPECT_EQ(p.At(2, 0).g, 128);
    EXPECT_EQ(p.At(0, 0), white);
  }
  Bitmap32 empty;
  // With no pixels to draw on, the bitmap is left empty.
  DrawLineAntialiased(empty, 0, 0, 5, 5, kBlack);  // nothing to draw on
  EXPECT_TRUE(empty.Empty());
}

}  // namespace
}  // namespace tessarik
