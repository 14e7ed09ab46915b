/*
 * Wraps a high-resolution QPrinter and a QPainter as the core's Printer. Calls follow a set order:
 * title and orientation, ShowPrintDialog, BeginDoc, StretchDraw and NewPage for the pages, then
 * EndDoc or Abort. When the dialog chose a PDF file, the output goes to a hidden temporary file
 * beside it, which EndDoc renames onto the chosen name. Abort or a failed rename removes that
 * temporary file and restores the chosen name on the printer.
 */
#include "QtPrinter.h"

#include <QDir>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QWidget>
#include <filesystem>
#include <system_error>

#include <unistd.h>

#include "ImageConversion.h"

namespace tessarik::gui {

QtPrinter::QtPrinter(std::function<QWidget*()> parent)
    : parent_(std::move(parent)), printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {}

QtPrinter::~QtPrinter() {
  // An unfinished document is aborted when the printer is destroyed, which also clears a temporary
  // PDF file.
  if (painter_.isActive()) Abort();
}

void QtPrinter::SetTitle(const std::string& title) { printer_->setDocName(QString::fromStdString(title)); }

void QtPrinter::SetOrientation(PageOrientation orientation) {
  printer_->setPageOrientation(orientation == PageOrientation::Landscape ? QPageLayout::Landscape
                                                                         : QPageLayout::Portrait);
}

bool QtPrinter::ShowPrintDialog() {
  bool accepted = false;
  if (dialogAnswer) {
    // With the dialogAnswer hook set, it decides on the QPrinter instead of showing the system
    // dialog.
    accepted = dialogAnswer(*printer_);
  } else {
    QPrintDialog dialog(printer_.get(), parent_ ? parent_() : nullptr);
    accepted = dialog.exec() == QDialog::Accepted;
  }
  if (!accepted) return false;
  // A PDF file is written under a temporary name beside the chosen one.
  pdfTarget_.clear();
  pdfTemporary_.clear();
  // Only PDF output to a named file is redirected; printing to a device is left as it is.
  if (printer_->outputFormat() == QPrinter::PdfFormat && !printer_->outputFileName().isEmpty()) {
    pdfTarget_ = printer_->outputFileName();
    const QFileInfo target(pdfTarget_);
    // Example: "/tmp/out.pdf" in process 1234 becomes "/tmp/.out.pdf.tmp-1234-print", hidden by
    // the dot and kept apart per process by the pid.
    pdfTemporary_ = target.dir().filePath("." + target.fileName() + QString(".tmp-%1-print").arg(getpid()));
    printer_->setOutputFileName(pdfTemporary_);
  }
  return true;
}

// Sizes are in device pixels at the printer's high resolution, the same units StretchDraw
// receives.
int QtPrinter::PageWidth() const { return printer_->pageRect(QPrinter::DevicePixel).toRect().width(); }
int QtPrinter::PageHeight() const { return printer_->pageRect(QPrinter::DevicePixel).toRect().height(); }

Status QtPrinter::BeginDoc() {
  if (!painter_.begin(printer_.get())) {
    const QString where = pdfTarget_.isEmpty() ? printer_->printerName() : pdfTarget_;
    return Error{"The printer could not be started", where.toStdString()};
  }
  // Smooth scaling is turned off, so each picture pixel prints as a sharp block when it is
  // enlarged.
  painter_.setRenderHint(QPainter::SmoothPixmapTransform, false);
  return Ok();
}

Status QtPrinter::NewPage() {
  if (!printer_->newPage()) return Error{"The printer could not start a new page", printer_->printerName().toStdString()};
  return Ok();
}

Status QtPrinter::StretchDraw(const PixelRect& dest, const Bitmap32& picture, const PixelRect& source) {
  const StretchPair pair = ClipStretch(dest, source, picture.Width(), picture.Height());
  // ClipStretch gives the destination and source after clipping against the picture's bounds; when
  // nothing is left, nothing is drawn and the call still succeeds.
  if (pair.dest.Empty()) return Ok();
  const PixelRect& d = pair.dest;
  const PixelRect& s = pair.source;
  painter_.drawImage(QRect(d.left, d.top, d.width, d.height), WrapBitmap(picture), QRect(s.left, s.top, s.width, s.height));
  return Ok();
}

Status QtPrinter::EndDoc() {
  if (!painter_.end()) return Error{"The printer could not finish the document", printer_->printerName().toStdString()};
  // Printing to a device is done once the painter has ended.
  if (pdfTarget_.isEmpty()) return Ok();
  std::error_code failed;
  std::filesystem::rename(pdfTemporary_.toStdString(), pdfTarget_.toStdString(), failed);
  // The chosen name goes back onto the printer, so the next print dialog offers the real file and
  // not the temporary one.
  printer_->setOutputFileName(pdfTarget_);
  const QString target = pdfTarget_;
  pdfTarget_.clear();
  if (failed) {
    // The reason is taken before the same error_code is reused by remove.
    const std::string reason = failed.message();
    std::filesystem::remove(pdfTemporary_.toStdString(), failed);
    return Error{"The PDF file could not be written: " + reason, target.toStdString()};
  }
  return Ok();
}

void QtPrinter::Abort() {
  // Aborts the printer before ending the painter, then removes any temporary PDF file and restores
  // the chosen name.
  printer_->abort();
  if (painter_.isActive()) painter_.end();
  if (!pdfTarget_.isEmpty()) {
    std::error_code ignored;
    std::filesystem::remove(pdfTemporary_.toStdString(), ignored);
    printer_->setOutputFileName(pdfTarget_);
    pdfTarget_.clear();
  }
}

}  // namespace tessarik::gui
