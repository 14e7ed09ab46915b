// A printer whose pages go into a PDF file: pages of one paper size, measured in printer pixels at
// a resolution (A4 at 300 dots per inch unless told otherwise); every drawing is an RGB image
// (zlib-compressed, shown without smoothing) stretched over its rectangle. The file appears under
// its name only when the document ends well: until then it is a temporary file beside it, which an
// abort or a failure removes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/AtomicFile.h"
#include "host/Printer.h"

namespace tessarik {

class PdfPrinter final : public Printer {
 public:
  explicit PdfPrinter(std::filesystem::path path, PathOrigin origin = PathOrigin::User, int dotsPerInch = 300,
                      double paperWidthMm = 210.0, double paperHeightMm = 297.0);
  ~PdfPrinter() override;

  void SetTitle(const std::string& text) override { title_ = text; }
  void SetOrientation(PageOrientation value) override { orientation_ = value; }
  // The file is the printer: nothing to choose.
  bool ShowPrintDialog() override { return true; }
  int PageWidth() const override;
  int PageHeight() const override;
  Status BeginDoc() override;
  Status NewPage() override;
  Status StretchDraw(const PixelRect& dest, const Bitmap32& picture, const PixelRect& source) override;
  Status EndDoc() override;
  void Abort() override;

  int PagesWritten() const { return static_cast<int>(pageObjects_.size()); }
  // Whether the last document ended well and its file is in place.
  bool Written() const { return committed_; }
  const std::filesystem::path& Path() const { return path_; }

 private:
  int NewObject();                  // the next object number
  bool BeginObject(int number);     // records its offset and writes "N 0 obj"
  bool WriteBytes(const std::string& bytes);
  bool FinishPage();                // writes the current page's contents and page object
  Status Failure(const std::string& what);

  std::filesystem::path path_;
  PathOrigin origin_;
  int dotsPerInch_;
  int portraitWidth_, portraitHeight_;  // printer pixels
  PageOrientation orientation_ = PageOrientation::Portrait;
  std::string title_;

  std::unique_ptr<AtomicFileWriter> file_;
  uint64_t written_ = 0;
  std::vector<uint64_t> offsets_;  // by object number; [0] unused
  std::vector<int> pageObjects_;
  std::string content_;            // the current page's drawing commands
  std::vector<int> pageImages_;    // the current page's image objects
  bool pageOpen_ = false;
  bool committed_ = false;
};

}  // namespace tessarik
