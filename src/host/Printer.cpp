/*
 * Cuts a stretched drawing down to the picture, draws it nearest-neighbour into a page bitmap, and
 * implements RecordingPrinter, which renders its pages with that drawing. BeginDoc opens a
 * document with one white page, NewPage appends another, StretchDraw draws onto the last page, and
 * EndDoc or Abort closes the document.
 */
#include "host/Printer.h"

#include <algorithm>
#include <cstdint>

#include "core/Arith.h"

namespace tessarik {

StretchPair ClipStretch(const PixelRect& dest, const PixelRect& source, int width, int height) {
  if (dest.Empty() || source.Empty()) return {};
  // Example: dest {0,0,200,100} with source {-10,0,20,10} on a 10-wide picture gives x0 0 and x1
  // 10. Then mapX(0) is 100 and mapX(10) is 200, so the kept dest has left 100 and width 100.
  const int x0 = std::max(source.left, 0), x1 = std::min(source.left + source.width, width);
  const int y0 = std::max(source.top, 0), y1 = std::min(source.top + source.height, height);
  if (x0 >= x1 || y0 >= y1) return {};
  // A source edge at picture pixel x lands on the page at dest.left + (x - source.left) * scale.
  auto mapX = [&](int x) {
    return dest.left + Round(double(x - source.left) * dest.width / source.width);
  };
  auto mapY = [&](int y) {
    return dest.top + Round(double(y - source.top) * dest.height / source.height);
  };
  StretchPair clipped;
  clipped.source = {x0, y0, x1 - x0, y1 - y0};
  // Sizes come from the two rounded edges, so parts that share a source edge meet on the page
  // without a gap or an overlap.
  clipped.dest = {mapX(x0), mapY(y0), mapX(x1) - mapX(x0), mapY(y1) - mapY(y0)};
  if (clipped.dest.Empty()) return {};
  return clipped;
}

void StretchDrawNearest(Bitmap32& page, const PixelRect& dest, const Bitmap32& picture, const PixelRect& source) {
  const StretchPair pair = ClipStretch(dest, source, picture.Width(), picture.Height());
  if (pair.dest.Empty()) return;
  const PixelRect& d = pair.dest;
  const PixelRect& s = pair.source;
  const int x0 = std::max(d.left, 0), x1 = std::min(d.left + d.width, page.Width());
  const int y0 = std::max(d.top, 0), y1 = std::min(d.top + d.height, page.Height());
  if (x0 >= x1 || y0 >= y1) return;
  // Centre mapping, as the picture resize's nearest neighbour.
  std::vector<int> xs(static_cast<size_t>(x1 - x0));
  // The source column depends only on x, so the columns are computed once for all rows.
  for (int x = x0; x < x1; ++x) {
    // Page offset k samples source column floor((k + 0.5) * s.width / d.width), computed in 64-bit
    // arithmetic. With d.width 4 and s.width 2, offsets 0..3 give 0, 0, 1, 1.
    xs[static_cast<size_t>(x - x0)] = s.left + static_cast<int>((int64_t{2} * (x - d.left) + 1) * s.width / (int64_t{2} * d.width));
  }
  for (int y = y0; y < y1; ++y) {
    const int sy = s.top + static_cast<int>((int64_t{2} * (y - d.top) + 1) * s.height / (int64_t{2} * d.height));
    const Pixel32* from = picture.Row(sy);
    Pixel32* to = page.Row(y) + x0;
    for (size_t i = 0; i < xs.size(); ++i) to[i] = from[xs[i]];
  }
}

bool RecordingPrinter::ShowPrintDialog() {
  ++dialogsShown;
  return dialogAnswer;
}

int RecordingPrinter::PageWidth() const {
  return orientation == PageOrientation::Portrait ? portraitWidth : portraitHeight;
}

int RecordingPrinter::PageHeight() const {
  return orientation == PageOrientation::Portrait ? portraitHeight : portraitWidth;
}

Status RecordingPrinter::BeginDoc() {
  // Starting a document clears the last one's draws and pages.
  if (inDocument) return Error{"A document is being printed already", ""};
  inDocument = true;
  draws.clear();
  pages.clear();
  pages.emplace_back(PageWidth(), PageHeight(), Pixel32{255, 255, 255, 255});
  return Ok();
}

Status RecordingPrinter::NewPage() {
  if (!inDocument) return Error{"No document is being printed", ""};
  pages.emplace_back(PageWidth(), PageHeight(), Pixel32{255, 255, 255, 255});
  return Ok();
}

Status RecordingPrinter::StretchDraw(const PixelRect& dest, const Bitmap32& picture, const PixelRect& source) {
  if (!inDocument) return Error{"No document is being printed", ""};
  // pages.size() is the 1-based number of the last page. The draw is recorded before the failure
  // check, so a failing draw is listed but not painted.
  draws.push_back({static_cast<int>(pages.size()), dest, source, picture.Width(), picture.Height()});
  if (failAtDraw == static_cast<int>(draws.size())) return Error{"The printer stopped", ""};
  StretchDrawNearest(pages.back(), dest, picture, source);
  return Ok();
}

Status RecordingPrinter::EndDoc() {
  if (!inDocument) return Error{"No document is being printed", ""};
  inDocument = false;
  ++documentsEnded;
  return Ok();
}

void RecordingPrinter::Abort() {
  inDocument = false;
  ++documentsAborted;
}

}  // namespace tessarik
