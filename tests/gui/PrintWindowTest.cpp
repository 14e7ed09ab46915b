// The print options window over a finished mosaic: its preview and outline follow the choices,
// and OK prints through Qt's printer into a PDF file whose pages poppler counts.
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include "ControlBinder.h"
#include "GuiFixture.h"
#include "PrintWindow.h"
#include "QtPrinter.h"

using namespace tessarik;
using namespace tessarik::gui;
using namespace tessarik::gui::testing;

// Drives the print options window of a running program through its named child widgets. The
// Printmosaic1 action opens the window only once the Start button has produced a finished mosaic.
// The orientation radio button swaps the preview's width and height, and the divisions spin box
// sets the page count shown. OK prints through the host's printer, whose dialog is answered by a
// callback each test installs; pointing that callback at a PDF file lets pdfinfo count the pages.
// init builds a fresh program and window for every test and cleanup destroys them, so nothing
// carries over between tests.
class PrintWindowTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<GuiProgram> gui_;
  std::unique_ptr<MessageWatcher> watcher_;

  Program& P() { return *gui_->program; }
  MainWindow& W() { return *gui_->window; }
  PrintWindow& Print() { return *W().PrintOptions(); }
  template <typename T>
  T* In(const char* name) {
    // Searches only among the print window's children. A missing name is logged with the class
    // sought, and null is returned.
    T* object = Print().findChild<T*>(name);
    if (object == nullptr) qWarning("no %s named %s", T::staticMetaObject.className(), name);
    return object;
  }
  QAction* PrintMosaic() { return qobject_cast<QAction*>(W().Binder().Bound("Printmosaic1")); }

 private slots:
  void init() {
    watcher_ = std::make_unique<MessageWatcher>();
    gui_ = std::make_unique<GuiProgram>();
    QVERIFY2(gui_->installError.empty(), gui_->installError.c_str());
    QVERIFY(gui_->StartWindow());
    QTRY_VERIFY(P().window.activated);
    // Messages seen during start-up are dropped, so later checks see only those the test itself
    // causes.
    watcher_->seen.clear();
  }
  void cleanup() {
    gui_.reset();
    watcher_.reset();
  }

  void printMosaicOpensTheWindowOnlyOverAMosaic() {
    QVERIFY(PrintMosaic() != nullptr && PrintMosaic()->isEnabled());
    PrintMosaic()->trigger();
    // Without a finished mosaic the action leaves the window hidden.
    QVERIFY(!Print().isVisible());
    W().findChild<QPushButton*>("StartBtn")->click();
    QVERIFY(P().job.mosaicComplete);
    PrintMosaic()->trigger();
    QVERIFY(Print().isVisible());
    QCOMPARE(Print().size(), QSize(481, 284));
    QCOMPARE(Print().PreviewView()->geometry(), QRect(12, 50, 260, 184));
    In<QRadioButton>("Orient2")->click();
    QCOMPARE(Print().PreviewView()->geometry(), QRect(50, 12, 184, 260));
    // The outline shows the portrait page's frame, at (42, 5) of the outline's 274 x 274.
    const QImage outline = Print().OutlineView()->grab().toImage();
    QCOMPARE(QColor(outline.pixel(42, 100)), QColor(Qt::black));
    QVERIFY(QColor(outline.pixel(10, 100)) != QColor(Qt::black));
    // The preview shows the picture as the portrait page gets it, across the width from the top:
    // 896 x 680 pixels at 184 / 896 are 140 rows (inside a white margin of 3).
    const QImage preview = Print().PreviewView()->grab().toImage();
    QVERIFY(QColor(preview.pixel(20, 20)) != QColor(Qt::white));
    QVERIFY(QColor(preview.pixel(175, 130)) != QColor(Qt::white));
    QCOMPARE(QColor(preview.pixel(20, 150)), QColor(Qt::white));
    In<QSpinBox>("DivsUD")->setValue(3);
    // 3 divisions per side give 3 x 3 = 9 pages in the label.
    QCOMPARE(In<QLabel>("Label5")->text(), QString("9"));
    In<QPushButton>("CancelBtn")->click();
    QVERIFY(!Print().isVisible());
    QVERIFY(P().printWindow.Lport.Empty());
  }

  void okPrintsIntoAPdfFileOfNxNPages() {
    if (QStandardPaths::findExecutable("pdfinfo").isEmpty()) QSKIP("pdfinfo (poppler-utils) is not installed");
    W().findChild<QPushButton*>("StartBtn")->click();
    PrintMosaic()->trigger();
    QTemporaryDir folder;
    const QString pdf = folder.filePath("mosaic.pdf");
    int dialogs = 0;
    // Answers the printer dialog: counts the calls, sends output to the PDF file as a PDF, and
    // returns true as an accepted dialog.
    gui_->host.PrinterOfHost().dialogAnswer = [&](QPrinter& printer) {
      ++dialogs;
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(pdf);
      return true;
    };
    In<QSpinBox>("DivsUD")->setValue(2);
    In<QPushButton>("OKBtn")->click();
    // One dialog for the whole job, not one per page.
    QCOMPARE(dialogs, 1);
    QVERIFY(!Print().isVisible());
    QVERIFY(watcher_->seen.empty());
    QProcess info;
    info.start("pdfinfo", {pdf});
    // pdfinfo gets up to 30 s before the test fails.
    QVERIFY(info.waitForFinished(30000));
    const QString out = QString::fromUtf8(info.readAllStandardOutput());
    // Divisions 2 gives 2 x 2 = 4 pages. The pattern requires the count to end its line, so a
    // count such as 40 would not match.
    QVERIFY2(out.contains(QRegularExpression("Pages:\\s+4\\n")), qPrintable(out));
    QVERIFY2(out.contains("Tessarik Print"), qPrintable(out));
    // Only the PDF file is left in the folder: the temporary file was renamed.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"mosaic.pdf"});
  }

  void aCancelledPrintDialogKeepsTheWindowOpen() {
    W().findChild<QPushButton*>("StartBtn")->click();
    PrintMosaic()->trigger();
    // Returning false is a cancelled printer dialog; the options window must then stay open for
    // another try.
    gui_->host.PrinterOfHost().dialogAnswer = [](QPrinter&) { return false; };
    In<QPushButton>("OKBtn")->click();
    QVERIFY(Print().isVisible());
    In<QPushButton>("CancelBtn")->click();
    QVERIFY(!Print().isVisible());
  }
};

QTEST_MAIN(PrintWindowTest)
#include "PrintWindowTest.moc"
