/*
 * Runs the print options window and the print itself. The handlers bound in RegisterPrintHandlers
 * copy the controls into PrintWindowState and keep the preview's placement, the page outlines and
 * the scale label in step. MakePrintPlan is the one shared layout: PlacePreviewPicture calls it
 * with the preview as the page and one page per side, and PrintBmp calls it with the printer's
 * page and the chosen count, so the preview places the picture as the print does. FormInitiate
 * must run before any handler, because it sets the picture pointer, the initial scale that
 * ScaleChange divides by, and the scale bar's range. MakeChoice clears the pointer and the layers
 * when the window closes.
 */
#include "ui/PrintOptions.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "core/Arith.h"
#include "core/Format.h"
#include "imaging/Functions32.h"
#include "job/Program.h"

namespace tessarik {

namespace {

// The preview's long side in window pixels; the initial scale maps the picture's width onto it.
constexpr int kPreviewSide = 260;
constexpr Pixel32 kFrameColour{0, 0, 0, 255};

// A horizontal or vertical line from (x1, y1) towards (x2, y2), the last point left out, clipped
// to the picture.
void LineS(Bitmap32& picture, int x1, int y1, int x2, int y2, Pixel32 colour) {
  // Each step is the sign of the difference, so only a horizontal or vertical line (one difference
  // zero) ever reaches (x2, y2) and ends the loop.
  const int dx = x2 > x1 ? 1 : x2 < x1 ? -1 : 0;
  const int dy = y2 > y1 ? 1 : y2 < y1 ? -1 : 0;
  for (int x = x1, y = y1; x != x2 || y != y2; x += dx, y += dy) {
    // Clipping happens pixel by pixel, so a line may start outside the picture; the tick lines in
    // DrawOutlines start at w or h for this reason.
    if (x >= 0 && x < picture.Width() && y >= 0 && y < picture.Height()) picture.At(x, y) = colour;
  }
}

// The outline of the rectangle whose right and bottom edges lie just inside (x2, y2).
void FrameRectS(Bitmap32& picture, int x1, int y1, int x2, int y2, Pixel32 colour) {
  // The four edges share corners; the right and bottom edges sit at x2 - 1 and y2 - 1 because
  // LineS leaves its end point out.
  LineS(picture, x1, y1, x2, y1, colour);
  LineS(picture, x1, y2 - 1, x2, y2 - 1, colour);
  LineS(picture, x1, y1, x1, y2, colour);
  LineS(picture, x2 - 1, y1, x2 - 1, y2, colour);
}

// Both outline layers are square with this side, so one layer can serve either orientation.
constexpr int kSide = PrintWindowState::kOutlineSide;

// Portrait is inset 42 at the sides and 5 at top and bottom, so it is tall; landscape swaps the
// insets. DrawOutlines places its ticks against these same insets.
void DrawPortraitFrame(Bitmap32& layer) { FrameRectS(layer, 42, 5, kSide - 42, kSide - 5, kFrameColour); }
void DrawLandscapeFrame(Bitmap32& layer) { FrameRectS(layer, 5, 42, kSide - 5, kSide - 42, kFrameColour); }

// Both outlines again: background, frame, and the ticks where the cuts between pages fall.
void DrawOutlines(PrintWindowState& window, int n) {
  const Pixel32 face = ColorToPixel(window.outlineBackground);
  const Pixel32 tick = ColorToPixel(window.tickColor);
  Bitmap32& port = window.Lport;
  Bitmap32& land = window.Lland;
  // SetSize with a colour fills the layer, which replaces the transparent background that
  // FormInitiate gave it.
  port.SetSize(kSide, kSide, face);
  land.SetSize(kSide, kSide, face);
  DrawPortraitFrame(port);
  DrawLandscapeFrame(land);
  const int w = kSide, h = kSide;
  // With n = 1 the loop body never runs, so one page per side draws only the frames.
  for (int a = 1; a < n; ++a) {
    // The cut after page row a of n falls at a/n of the frame's height, offset by the top inset.
    // Because LineS leaves the end out, the tick beside it covers x 37..40 and the one on the
    // right covers w-37 down to w-41.
    int y = Round(double(a) * (h - 12) / n) + 5;
    LineS(port, 37, y, 41, y, tick);
    LineS(port, w - 37, y, w - 42, y, tick);
    int x = Round(double(a) * (w - 84) / n) + 42;
    LineS(port, x, 0, x, 4, tick);
    LineS(port, x, h, x, h - 5, tick);

    y = Round(double(a) * (h - 84) / n) + 42;
    LineS(land, 0, y, 4, y, tick);
    LineS(land, w, y, w - 5, y, tick);
    x = Round(double(a) * (w - 12) / n) + 5;
    LineS(land, x, 37, x, 42, tick);
    LineS(land, x, h - 37, x, h - 42, tick);
  }
}

// The part `part` of `from` stretched over the whole of `to` (nearest neighbour).
void StretchPart(Bitmap32& to, const Bitmap32& from, const PixelRect& part) {
  // Every part of B, whatever its rounded size, is stretched to the same fixed size of `to`, so
  // all pages receive a part of equal size.
  StretchDrawNearest(to, PixelRect{0, 0, to.Width(), to.Height()}, from, part);
}

// The picture in `Preview`, placed on the preview's page (which has the paper's proportions) as
// PrintBmp places it on the paper.
void PlacePreviewPicture(PrintWindowState& window, bool centre) {
  // Without a picture or a preview size there is nothing to place, so an empty rectangle tells the
  // drawing code to show no picture.
  if (window.picture == nullptr || window.picture->Empty() || window.preview.Empty()) {
    window.previewPicture = {};
    return;
  }
  // Treats the preview as the page with one page per side. The plan is in picture pixels;
  // multiplying by the fit gives preview pixels relative to the preview's own corner.
  const PrintPlan plan = MakePrintPlan(window.picture->Width(), window.picture->Height(), window.preview.width,
                                       window.preview.height, UserScale(window.previewScale, window.initialScale),
                                       centre, 1);
  const double s = plan.fit;
  window.previewPicture = {Round(plan.x0 * s), Round(plan.y0 * s), Round(plan.scaledWidth * s),
                           Round(plan.scaledHeight * s)};
}

}  // namespace

float UserScale(float previewScale, float initialScale) {
  // The bar's maximum maps to exactly the initial scale, so this ratio is at most about 1; min
  // keeps rounding from printing the picture above its full size.
  return std::min(1.0f, previewScale / initialScale);
}

PrintPlan MakePrintPlan(int width, int height, int pageWidth, int pageHeight, float userScale, bool centre,
                        int pagesPerSide) {
  PrintPlan plan;
  const int n = pagesPerSide;
  const double W = width, H = height, PW = pageWidth, PH = pageHeight;
  // The fit is the larger of the two scales that still keeps the whole picture on the page. For a
  // 1000 x 500 picture on a 2000 x 3000 page, s = min(2, 6) = 2.
  const float s = static_cast<float>(std::min(PW / W, PH / H));
  const float d = userScale;
  plan.fit = s;
  plan.userScale = d;
  if (centre) {
    // The page is relatively taller than the picture, so spare room lies above and below. In the
    // example 3000/2 - 500 = 1000 picture pixels are spare, which gives y0 = 500.
    if (PH / PW > H / W) {
      plan.y0 = Round((PH / s - H) / 2);
    } else {
      plan.x0 = Round((PW / s - W) / 2);
    }
  }
  // The user's scale shrinks the picture about its own centre: at d = 0.5 a 1000-wide picture
  // moves right by 250 and becomes 500 wide.
  plan.x0 += Round((1.0 - d) * W / 2);
  plan.y0 += Round((1.0 - d) * H / 2);
  plan.scaledWidth = Round(W * d);
  plan.scaledHeight = Round(H * d);
  plan.pageWidth = Round(PW / s);
  plan.pageHeight = Round(PH / s);
  // Each printed page shows 1/n of B across, so it enlarges n times the fit. In the example with n
  // = 2, pageScale = 4, B is 1000 x 1500 and each part is 500 x 750.
  plan.pageScale = static_cast<float>(n) * s;
  plan.partWidth = Round(double(plan.pageWidth) / n);
  plan.partHeight = Round(double(plan.pageHeight) / n);
  const double scale = plan.pageScale;
  const int bw = plan.pageWidth, bh = plan.pageHeight;
  // Columns form the outer loop, so pages run down each column before moving right, as the
  // header's diagram numbers them.
  for (int c = 1; c <= n; ++c) {
    for (int r = 1; r <= n; ++r) {
      PrintPage page;
      page.column = c;
      page.row = r;
      // Bounds come from the running a/n fractions rather than from adding up part sizes, so
      // adjacent parts share their edges and cover B without gaps; sizes may differ by one pixel.
      const int x1 = Round(double(bw) * (c - 1) / n), y1 = Round(double(bh) * (r - 1) / n);
      const int x2 = Round(double(bw) * c / n), y2 = Round(double(bh) * r / n);
      page.part = {x1, y1, x2 - x1, y2 - y1};
      // dest is a full page in printer pixels (500 x 750 times 4 gives 2000 x 3000 in the
      // example), and source turns that back into A's pixels (500 x 750).
      page.dest = {0, 0, Round(plan.partWidth * scale), Round(plan.partHeight * scale)};
      page.source = {0, 0, Round(page.dest.width / scale), Round(page.dest.height / scale)};
      plan.pages.push_back(page);
    }
  }
  return plan;
}

void PrintMosaic(Program& program, Control* /*sender*/) {
  // Nothing opens until a mosaic exists, so the window never holds a picture from an unfinished
  // run.
  if (!program.job.mosaicComplete) return;
  program.printWindow.visible = true;
  FormInitiate(program, program.status.resultView);
}

void FormInitiate(Program& program, const Bitmap32& picture) {
  PrintWindowState& window = program.printWindow;
  PrintControls& c = program.printControls;
  window.landscapePreviewWidth = kPreviewSide;
  window.portraitPreviewHeight = kPreviewSide;
  // The ticks are not redrawn here; with one page per side there are none to draw.
  window.pagesPerSide = 1;
  // The up-down and its count go back to one page too, so that they say what will be printed.
  c.DivsUD.SetPosition(1);
  c.Label5.caption = "1";
  window.alwaysOnTop = true;

  window.picture = &picture;
  // max(..., 1) keeps a picture of zero width from dividing by zero. For a 1000-wide picture the
  // scale is 0.26, so the bar runs from Round(2.6) = 3 to 26 and starts at 26, which is full size.
  window.initialScale = static_cast<float>(kPreviewSide) / static_cast<float>(std::max(picture.Width(), 1));
  window.previewScale = window.initialScale;
  window.previewCentred = false;
  c.ScaleBar.SetRange(Round(window.previewScale * 10.0), Round(window.previewScale * 100.0));
  c.ScaleBar.SetPosition(c.ScaleBar.max);

  window.clientHeight = PrintWindowState::kLeftPanelWidth;
  window.previewBackground = kWhite;

  // New layers: transparent but for the page frame.
  window.Lport.SetSize(kSide, kSide);
  DrawPortraitFrame(window.Lport);
  window.Lland.SetSize(kSide, kSide);
  DrawLandscapeFrame(window.Lland);
  window.lportVisible = true;
  window.llandVisible = false;

  // ChangeOrientation sets the preview's size and then places the picture, so it must come after
  // the scale and the picture pointer are set.
  ChangeOrientation(program, nullptr);
}

void ChangeOrientation(Program& program, Control* /*sender*/) {
  PrintWindowState& window = program.printWindow;
  // The short side is the long side divided by √2: Round(260 / 1.41421) = 184.
  const float r = std::sqrt(2.0f);  // the side ratio of A-series paper
  if (program.printControls.Orient1.checked) {
    // Orient1 is landscape: PrintBmp maps Orient1 checked to PageOrientation::Landscape.
    window.preview = {12, 50, window.landscapePreviewWidth, Round(kPreviewSide / r)};
    window.llandVisible = true;
    window.lportVisible = false;
  } else {
    window.preview = {50, 12, Round(kPreviewSide / r), window.portraitPreviewHeight};
    window.lportVisible = true;
    window.llandVisible = false;
  }
  // SetPageFill sets the scale first, and CenterImage then places the picture with the current
  // centring choice.
  SetPageFill(program, nullptr);
  CenterImage(program, nullptr);
}

void CenterImage(Program& program, Control* /*sender*/) {
  program.printWindow.previewCentred = program.printControls.CenterBox.checked;
  PlacePreviewPicture(program.printWindow, program.printWindow.previewCentred);
}

void SetPageFill(Program& program, Control* /*sender*/) {
  PrintControls& c = program.printControls;
  // Filling the page means full size, so the bar jumps to its maximum and is disabled until Fill
  // is unchecked.
  if (c.FillBox.checked) c.ScaleBar.SetPosition(c.ScaleBar.max);
  ScaleChange(program, nullptr);
  c.ScaleBar.enabled = !c.FillBox.checked;
  c.Label2.enabled = !c.FillBox.checked;
}

void ScaleChange(Program& program, Control* /*sender*/) {
  PrintWindowState& window = program.printWindow;
  PrintControls& c = program.printControls;
  // The bar counts whole percent of the preview's zoom, so its maximum is the full size rounded;
  // at the maximum the picture is taken at the full size itself, so that a filled page is filled.
  window.previewScale =
      c.ScaleBar.position == c.ScaleBar.max ? window.initialScale : static_cast<float>(c.ScaleBar.position) / 100.0f;
  // The label shows the scale as a share of full size: with an initial scale of 0.26, bar position
  // 13 gives 0.13 and "50%".
  const float percentage = std::min(100.0f, window.previewScale * 100.0f / window.initialScale);
  c.Label3.caption = Format("%2.0f", percentage) + "%";
  PlacePreviewPicture(window, window.previewCentred);
}

void SetNrOfPages(Program& program, Control* /*sender*/) {
  PrintWindowState& window = program.printWindow;
  const int n = program.printControls.DivsUD.position;
  window.pagesPerSide = n;
  // The label counts all the pages, n × n, not the pages per side.
  program.printControls.Label5.caption = std::to_string(n * n);
  // The outlines are only redrawn while the window is shown, because MakeChoice freed the layers
  // when it closed.
  if (window.visible) DrawOutlines(window, n);
}

void MakeChoice(Program& program, Control* sender) {
  PrintWindowState& window = program.printWindow;
  if (sender == &program.printControls.OKBtn && window.picture != nullptr) {
    // A refused print dialog returns false and leaves the window open with its layers, so the user
    // can choose again.
    if (!PrintBmp(program, *window.picture)) return;
  }
  window.Lland = Bitmap32();
  window.Lport = Bitmap32();
  window.lportVisible = window.llandVisible = false;
  window.visible = false;
  window.picture = nullptr;
}

bool PrintBmp(Program& program, const Bitmap32& picture) {
  PrintWindowState& window = program.printWindow;
  PrintControls& c = program.printControls;
  Printer* printer = program.host.PrinterDevice();
  // Without a printer the window stays open, just as when the dialog is cancelled.
  if (printer == nullptr) return false;
  printer->SetTitle("Tessarik Print");
  window.alwaysOnTop = false;
  printer->SetOrientation(c.Orient1.checked ? PageOrientation::Landscape : PageOrientation::Portrait);
  if (!printer->ShowPrintDialog()) return false;
  // The dialog was accepted, so true closes the window even though there is nothing to print.
  if (picture.Empty()) return true;

  const PrintPlan plan = MakePrintPlan(picture.Width(), picture.Height(), printer->PageWidth(), printer->PageHeight(),
                                       UserScale(window.previewScale, window.initialScale), c.CenterBox.checked,
                                       window.pagesPerSide);
  Status printed = Ok();
  try {
    // B, the page in picture pixels, with the picture at the user's scale on it. At full size the
    // picture itself is drawn, not a copy.
    Bitmap32 page(plan.pageWidth, plan.pageHeight, Pixel32{255, 255, 255, 255});
    // At the user's full size, which is the only case where the scaled size equals the picture's,
    // a plain copy is used instead of a resize.
    if (plan.scaledWidth == picture.Width() && plan.scaledHeight == picture.Height()) {
      CopyRect(page, plan.x0, plan.y0, picture);
    } else {
      ResizeInto(page, plan.x0, plan.y0, plan.scaledWidth, plan.scaledHeight, picture,
                 ResizeFilter(program.controls.quality.HighQBox.checked));
    }
    Bitmap32 part(plan.partWidth, plan.partHeight);
    printed = printer->BeginDoc();
    const int last = static_cast<int>(plan.pages.size());
    for (int k = 0; k < last && printed.ok(); ++k) {
      const PrintPage& p = plan.pages[static_cast<size_t>(k)];
      StretchPart(part, page, p.part);
      printed = printer->StretchDraw(p.dest, part, p.source);
      // Within an n × n grid, column × row equals n × n only for the last page, so every page but
      // the last is followed by a new page.
      if (printed.ok() && p.column * p.row < window.pagesPerSide * window.pagesPerSide) printed = printer->NewPage();
    }
    if (printed.ok()) printed = printer->EndDoc();
  } catch (const std::bad_alloc&) {
    printed = Error{Format("There is not enough memory to print the picture on pages of %d x %d pixels",
                           plan.pageWidth, plan.pageHeight),
                    ""};
  }
  if (!printed.ok()) {
    // The working pictures are gone by now; the document ends before the failure is told.
    printer->Abort();
    ShowError(program.host, printed.error());
  }
  // True once the dialog was accepted, even after a failure, because the failure has already been
  // shown and the window may close.
  return true;
}

void RegisterPrintHandlers(Program& program) {
  ControlRegistry& r = program.printRegistry;
  // Every control is registered before binding, since Bind and Find look controls up by name in
  // this registry.
  for (Control* control : program.printControls.All()) r.Add(*control);
  // Both orientation buttons run the same handler, which reads only Orient1, so either click
  // leaves the state consistent.
  r.Bind("Orient1", Event::Click, &ChangeOrientation);
  r.Bind("Orient2", Event::Click, &ChangeOrientation);
  r.Bind("CenterBox", Event::Click, &CenterImage);
  r.Bind("FillBox", Event::Click, &SetPageFill);
  r.Bind("ScaleBar", Event::Change, &ScaleChange);
  r.Bind("DivsUD", Event::Change, &SetNrOfPages);
  // OK and Cancel share MakeChoice, which tells them apart by the sender.
  r.Bind("OKBtn", Event::Click, &MakeChoice);
  r.Bind("CancelBtn", Event::Click, &MakeChoice);
  program.registry.Bind("Printmosaic1", Event::Click, &PrintMosaic);
}

bool DispatchPrintWindow(Program& program, const std::string& controlName, Event event) {
  Handler handler = program.printRegistry.HandlerFor(controlName, event);
  // While the program is busy, clicks on the print window are dropped and reported as not handled.
  if (handler == nullptr || program.status.busy) return false;
  handler(program, program.printRegistry.Find(controlName));
  return true;
}

}  // namespace tessarik
