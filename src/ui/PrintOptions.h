// Printing (unit `PrintOptions`): the print options window and the print itself.
//
// File > Print mosaic opens the window on the result view's picture. The window previews the
// picture on an outline of the page; the user chooses the orientation, whether the picture is
// centred, whether it fills the page or how much smaller it is, and the number of pages per side n.
// OK prints through the host's printer: the picture is placed on a page-sized picture B, which is
// cut into n x n equal parts, each printed enlarged n times on a page of its own, column by column:
//
//     B (one page, in picture pixels)      pages, n = 2:  1 | 3
//     +---------+---------+                               --+--
//     |  part 1 | part 3  |                               2 | 4
//     +---------+---------+
//     |  part 2 | part 4  |
//     +---------+---------+
//
// Round is the program's Round (halves to even); scales are single precision.
#pragma once

#include <string>
#include <vector>

#include "job/ControlRegistry.h"
#include "host/Printer.h"
#include "imaging/Bitmap32.h"

namespace tessarik {

struct Program;
struct Control;

// One printed page: the part of B it shows, and where A (the part stretched to one part's size)
// goes on the page and which of A's pixels are sent.
struct PrintPage {
  int column = 1, row = 1;  // from 1
  PixelRect part;           // of B
  PixelRect dest;           // on the page, printer pixels
  PixelRect source;         // of A
};

// How a W x H picture is placed on a PW x PH page and split over n x n pages.
struct PrintPlan {
  float fit = 0;        // printer pixels per picture pixel when the whole picture fits one page
  float userScale = 1;  // the share of that size the picture is printed at (0..1)
  int x0 = 0, y0 = 0;   // the scaled picture's place on B
  int scaledWidth = 0, scaledHeight = 0;  // A: the picture at the user's scale
  int pageWidth = 0, pageHeight = 0;      // B: one page in picture pixels
  int partWidth = 0, partHeight = 0;      // A again, resized to one part of B
  float pageScale = 0;                    // n x fit: each page enlarges its part n times
  std::vector<PrintPage> pages;           // in printing order: column by column, top to bottom
};

// The user's scale: min(1, preview scale / initial scale).
float UserScale(float previewScale, float initialScale);
PrintPlan MakePrintPlan(int width, int height, int pageWidth, int pageHeight, float userScale, bool centre,
                        int pagesPerSide);

// File > Print mosaic: nothing before a mosaic exists; otherwise the window opens (if it is not
// open) on the result view's picture.
void PrintMosaic(Program& program, Control* sender);
// Sets the window up for `picture`: scale bar range, outlines, one page per side, orientation.
void FormInitiate(Program& program, const Bitmap32& picture);

// The window's handlers.
void ChangeOrientation(Program& program, Control* sender);
void CenterImage(Program& program, Control* sender);
void ScaleChange(Program& program, Control* sender);
void SetPageFill(Program& program, Control* sender);
void SetNrOfPages(Program& program, Control* sender);
// OK prints; both OK and Cancel free the outlines and close the window. When the print dialog is
// cancelled the window stays open.
void MakeChoice(Program& program, Control* sender);

// Prints `picture` with the window's choices on the host's printer. False when the print dialog
// was cancelled (or the host has no printer); true when the document was printed or its failure
// has been reported.
bool PrintBmp(Program& program, const Bitmap32& picture);

// Registers the window's controls in its own registry, binds its handlers and File > Print mosaic.
void RegisterPrintHandlers(Program& program);
// A user's action on a control of the print options window, as Dispatch does for the main window.
bool DispatchPrintWindow(Program& program, const std::string& controlName, Event event);

}  // namespace tessarik
