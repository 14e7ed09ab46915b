// The printer as the print command drives it: a document of pages of one size, measured in printer
// pixels, onto which pictures are drawn stretched. Each front end brings its own (the window prints
// through the system's printers, "Print to PDF" among them; the command line writes a PDF file);
// tests record the calls and the pages.
#pragma once

#include <string>
#include <vector>

#include "core/Result.h"
#include "imaging/Bitmap32.h"

namespace tessarik {

enum class PageOrientation { Portrait, Landscape };

// A rectangle in pixels of a page or of a picture.
struct PixelRect {
  int left = 0, top = 0, width = 0, height = 0;
  bool Empty() const { return width <= 0 || height <= 0; }
  bool operator==(const PixelRect&) const = default;
};

class Printer {
 public:
  virtual ~Printer() = default;

  virtual void SetTitle(const std::string& title) = 0;
  virtual void SetOrientation(PageOrientation orientation) = 0;
  // The print dialog (which printer, how many copies). False when it was cancelled.
  virtual bool ShowPrintDialog() = 0;
  // The printable page in printer pixels, in the orientation set.
  virtual int PageWidth() const = 0;
  virtual int PageHeight() const = 0;

  virtual Status BeginDoc() = 0;
  virtual Status NewPage() = 0;
  // Draws the part `source` of `picture` stretched over `dest` of the page, every pixel copied as
  // it is (no smoothing). A part of `source` outside the picture is left out together with its
  // share of `dest` (see ClipStretch).
  virtual Status StretchDraw(const PixelRect& dest, const Bitmap32& picture, const PixelRect& source) = 0;
  // Ends the document: the pages go to the printer, or the file is written.
  virtual Status EndDoc() = 0;
  // Ends a document that failed half way: nothing more is printed and no file is left.
  virtual void Abort() = 0;
};

// A stretched drawing cut down to the picture: the part of `source` inside a `width` x `height`
// picture, and the share of `dest` it covers (edges scaled by dest/source and rounded). Both come
// back empty when nothing of `source` lies inside.
struct StretchPair {
  PixelRect dest;
  PixelRect source;
};
StretchPair ClipStretch(const PixelRect& dest, const PixelRect& source, int width, int height);

// Draws like Printer::StretchDraw into `page` (nearest neighbour, clipped to the page); the
// pictures of the recording printer and the tests' pages.
void StretchDrawNearest(Bitmap32& page, const PixelRect& dest, const Bitmap32& picture, const PixelRect& source);

// A printer that records what it is asked and draws every page into a picture of its own: for
// tests, and for hosts without a printer of their own to show what would have been printed.
class RecordingPrinter final : public Printer {
 public:
  struct Draw {
    int page = 0;  // 1-based
    PixelRect dest;
    PixelRect source;
    int pictureWidth = 0, pictureHeight = 0;
  };

  // The portrait page; landscape swaps the two.
  int portraitWidth = 210;
  int portraitHeight = 297;
  bool dialogAnswer = true;  // what the print dialog answers
  int failAtDraw = 0;        // the n-th StretchDraw (from 1) fails; 0: none does

  std::string title;
  PageOrientation orientation = PageOrientation::Portrait;
  int dialogsShown = 0;
  bool inDocument = false;
  int documentsEnded = 0;
  int documentsAborted = 0;
  std::vector<Draw> draws;
  std::vector<Bitmap32> pages;  // the pages of the last document, white where nothing was drawn

  void SetTitle(const std::string& text) override { title = text; }
  void SetOrientation(PageOrientation value) override { orientation = value; }
  bool ShowPrintDialog() override;
  int PageWidth() const override;
  int PageHeight() const override;
  Status BeginDoc() override;
  Status NewPage() override;
  Status StretchDraw(const PixelRect& dest, const Bitmap32& picture, const PixelRect& source) override;
  Status EndDoc() override;
  void Abort() override;
};

}  // namespace tessarik
