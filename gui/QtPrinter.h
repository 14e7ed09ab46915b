// The desktop program's printer: the system's printers through QPrinter and its print dialog, so
// that "Print to PDF" (Qt's own PDF writer) works with no printer installed. A PDF file chosen in
// the dialog is written beside its name first and renamed over it when the document ends well.
#pragma once

#include <QPainter>
#include <QString>
#include <functional>
#include <memory>

#include "host/Printer.h"

class QPrinter;
class QWidget;

namespace tessarik::gui {

class QtPrinter final : public Printer {
 public:
  // `parent` gives the window the print dialog belongs to.
  explicit QtPrinter(std::function<QWidget*()> parent);
  ~QtPrinter() override;

  // Tests answer the print dialog themselves: with this set, no dialog is shown; the function may
  // set up the printer (a PDF file, say) and answers whether to print.
  std::function<bool(QPrinter&)> dialogAnswer;

  void SetTitle(const std::string& title) override;
  void SetOrientation(PageOrientation orientation) override;
  bool ShowPrintDialog() override;
  int PageWidth() const override;
  int PageHeight() const override;
  Status BeginDoc() override;
  Status NewPage() override;
  Status StretchDraw(const PixelRect& dest, const Bitmap32& picture, const PixelRect& source) override;
  Status EndDoc() override;
  void Abort() override;

  QPrinter& Device() { return *printer_; }

 private:
  std::function<QWidget*()> parent_;
  std::unique_ptr<QPrinter> printer_;
  QPainter painter_;
  QString pdfTarget_;     // the PDF file chosen, while the document is written beside it
  QString pdfTemporary_;
};

}  // namespace tessarik::gui
