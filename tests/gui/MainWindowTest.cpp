// The main window: one widget per control model under the control's name, user changes that go
// through the core's handlers and come back as refreshed widgets, the menu switches, the Start
// command with its progress window and result tab, and opening a source picture.

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>
#include <QDialog>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabBar>
#include <QMimeData>
#include <QUrl>
#include <QDragEnterEvent>
#include <QTabWidget>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QMenuBar>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <map>
#include <set>

#include "ControlBinder.h"
#include "GuiFixture.h"
#include "CropView.h"
#include "PictureView.h"
#include "ResultViewer.h"
#include "SourceThumbnail.h"
#include "ProgressDialog.h"
#include "core/Arith.h"
#include "imaging/PictureIO.h"
#include "job/RunFrame.h"
#include "job/LibraryLoad.h"
#include "persistence/Installation.h"
#include "persistence/SettingsStore.h"
#include "ui/StartLists.h"
#include "ui/About.h"
#include "core/Version.h"
#include "AboutBox.h"
#include "WizardPanel.h"
#include <QToolButton>

using namespace tessarik;
using namespace tessarik::gui;
using namespace tessarik::gui::testing;

namespace {

// Controls whose tabs or windows (the paintbrush, library creation, tile editing, macro mosaics, the
// wizard) are not part of the window yet, the multi-mask window's own widgets, and submenus (the window
// shows them as QMenus, titled by their models).
const std::set<std::string> kNotShownYet = {
    "Label8", "Label14", "Label24", "Label25",
    "TessarikBox", "Label4", "TabSheet3",
    // the library creation window's progress bar: a QProgressBar that the core fills
    "LibCountBar",
    "LibMatchBox",
    // the macro window: a spin box for MacroDPI ("MacroDPISpin"), the marks of HorLbl and VerLbl
    // drawn as pictures ("HorMark", "VerMark"), the panel as the window's content
    "MacroDPI", "HorLbl", "VerLbl", "MacroPanel",
    "DefaultPanel", "MultiPanel", "MultiOKBtn", "MultiCancelBtn", "MultiAlphaBox",
    "Multi32Box",
    // menus and submenus
    "File1", "Edit1", "Open1", "Library1", "Load2", "Delete1", "Projects1", "OpenProject1", "View1", "Specialfunctions1",
    "Tools1", "Skin1", "Language1"};

// The wizard's panel and its roll-up steps: sections of their own with a title button.
const std::set<std::string> kRollUpSections = {"WizPanel", "Step1Panel", "Step2Panel", "Step3Panel"};

// Group boxes: their titles are their models' captions.
const std::set<std::string> kGroupBoxes = {"QualSizeBox", "ColCorrBox", "MasksGroup", "TextureBox", "ShadeBox",
                                           "PatternBox",  "RandomBox",  "CircularsBox", "IrregularBox",
                                           "SingleCellBox", "SMaskBox", "InfoBox", "GroupBox1", "GroupBox22",
                                           "GroupBox23", "NewLibBox", "EditBox", "GenuineBox"};

const char* ExpectedClass(ControlKind kind) {
  switch (kind) {
    case ControlKind::ScrollBar: return "QSlider";
    case ControlKind::CheckBox: return "QCheckBox";
    case ControlKind::RadioButton: return "QRadioButton";
    case ControlKind::ComboBox: return "QComboBox";
    case ControlKind::Label:
    case ControlKind::Panel: return "QLabel";
    case ControlKind::Edit: return "QLineEdit";
    case ControlKind::MenuItem: return "QAction";
    case ControlKind::Shape: return "QFrame";
    case ControlKind::TabSheet: return "QWidget";
    case ControlKind::Button: return "QPushButton";
  }
  return "";
}

// What a user's action on the widget does: drag a slider, pick a list entry, click a box or a
// button, choose a menu item.
void ActOn(QObject* object, int value) {
  if (auto* slider = qobject_cast<QSlider*>(object)) {
    slider->setValue(value);
  } else if (auto* combo = qobject_cast<QComboBox*>(object)) {
    combo->setCurrentIndex(value);
    emit combo->activated(value);
  } else if (auto* button = qobject_cast<QAbstractButton*>(object)) {
    if (button->isCheckable() && button->isChecked() == (value != 0) && !qobject_cast<QRadioButton*>(button)) return;
    button->click();
  } else if (auto* action = qobject_cast<QAction*>(object)) {
    action->trigger();
  } else {
    QFAIL("no user action for this widget");
  }
}

// A small picture file written by Qt's own encoder, so that opening it exercises the program's
// reader on a file it did not write.
QString WriteSourceFile(const QTemporaryDir& folder, const QString& name, QSize size) {
  QImage picture(size, QImage::Format_RGB32);
  for (int y = 0; y < size.height(); ++y) {
    for (int x = 0; x < size.width(); ++x) picture.setPixel(x, y, qRgb(x * 255 / size.width(), 90, y * 255 / size.height()));
  }
  const QString path = folder.filePath(name);
  return picture.save(path) ? path : QString();
}

}  // namespace

class MainWindowTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<GuiProgram> gui_;
  std::unique_ptr<MessageWatcher> watcher_;

  Program& P() { return *gui_->program; }
  MainWindow& W() { return *gui_->window; }
  template <typename T>
  T* Shown(const char* name) {
    T* object = W().findChild<T*>(name);
    if (object == nullptr) qWarning("no %s named %s", T::staticMetaObject.className(), name);
    return object;
  }

 private slots:
  void init() {
    watcher_ = std::make_unique<MessageWatcher>();
    gui_ = std::make_unique<GuiProgram>();
    QVERIFY2(gui_->installError.empty(), gui_->installError.c_str());
    QVERIFY(gui_->StartWindow());
    // The start itself may tell the user something (the default project written anew, and at the
    // first activation the built-in replacement pictures): the tests look at what their own
    // actions show.
    QTRY_VERIFY(P().window.activated);
    watcher_->seen.clear();
  }
  void cleanup() {
    gui_.reset();
    watcher_.reset();
  }

  void everyControlHasOneWidgetInItsPlace() {
    // MainControls lists each tab's controls right after the tab itself.
    const std::set<std::string> optionTabs = {"TabQuality", "TabColor", "TabMasks", "TabPattern", "TabSpecial"};
    QWidget* currentTab = nullptr;
    for (Control* control : P().controls.All()) {
      const QString name = QString::fromStdString(control->name);
      if (control->Kind() == ControlKind::TabSheet) {
        currentTab = optionTabs.count(control->name) ? W().findChild<QWidget*>(name) : nullptr;
      } else if (control->name == "BrightBar") {
        currentTab = nullptr;  // the option tabs end here
      }
      if (kNotShownYet.count(control->name)) continue;
      if (kRollUpSections.count(control->name)) {
        QVERIFY2(W().findChildren<QWidget*>(name).size() == 1, qPrintable(name));
        continue;
      }
      if (kGroupBoxes.count(control->name)) {
        auto* box = W().findChild<QGroupBox*>(name);
        QVERIFY2(box != nullptr, qPrintable(name));
        QCOMPARE(box->title(), QString::fromStdString(static_cast<Panel*>(control)->caption).trimmed());
        continue;
      }

      const QList<QObject*> found = W().findChildren<QObject*>(name);
      QVERIFY2(found.size() == 1, qPrintable(name + QString(" has %1 widgets").arg(found.size())));
      QCOMPARE(found[0]->metaObject()->className(), ExpectedClass(control->Kind()));
      QCOMPARE(W().Binder().Bound(control->name), found[0]);
      if (currentTab != nullptr && control->Kind() != ControlKind::TabSheet) {
        QVERIFY2(currentTab->isAncestorOf(qobject_cast<QWidget*>(found[0])),
                 qPrintable(name + " is not on " + currentTab->objectName()));
      }
    }
    // The two work tabs and the five option tabs are pages of their tab widgets.
    QCOMPARE(W().WorkTabs()->objectName(), QString("PageControl1"));
    // The tabs show the captions the language gave their models.
    QCOMPARE(W().WorkTabs()->tabText(0), QString::fromStdString(P().controls.info.TabPreproc.caption));
    QCOMPARE(W().WorkTabs()->tabText(1), QString::fromStdString(P().controls.info.TabResult.caption));
    QCOMPARE(W().OptionTabs()->objectName(), QString("PageControl2"));
    const std::vector<const TabSheet*> tabs = {&P().controls.quality.TabQuality, &P().controls.color.TabColor,
                                               &P().controls.masks.TabMasks, &P().controls.pattern.TabPattern,
                                               &P().controls.special.TabSpecial};
    for (int i = 0; i < static_cast<int>(tabs.size()); ++i) {
      QCOMPARE(W().OptionTabs()->tabText(i), QString::fromStdString(tabs[i]->caption));
    }
  }

  void windowStartsAtItsDesignedSize() {
    QCOMPARE(W().size(), QSize(1022, 701));
    QCOMPARE(W().windowTitle(), QString::fromStdString(P().caption));
    QVERIFY(W().windowTitle().startsWith("Tessarik Pro"));
    QCOMPARE(W().WorkTabs()->currentWidget()->objectName(), QString("TabPreproc"));
  }

  void movingCellsizeBarUpdatesModelAndLabels_data() {
    QTest::addColumn<QString>("bar");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("word");  // the label's text table word; empty as before languages exist
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("labelName");
    QTest::addColumn<QString>("labelText");
    QTest::addColumn<int>("cellW");
    QTest::newRow("cell size, no word") << "CellsizeBar" << 30 << "" << 30 << "CellsizeLbl" << "30" << 30;
    QTest::newRow("cell size with its word") << "CellsizeBar" << 61 << "Cell size" << 61 << "CellsizeLbl"
                                             << "Cell size: 61" << 61;
    QTest::newRow("cell size beyond the range") << "CellsizeBar" << 500 << "" << 100 << "CellsizeLbl" << "100"
                                                << 100;
    QTest::newRow("tile size multiplier") << "MaskSizeBar" << 75 << "" << 75 << "Label51" << "1.50" << 54;
    QTest::newRow("variety") << "DistBar" << 3 << "Variety" << 3 << "DistLbl" << "Variety: 3" << 36;
  }
  void movingCellsizeBarUpdatesModelAndLabels() {
    QFETCH(QString, bar);
    QFETCH(int, value);
    QFETCH(QString, word);
    QFETCH(int, position);
    QFETCH(QString, labelName);
    QFETCH(QString, labelText);
    QFETCH(int, cellW);
    for (int entry : {33, 35, 82}) P().texts.Set(entry, word.toStdString());

    auto* slider = Shown<QSlider>(qPrintable(bar));
    QVERIFY(slider != nullptr);
    ActOn(slider, value);
    QCOMPARE(P().registry.FindAs<ScrollBar>(bar.toStdString())->position, position);
    QCOMPARE(slider->value(), position);
    QCOMPARE(Shown<QLabel>(qPrintable(labelName))->text(), labelText);
    QCOMPARE(P().settings.grid.cellW, cellW);
    // The size label of the status bar follows the new grid.
    QCOMPARE(Shown<QLabel>("SizePanel")->text(),
             ControlBinder::DisplayCaption(P().controls.info.SizePanel.caption, {}));
  }

  void userChangesOfEveryKindRunTheirHandlers_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("shown");     // a widget the handler changes
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("paper size sets the amount range") << "PaperBox" << 2 << "AmountBar" << QByteArray("maximum")
                                                      << QVariant(190);
    QTest::newRow("paper size sets the variety range") << "PaperBox" << 5 << "DistBar" << QByteArray("maximum")
                                                       << QVariant(18);
    QTest::newRow("radio button unchecks its group") << "Radio2" << 1 << "Radio1" << QByteArray("checked")
                                                     << QVariant(false);
    QTest::newRow("a checked radio button stays checked") << "Radio1" << 1 << "Radio1" << QByteArray("checked")
                                                          << QVariant(true);
    QTest::newRow("source mask enables its threshold") << "SourceBox" << 1 << "ThresholdBar"
                                                       << QByteArray("enabled") << QVariant(true);
    QTest::newRow("threshold paints the grey swatch") << "ThresholdBar" << 5 << "Shape1" << QByteArray("swatch")
                                                      << QVariant(QColor(50, 50, 50));
    QTest::newRow("random grid makes more cells") << "RandBox" << 1 << "Label15" << QByteArray("text")
                                                  << QVariant("38 x 43 = 1634");
    QTest::newRow("adaptive patterns switch the random grid off") << "SmartRB" << 1 << "RandBox"
                                                                  << QByteArray("checked") << QVariant(false);
  }
  void userChangesOfEveryKindRunTheirHandlers() {
    QFETCH(QString, control);
    QFETCH(int, value);
    QFETCH(QString, shown);
    QFETCH(QByteArray, property);
    QFETCH(QVariant, expected);
    if (control == "SmartRB") ActOn(Shown<QCheckBox>("RandBox"), 1);  // on first, so that turning it off shows

    ActOn(W().Binder().Bound(control.toStdString()), value);
    QCOMPARE(ControlValue(*P().registry.Find(control.toStdString())), value);
    QObject* target = W().Binder().Bound(shown.toStdString());
    QVERIFY(target != nullptr);
    const QVariant actual = property == "swatch" ? QVariant(qobject_cast<QWidget*>(target)->palette().color(QPalette::Window))
                                                 : target->property(property);
    if (property == "text") {
      // A label's word comes from the language; what the change must show follows it.
      QVERIFY2(actual.toString().endsWith(expected.toString()), qPrintable(actual.toString()));
    } else {
      QCOMPARE(actual, expected);
    }
    // The widget shows what the model holds.
    if (property == "checked") {
      QCOMPARE(actual.toBool(), ControlValue(*P().registry.Find(shown.toStdString())) == 1);
    }
    QVERIFY(watcher_->seen.empty());
  }

  void stoneModeThroughTheMenu_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("choices");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("label");
    QTest::newRow("stone mode on") << "Savestonedata1" << 1 << true << 10 << 40 << 20 << "20 mm";
    QTest::newRow("stone mode off again") << "Savestonedata1" << 2 << false << 24 << 100 << 48 << "48";
    QTest::newRow("mosaic data leaves the cell size") << "Savemosaicdata1" << 1 << true << 24 << 100 << 36 << "36";
    QTest::newRow("mosaic data off again") << "Savemosaicdata1" << 2 << false << 24 << 100 << 36 << "36";
  }
  void stoneModeThroughTheMenu() {
    QFETCH(QString, item);
    QFETCH(int, choices);
    QFETCH(bool, checked);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, position);
    QFETCH(QString, label);
    auto* action = Shown<QAction>(qPrintable(item));
    QVERIFY(action != nullptr && action->isCheckable());
    for (int i = 0; i < choices; ++i) action->trigger();
    QCOMPARE(action->isChecked(), checked);
    QCOMPARE(P().registry.FindAs<MenuItem>(item.toStdString())->checked, checked);
    auto* slider = Shown<QSlider>("CellsizeBar");
    QCOMPARE(slider->minimum(), minimum);
    QCOMPARE(slider->maximum(), maximum);
    QCOMPARE(slider->value(), position);
    // The label's word comes from the language; the value and unit follow it.
    QVERIFY2(Shown<QLabel>("CellsizeLbl")->text().endsWith(": " + label),
             qPrintable(Shown<QLabel>("CellsizeLbl")->text()));
  }

  void startShowsTheResult_data() {
    QTest::addColumn<QString>("duringRun");  // what the user does while the run lets events through
    QTest::addColumn<bool>("complete");
    QTest::newRow("run to the end") << "" << true;
    QTest::newRow("stop button") << "stop" << false;
    QTest::newRow("second Start is ignored") << "start" << true;
  }
  void startShowsTheResult() {
    QFETCH(QString, duringRun);
    QFETCH(bool, complete);
    QTemporaryDir pictures;
    const QString source = WriteSourceFile(pictures, "tiny.png", QSize(12, 8));
    QVERIFY(!source.isEmpty());
    QVERIFY(W().OpenSourceFile(source));
    // Flat tiles in the cells' own colours: the result looks like the colourful source, nothing
    // like the grey around it in the view.
    P().controls.color.ColBox.checked = true;
    P().controls.color.LumBox.checked = false;
    P().controls.color.ColzBar.SetPosition(20);
    Dispatch(P(), "ColzBar", Event::Change);
    // Every run logs its source first: counting that line counts the runs.
    P().texts.Set(280, "Source");
    const std::string sourceLine = "Source: " + source.toStdString();
    auto runs = [&] { return std::count(P().job.runLog.begin(), P().job.runLog.end(), sourceLine); };
    const auto runsBefore = runs();
    const QSize viewBefore(P().status.resultView.Width(), P().status.resultView.Height());

    bool progressWasShown = false;
    bool windowTookCommands = true;
    QMetaObject::invokeMethod(
        &W(),
        [&] {
          ProgressDialog* dialog = gui_->host.Progress();
          progressWasShown = dialog != nullptr && dialog->isVisible();
          windowTookCommands = W().menuBar()->isEnabled() || W().centralWidget()->isEnabled();
          if (duringRun == "stop" && dialog != nullptr) QTest::mouseClick(dialog->StopButton(), Qt::LeftButton);
          if (duringRun == "start") Shown<QPushButton>("StartBtn")->click();
        },
        Qt::QueuedConnection);
    Shown<QPushButton>("StartBtn")->click();

    QVERIFY(progressWasShown);
    // During the run only the stop button takes clicks; afterwards the window again.
    QVERIFY(!windowTookCommands);
    QVERIFY(W().menuBar()->isEnabled() && W().centralWidget()->isEnabled());
    QVERIFY(!P().status.busy);
    QCOMPARE(P().job.mosaicComplete, complete);
    QCOMPARE(runs(), runsBefore + 1);  // one run, whatever was clicked during it
    QVERIFY(!gui_->host.Progress()->isVisible());
    QCOMPARE(gui_->host.TimerInterval(), 1000);
    QCOMPARE(W().findChild<QTimer*>("Timer1")->interval(), 1000);

    QCOMPARE(W().WorkTabs()->currentWidget()->objectName(), QString("TabResult"));
    if (!complete) {
      // A stopped run shows nothing half-made: the result view keeps what it held before.
      QCOMPARE(QSize(P().status.resultView.Width(), P().status.resultView.Height()), viewBefore);
      return;
    }
    ResultViewer* view = W().ResultView();
    const GridQuantities& g = P().settings.grid;
    QCOMPARE(QSize(P().status.resultView.Width(), P().status.resultView.Height()), QSize(g.resultW, g.resultH));
    QVERIFY(view->isVisible());
    // The new result is shown whole: at the fit scale, with the bar and its label following.
    const ResultViewState& state = P().window.result;
    QCOMPARE(state.scale, P().window.fitScale);
    QCOMPARE(Shown<QSlider>("ZoomBar")->value(), P().controls.window.ZoomBar.position);
    QCOMPARE(Shown<QLabel>("ZoomLbl")->text(), QString("%1%").arg(P().controls.window.ZoomBar.position));
    // The view draws that picture: the middle half of the drawn picture has, on average, the
    // colour of the middle half of the picture (tiles differ from cell to cell, so single pixels
    // would depend on the scaling filter).
    QCoreApplication::processEvents();
    const QImage drawn = view->viewport()->grab().toImage();
    const double ratio = drawn.devicePixelRatio();
    auto drawnMean = [&](int channel) {
      double sum = 0;
      int count = 0;
      const int w = static_cast<int>(g.resultW * state.scale), h = static_cast<int>(g.resultH * state.scale);
      for (int y = state.offsetY + h / 4; y < state.offsetY + 3 * h / 4; ++y) {
        for (int x = state.offsetX + w / 4; x < state.offsetX + 3 * w / 4; ++x) {
          const QColor c = drawn.pixelColor(QPointF(x * ratio, y * ratio).toPoint());
          sum += channel == 0 ? c.red() : channel == 1 ? c.green() : c.blue();
          ++count;
        }
      }
      return count > 0 ? sum / count : -1.0;
    };
    auto pictureMean = [&](int channel) {
      double sum = 0;
      int count = 0;
      for (int y = g.resultH / 4; y < 3 * g.resultH / 4; ++y) {
        for (int x = g.resultW / 4; x < 3 * g.resultW / 4; ++x) {
          const Pixel32 p = P().status.resultView.At(x, y);
          sum += channel == 0 ? p.r : channel == 1 ? p.g : p.b;
          ++count;
        }
      }
      return sum / count;
    };
    for (int channel = 0; channel < 3; ++channel) {
      QVERIFY2(qAbs(drawnMean(channel) - pictureMean(channel)) <= 8,
               qPrintable(QString("channel %1: drawn %2, picture %3").arg(channel).arg(drawnMean(channel)).arg(pictureMean(channel))));
    }
    QVERIFY(watcher_->seen.empty());
  }

  void emptyLabelsAreHiddenUntilTheyHaveText() {
    // The render time has no text until the first run.
    auto* renderTime = Shown<QLabel>("RenderLbl");
    QVERIFY(P().controls.info.RenderLbl.caption.empty());
    QVERIFY(renderTime->isHidden());
    P().controls.info.RenderLbl.caption = "1.5 sec";
    W().SyncFromProgram(false);
    QVERIFY(renderTime->isVisible());
    QCOMPARE(renderTime->text(), QString("1.5 sec"));
    P().controls.info.RenderLbl.caption.clear();
    W().SyncFromProgram(false);
    QVERIFY(renderTime->isHidden());
    // A model that hides a control hides its widget, whatever its text.
    P().controls.info.PaperLbl.visible = false;
    W().SyncFromProgram(false);
    QVERIFY(Shown<QLabel>("PaperLbl")->isHidden());
  }

  void statusPanelFollowsTheHost_data() {
    QTest::addColumn<bool>("busy");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("busy is green") << true << QColor(0, 128, 0);
    QTest::newRow("ready is black") << false << QColor(Qt::black);
  }
  void statusPanelFollowsTheHost() {
    QFETCH(bool, busy);
    QFETCH(QColor, colour);
    SetStatus(P(), "Matching tiles", busy);
    auto* panel = Shown<QLabel>("StatusPanel");
    QCOMPARE(panel->text(), QString("Matching tiles"));
    QCOMPARE(panel->palette().color(QPalette::WindowText), colour);
    // The models say the same, so a later refresh keeps it.
    W().SyncFromProgram(false);
    QCOMPARE(panel->text(), QString("Matching tiles"));
    QCOMPARE(panel->palette().color(QPalette::WindowText), colour);
  }

  void openingASource_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<QSize>("sourceSize");
    QTest::newRow("PNG picture") << "flowers.png" << true << QSize(800, 600);
    QTest::newRow("JPEG picture") << "wide.jpg" << true << QSize(800, 400);
    QTest::newRow("text file") << "notes.png" << false << QSize(800, 600);
    QTest::newRow("missing file") << "absent.jpg" << false << QSize(800, 600);
  }
  void openingASource() {
    QFETCH(QString, file);
    QFETCH(bool, opens);
    QFETCH(QSize, sourceSize);
    QTemporaryDir folder;
    QString path = folder.filePath(file);
    if (file == "flowers.png") path = WriteSourceFile(folder, file, QSize(40, 30));
    if (file == "wide.jpg") path = WriteSourceFile(folder, file, QSize(60, 30));
    if (file == "notes.png") {
      QFile text(path);
      QVERIFY(text.open(QIODevice::WriteOnly));
      text.write("not a picture\n");
    }
    const QString titleBefore = W().windowTitle();
    const std::filesystem::path sourceBefore = P().source.path;

    QCOMPARE(W().OpenSourceFile(path), opens);
    QCOMPARE(QSize(P().source.picture.Width(), P().source.picture.Height()), sourceSize);
    // The thumbnail shows the source with its aspect.
    const ViewRect shown = P().window.thumbnail.pictureRect;
    QVERIFY(qAbs(shown.width * sourceSize.height() - shown.height * sourceSize.width()) <= sourceSize.width());
    if (opens) {
      QCOMPARE(W().windowTitle(), "Tessarik Pro - " + file);
      QVERIFY(watcher_->seen.empty());
    } else {
      QCOMPARE(W().windowTitle(), titleBefore);
      QStringList texts;
      for (const auto& seen : watcher_->seen) texts << seen.text;
      QVERIFY2(watcher_->seen.size() == 1, qPrintable(texts.join(" // ")));
      QCOMPARE(watcher_->seen[0].icon, QMessageBox::Critical);
      QVERIFY2(watcher_->seen[0].text.contains(file), qPrintable(watcher_->seen[0].text));
      QCOMPARE(P().source.path, sourceBefore);
    }
  }
  void zoomButtonsSetTheScale() {
    Shown<QPushButton>("StartBtn")->click();
    const double fit = P().window.fitScale;
    QVERIFY(fit > 0);
    struct Step {
      const char* button;
      int position;
      Qt::CursorShape cursor;
    };
    for (const Step& step : {Step{"ZoomBtn2", 200, Qt::PointingHandCursor}, Step{"ZoomBtn1", 100, Qt::ArrowCursor},
                             Step{"ZoomBtn0", Round(fit * 100), Qt::ArrowCursor}}) {
      Shown<QPushButton>(step.button)->click();
      QCOMPARE(Shown<QSlider>("ZoomBar")->value(), step.position);
      QCOMPARE(W().ResultView()->Scale(), step.position / 100.0);
      QCOMPARE(Shown<QLabel>("ZoomLbl")->text(), QString("%1%").arg(step.position));
      QCOMPARE(W().ResultView()->viewport()->cursor().shape(), step.cursor);
    }
    // Dragging the bar zooms as well.
    Shown<QSlider>("ZoomBar")->setValue(150);
    QCOMPARE(W().ResultView()->Scale(), 1.5);
  }

  // Tile editing in the window: Shift over the mosaic selects a cell, Shift over the substitutes
  // picks one, "Change selected" draws it and Undo takes it back.
  void shiftSelectsACellAndChangeSelectedChangesIt() {
    // A library of 27 flat colours, so that a cell has 12 substitutes in a 4 x 3 grid.
    QTemporaryDir tiles;
    for (int r : {20, 130, 240}) {
      for (int g : {20, 130, 240}) {
        for (int b : {20, 130, 240}) {
          const std::string file = tiles.filePath(QString("tile-%1-%2-%3.bmp").arg(r).arg(g).arg(b)).toStdString();
          QVERIFY(WriteBmp(file, Bitmap32(48, 48, ColorToPixel(MakeColor(r, g, b))), 300).ok());
        }
      }
    }
    QVERIFY(CreateLibraryFromFolder(P(), tiles.path().toStdString(), "Flat").ok());
    P().controls.special.MosaCkBox.checked = false;
    Shown<QSlider>("DistBar")->setValue(6);
    Shown<QPushButton>("StartBtn")->click();
    QVERIFY(P().job.mosaicComplete);
    Shown<QPushButton>("ZoomBtn1")->click();
    auto shiftMove = [](QWidget* target, QPoint at) {
      QMouseEvent move(QEvent::MouseMove, QPointF(at), target->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                       Qt::ShiftModifier);
      QApplication::sendEvent(target, &move);
    };
    const GridQuantities& g = P().settings.grid;
    const ResultViewState& view = P().window.result;
    // The second cell of the first column, 5 pixels into it.
    shiftMove(W().ResultView()->viewport(),
              QPoint(view.offsetX + 2 * g.margin + 5, view.offsetY + 2 * g.margin + g.cellH + 5));
    QCOMPARE(P().editing.selected, 2);
    QVERIFY(view.editPosVisible);
    QCOMPARE(Shown<QLabel>("PosPanel")->text().trimmed(), QString("Cell RC = (2,1)"));
    QVERIFY(!P().editing.editImage.Empty());

    // A substitute other than the tile the cell shows: the second of the grid's first row, or the
    // third when the run chose the second.
    auto* substitutes = W().findChild<QWidget*>("EditImage");
    QVERIFY(substitutes != nullptr);
    QCOMPARE(P().editing.grid.cols, 4);
    const int rank = P().plan.candidates.RecordedRank(2) == 2 ? 3 : 2;
    const int cw = Round(128.0 / P().editing.grid.cols);
    shiftMove(substitutes, QPoint((rank - 1) * cw + 2, 2));
    QCOMPARE(P().editing.pickedRank, rank);

    const Bitmap32 before = P().status.resultView;
    auto* change = qobject_cast<QAction*>(W().Binder().Bound("Changeselected1"));
    QVERIFY(change != nullptr && change->isEnabled());
    change->trigger();
    QCOMPARE(P().plan.candidates.RecordedRank(2), rank);
    QVERIFY(!(P().status.resultView == before));
    auto* undo = qobject_cast<QAction*>(W().Binder().Bound("Undo1"));
    QVERIFY(undo != nullptr && undo->isEnabled());
    undo->trigger();
    QVERIFY(P().status.resultView == before);
    QVERIFY(!undo->isEnabled());
  }

  // The paintbrush in the window: activating it matches without drawing and shows the canvas; one
  // stroke with the left button paints the cell under it, and Undo takes the stroke back.
  void paintbrushPaintsOneStroke() {
    auto* paintBox = Shown<QCheckBox>("PaintBox");
    paintBox->click();
    QVERIFY(P().controls.info.PaintBox.checked);
    QVERIFY(P().job.mosaicComplete);
    auto* tabs = W().findChild<QTabWidget*>("PageControl1");
    auto* page = W().findChild<QWidget*>("TabPaint");
    QVERIFY(tabs->isTabVisible(tabs->indexOf(page)));
    tabs->setCurrentWidget(page);
    auto* canvas = W().findChild<PictureView*>("Painter32");
    QVERIFY(canvas != nullptr);
    QCOMPARE(canvas->PictureSize(), QSize(P().status.resultView.Width(), P().status.resultView.Height()));
    QApplication::processEvents();

    const GridQuantities& g = P().editing.builtWith->grid;
    const QRect shown = canvas->PictureRect();
    QVERIFY(!shown.isEmpty());
    const double k = static_cast<double>(shown.width()) / canvas->PictureSize().width();
    const QPoint centre(shown.left() + qRound((2 * g.margin + g.cellW / 2) * k),
                        shown.top() + qRound((2 * g.margin + g.cellH / 2) * k));
    const Bitmap32 before = P().window.paintView;
    auto send = [canvas](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
      QMouseEvent event(type, QPointF(at), canvas->mapToGlobal(QPointF(at)), Qt::LeftButton, buttons, Qt::NoModifier);
      QApplication::sendEvent(canvas, &event);
    };
    send(QEvent::MouseButtonPress, centre, Qt::LeftButton);
    send(QEvent::MouseMove, centre + QPoint(1, 0), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, centre + QPoint(1, 0), Qt::NoButton);
    QCOMPARE(P().paint.marks[1], uint8_t{1});
    QVERIFY(!(P().window.paintView == before));
    auto* save = qobject_cast<QAction*>(W().Binder().Bound("Savepaintbrush1"));
    QVERIFY(save != nullptr && save->isEnabled());
    auto* undo = qobject_cast<QAction*>(W().Binder().Bound("Undo1"));
    QVERIFY(undo != nullptr && undo->isEnabled());
    undo->trigger();
    QVERIFY(P().window.paintView == before);
    QCOMPARE(P().paint.marks[1], uint8_t{0});
  }

  void titleNamesTheSourcePicture() {
    // A fresh installation starts with its sample picture; without any recent picture the program
    // writes its built-in picture and shows that.
    QCOMPARE(W().windowTitle(), "Tessarik Pro - " + QString::fromStdString(kSamplePictureName));
    QVERIFY(P().store.OpenKey(kFilesKey));
    QVERIFY(P().store.DeleteValue("File_1").ok());
    P().store.CloseKey();
    QtHost host;
    host.unattended = true;  // the start tells of the replacement picture
    Program again(host, gui_->folders, BindWindowHandlers);
    host.Attach(again);
    QVERIFY(FormCreate(again));
    MainWindow window(again, host);
    QCOMPARE(window.windowTitle(), "Tessarik Pro - " + QString::fromStdString(kEmergencyPictureName));
  }

  void showDefaultsOpensOnePanelWindow() {
    auto* item = qobject_cast<QAction*>(W().Binder().Bound("Showdefaults1"));
    QVERIFY(item != nullptr && item->isEnabled());
    item->trigger();
    item->trigger();
    QDialog* window = W().PanelWindow("DefaultPanel");
    QVERIFY(window != nullptr);
    QVERIFY(window->isVisible());
    QCOMPARE(W().findChildren<QDialog*>("DefaultPanelWindow").size(), 1);
    QCOMPARE(window->windowTitle(), QString::fromStdString(P().Txt(158)));
    QVERIFY(Shown<QLabel>("SavePathLbl")->text().contains(QString::fromStdString(P().folders.pictures.string())));
    Shown<QPushButton>("DefaultCancelBtn")->click();
    QTRY_VERIFY(W().PanelWindow("DefaultPanel") == nullptr);
    QVERIFY(!P().window.panelOpen[static_cast<size_t>(tessarik::PanelWindow::Defaults)]);
    // The panel can be shown again.
    item->trigger();
    QVERIFY(W().PanelWindow("DefaultPanel") != nullptr);
  }

  void blackAndWhiteAnalysisOpensItsWindowForItsMethodOnly() {
    auto* item = qobject_cast<QAction*>(W().Binder().Bound("Showblackandwhiteanalysis1"));
    QVERIFY(item != nullptr && item->isEnabled());
    Shown<QComboBox>("MethodBox")->setCurrentIndex(0);
    emit Shown<QComboBox>("MethodBox")->activated(0);
    item->trigger();
    QVERIFY(W().PanelWindow("BlackPanel") == nullptr);

    Shown<QComboBox>("MethodBox")->setCurrentIndex(5);
    emit Shown<QComboBox>("MethodBox")->activated(5);
    item->trigger();
    QDialog* window = W().PanelWindow("BlackPanel");
    QVERIFY(window != nullptr);
    QVERIFY(window->isVisible());
    QCOMPARE(window->windowTitle(), "Tessarik Pro - " + QString::fromStdString(P().Txt(215)));
    QVERIFY(P().job.gray.Valid());
    QCOMPARE(Shown<QLabel>("GrayQLbl")->text(), QString::fromStdString(P().controls.editing.GrayQLbl.caption));
    QVERIFY(Shown<QLabel>("GrayQLbl")->text().endsWith(QString("%1%").arg(P().job.gray.quality)));
    auto* histogram = window->findChild<PictureView*>("Hist32");
    QVERIFY(histogram != nullptr && histogram->isVisible());
    QCOMPARE(histogram->PictureSize(), QSize(P().window.blackWhite.histogramWidth, P().window.blackWhite.histogramHeight));
    QVERIFY(!window->findChild<PictureView*>("Recon32")->PictureSize().isEmpty());
    // The check box reruns the analysis in the open window.
    const tessarik::Bitmap32 before = P().window.blackWhite.histogram;
    window->findChild<QCheckBox*>("RBTrueRatio")->click();
    QVERIFY(P().controls.editing.RBTrueRatio.checked);
    QCOMPARE(W().findChildren<QDialog*>("BlackPanelWindow").size(), 1);
    QVERIFY(P().window.blackWhite.histogram != before);
    window->close();
    QTRY_VERIFY(W().PanelWindow("BlackPanel") == nullptr);
    QVERIFY(!P().window.panelOpen[static_cast<size_t>(tessarik::PanelWindow::BlackAndWhite)]);
  }

  void insertKeySwitchesTheInsertPanel() {
    // The key goes where the user types: the focus widget, or the window itself.
    auto receiver = [this]() -> QWidget* { return QApplication::focusWidget() ? QApplication::focusWidget() : &W(); };
    QTest::keyClick(receiver(), Qt::Key_Insert);
    QCOMPARE(Shown<QLabel>("InsPanel")->text(), QString("Ovr"));
    QTest::keyClick(receiver(), Qt::Key_A);
    QCOMPARE(Shown<QLabel>("InsPanel")->text(), QString("Ovr"));
    QTest::keyClick(receiver(), Qt::Key_Insert);
    QCOMPARE(Shown<QLabel>("InsPanel")->text(), QString("Ins"));
  }

  void skinMenuChangesTheLook() {
    QMenu* skins = W().findChild<QMenu*>("Skin1");
    QVERIFY(skins != nullptr);
    emit skins->aboutToShow();
    const QList<QAction*> items = skins->actions();
    QCOMPARE(items.size(), 12);
    QCOMPARE(items[8]->text(), QString("2010 Black"));
    W().resize(900, 600);
    items[8]->trigger();
    QCOMPARE(P().window.skin, 8);
    QVERIFY(qApp->palette().color(QPalette::Window).lightnessF() < 0.35);
    QCOMPARE(W().size(), QSize(1022, 701));
    // The colour charts follow: a dark background under a dark skin, the light one otherwise.
    auto chartCorner = [this] {
      auto* chart = W().findChild<QWidget*>("ImgSrc32");
      const QImage shown = chart->grab().toImage();
      return QColor(shown.pixel(shown.width() / 8, shown.height() / 8)).lightnessF();
    };
    QVERIFY(chartCorner() < 0.35);
    items[4]->trigger();
    QVERIFY(qApp->palette().color(QPalette::Window).lightnessF() > 0.6);
    QVERIFY(chartCorner() > 0.9);
  }

  void menuCommandsWithoutAHandlerAreDisabled() {
    // A command of the menus that the core has no handler for is disabled.
    for (QAction* action : W().menuBar()->findChildren<QAction*>()) {
      const std::string name = action->objectName().toStdString();
      if (dynamic_cast<const MenuItem*>(P().registry.Find(name)) == nullptr || action->menu() != nullptr) continue;
      if (P().registry.HandlerFor(name, Event::Click) == nullptr) QVERIFY2(!action->isEnabled(), name.c_str());
    }
    auto* print = qobject_cast<QAction*>(W().Binder().Bound("Printmosaic1"));
    QVERIFY(print != nullptr && print->isEnabled());
  }
  void saveMosaicWritesAJpegThroughTheDialog() {
    Shown<QPushButton>("StartBtn")->click();
    QTemporaryDir folder;
    FileDialogRequest asked;
    // The user types a name with another extension and keeps the dialog's first filter, "Jpeg".
    gui_->host.fileDialogAnswer = [&](const FileDialogRequest& request, bool save) -> std::optional<FileChoice> {
      asked = request;
      if (!save) return std::nullopt;
      return FileChoice{folder.filePath("harbour.bmp").toStdString(), request.filterIndex};
    };
    auto* save = qobject_cast<QAction*>(W().Binder().Bound("Savemosaic1"));
    QVERIFY(save != nullptr && save->isEnabled());
    save->trigger();
    QCOMPARE(QString::fromStdString(asked.title), QString("Save file"));
    QCOMPARE(asked.filterIndex, 3);
    QFile written(folder.filePath("harbour.jpg"));
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray start = written.read(3);
    QCOMPARE(start, QByteArray("\xFF\xD8\xFF"));
    QImage picture(written.fileName());
    QCOMPARE(picture.size(), QSize(P().status.resultView.Width(), P().status.resultView.Height()));
    QVERIFY(!QFile::exists(folder.filePath("harbour.bmp")));
    QVERIFY(watcher_->seen.empty());
  }
  void viewMenuHidesAndShowsAnOptionTab() {
    auto* masks = qobject_cast<QAction*>(W().Binder().Bound("Masks1"));
    QVERIFY(masks != nullptr && masks->isChecked());
    auto* page = qobject_cast<QWidget*>(W().Binder().Bound("TabMasks"));
    const int index = W().OptionTabs()->indexOf(page);
    QVERIFY(W().OptionTabs()->isTabVisible(index));
    masks->trigger();
    QVERIFY(!W().OptionTabs()->isTabVisible(index));
    QVERIFY(!masks->isChecked());
    masks->trigger();
    QVERIFY(W().OptionTabs()->isTabVisible(index));
    QVERIFY(masks->isChecked());
  }

  void theWizardPanelTakesThePlaceOfTheOptionTabs() {
    auto* menu = qobject_cast<QAction*>(W().Binder().Bound("StartWizard1"));
    QVERIFY(menu != nullptr && menu->isEnabled());
    QVERIFY(W().OptionTabs()->isVisible());
    QVERIFY(!W().Wizard()->isVisible());
    menu->trigger();
    QVERIFY(!W().OptionTabs()->isVisible());
    QVERIFY(W().Wizard()->isVisible());
    QCOMPARE(qobject_cast<QComboBox*>(W().Binder().Bound("PaperBox"))->currentIndex(), 1);

    // Step 2 opens from its title; its slider writes the cell size.
    auto* slider = qobject_cast<QSlider*>(W().Binder().Bound("WizCellsizeBar"));
    QVERIFY(!slider->isVisible());
    W().Wizard()->StepTitle(0)->click();
    W().Wizard()->StepTitle(1)->click();
    QVERIFY(slider->isVisible());
    QVERIFY(!qobject_cast<QWidget*>(W().Binder().Bound("WizSourceBtn"))->isVisible());
    slider->setValue(24);
    QCOMPARE(P().controls.quality.CellsizeBar.position, 96);
    QCOMPARE(qobject_cast<QLabel*>(W().Binder().Bound("WizSizeLbl"))->text(), QString("96 pixels"));
    QCOMPARE(qobject_cast<QSlider*>(W().Binder().Bound("CellsizeBar"))->value(), 96);

    // A View change while the wizard is on is noted and kept for later.
    qobject_cast<QAction*>(W().Binder().Bound("Masks1"))->trigger();
    QTRY_COMPARE(watcher_->seen.size(), size_t{1});
    menu->trigger();
    QVERIFY(W().OptionTabs()->isVisible());
    QVERIFY(!W().Wizard()->isVisible());
    QVERIFY(!W().OptionTabs()->isTabVisible(W().OptionTabs()->indexOf(qobject_cast<QWidget*>(W().Binder().Bound("TabMasks")))));
  }

  // Made as small as it goes (asked for 400 x 300), with the option tabs or with the wizard and its
  // steps open, the window keeps every control's text whole: no wrapped label is squeezed below
  // the height its text needs, and no two visible controls of the left column overlap.
  void theSmallestWindowHoldsItsContents_data() {
    QTest::addColumn<bool>("wizard");
    QTest::newRow("option tabs") << false;
    QTest::newRow("wizard, steps 2 and 3 open") << true;
  }
  void theSmallestWindowHoldsItsContents() {
    QFETCH(bool, wizard);
    if (wizard) {
      qobject_cast<QAction*>(W().Binder().Bound("StartWizard1"))->trigger();
      W().Wizard()->StepTitle(1)->click();
      W().Wizard()->StepTitle(2)->click();
      QVERIFY(qobject_cast<QWidget*>(W().Binder().Bound("WizCellsizeBar"))->isVisible());
      QVERIFY(qobject_cast<QWidget*>(W().Binder().Bound("WizBlendBar"))->isVisible());
    }
    W().resize(400, 300);
    QCoreApplication::processEvents();
    QVERIFY(W().width() >= W().minimumSizeHint().width() && W().height() >= W().minimumSizeHint().height());
    QWidget* column = W().findChild<QWidget*>("Panel1");
    QVERIFY(column != nullptr);
    QStringList squeezed;
    for (QLabel* label : column->findChildren<QLabel*>()) {
      if (!label->isVisible() || !label->wordWrap() || label->text().isEmpty()) continue;
      if (label->height() < label->heightForWidth(label->width())) squeezed << label->objectName() + ": " + label->text();
    }
    QVERIFY2(squeezed.isEmpty(), qPrintable(squeezed.join("\n")));
    // The status bar's panels side by side, none over another.
    QList<QLabel*> panels;
    for (const char* name : {"RAMPanel", "StatusPanel", "PosPanel", "LibPanel", "InsPanel", "SizePanel", "DatePanel"})
      panels << Shown<QLabel>(name);
    for (int i = 0; i + 1 < panels.size(); ++i)
      QVERIFY2(panels[i]->geometry().right() < panels[i + 1]->geometry().left(), qPrintable(panels[i]->objectName()));
    QVERIFY(panels.back()->geometry().right() <= W().statusBar()->width());
  }

  // The wheel over the option tabs scrolls the tab; it moves a slider or a list only once the user
  // has clicked it (or reached it with Tab).
  void wheelScrollsTheOptionsAndTurnsOnlyAFocusedControl() {
    W().resize(1022, 420);  // short enough for the Quality tab to scroll
    W().OptionTabs()->setCurrentWidget(qobject_cast<QWidget*>(W().Binder().Bound("TabQuality")));
    QCoreApplication::processEvents();
    auto* area = qobject_cast<QScrollArea*>(W().OptionTabs()->currentWidget()->findChild<QScrollArea*>());
    QVERIFY(area != nullptr);
    QVERIFY(area->verticalScrollBar()->maximum() > 0);
    // Returns whether the event was taken. (A wheel event a test sends is not passed on to the
    // parents as the user's is: that a control leaves it untaken is what lets the scroll area
    // have it.)
    auto wheel = [](QWidget* over) {
      const QPointF at(over->width() / 2.0, over->height() / 2.0);
      QWheelEvent event(at, over->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                        Qt::NoScrollPhase, false);
      QApplication::sendEvent(over, &event);
      return event.isAccepted();
    };
    for (const char* name : {"CellsizeBar", "PaperBox", "AmountBar"}) {
      auto* control = qobject_cast<QWidget*>(W().Binder().Bound(name));
      QVERIFY(control != nullptr);
      QCOMPARE(control->focusPolicy(), Qt::StrongFocus);
      const int position = ControlValue(*P().registry.Find(name));
      W().setFocus();
      QVERIFY2(!wheel(control), name);
      QCOMPARE(ControlValue(*P().registry.Find(name)), position);
    }
    // The scroll area itself scrolls by the wheel.
    area->verticalScrollBar()->setValue(0);
    wheel(area->viewport());
    QVERIFY(area->verticalScrollBar()->value() > 0);
    // Focused, the slider takes the wheel.
    auto* slider = qobject_cast<QSlider*>(W().Binder().Bound("CellsizeBar"));
    W().activateWindow();
    slider->setFocus();
    QTRY_VERIFY(slider->hasFocus());
    const int before = slider->value();
    QVERIFY(wheel(slider));
    QVERIFY(slider->value() != before);
    QCOMPARE(P().controls.quality.CellsizeBar.position, slider->value());
  }

  void aboutBoxShowsTheBuildsVersion() {
    qobject_cast<QAction*>(W().Binder().Bound("Aboutus1"))->trigger();
    AboutBox* about = W().About();
    QVERIFY(about->isVisible());
    QCOMPARE(about->findChild<QLabel*>("VersionLabel")->text(), QString::fromStdString(ExtractVersion(ProgramVersion())));
    QCOMPARE(about->findChild<QLabel*>("Image1")->size(), QSize(324, 62));
    QCOMPARE(about->windowTitle(), QString::fromStdString(P().Txt(159)));
    QTest::mouseClick(about->findChild<QLabel*>("Image1"), Qt::LeftButton);
    QVERIFY(!about->isVisible());
    QVERIFY(!P().window.about.visible);
  }

  void linksGoToTheDesktopAndAFailureIsShown() {
    std::vector<std::string> opened;
    gui_->host.openUrlAnswer = [&opened](const std::string& url) {
      opened.push_back(url);
      return false;  // a machine without a browser
    };
    W().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&W()));
    QTest::keyClick(&W(), Qt::Key_F1);
    QTRY_COMPARE(opened.size(), size_t{1});
    QVERIFY(opened[0].ends_with("/Webhelp/TessarikPro/index.htm"));
    auto* status = qobject_cast<QLabel*>(W().Binder().Bound("StatusPanel"));
    QVERIFY2(status->text().contains(QString::fromStdString(opened[0])), qPrintable(status->text()));
    // Send e-mail, cancelled at its note: nothing is opened.
    watcher_->answer = QMessageBox::Cancel;
    qobject_cast<QAction*>(W().Binder().Bound("Sendemail1"))->trigger();
    QCOMPARE(opened.size(), size_t{1});
    watcher_->answer = QMessageBox::Ok;
    qobject_cast<QAction*>(W().Binder().Bound("Sendemail1"))->trigger();
    QCOMPARE(opened.size(), size_t{2});
    QVERIFY(opened[1].starts_with("mailto:"));
  }

  void draggingOnTheCropViewChoosesThePartOfThePicture() {
    CropView* crop = W().CropArea();
    const QRect picture = crop->PictureRect();
    QVERIFY(!picture.isEmpty());
    const QPoint from = picture.topLeft() + QPoint(picture.width() / 4, picture.height() / 4);
    const QPoint to = picture.topLeft() + QPoint(picture.width() * 3 / 4, picture.height() * 3 / 4);
    QTest::mousePress(crop, Qt::LeftButton, {}, from);
    QTest::mouseMove(crop, (from + to) / 2);
    QTest::mouseMove(crop, to);
    QVERIFY(Shown<QLabel>("PosPanel")->text().contains("x"));
    QTest::mouseRelease(crop, Qt::LeftButton, {}, to);
    // About the middle half of the source is the working source now.
    const CropRectangle& chosen = P().source.crop;
    QVERIFY2(qAbs(chosen.Width() - 400) <= 8 && qAbs(chosen.Height() - P().source.picture.Height() / 2) <= 8,
             qPrintable(QString("%1 x %2").arg(chosen.Width()).arg(chosen.Height())));
    QCOMPARE(P().job.workingSource.Width(), chosen.Width());
    // The thumbnail's frame layer is red on the crop's edge.
    QCOMPARE(P().window.thumbnail.overlayLayer.At(chosen.left, chosen.top), (Pixel32{0, 0, 255, 255}));
    // A click without a drag takes the whole picture again.
    QTest::mouseClick(crop, Qt::LeftButton, {}, from);
    QCOMPARE(P().source.crop.Width(), P().source.picture.Width());
  }
  void macroControlsShowThePartsAndTheirMarks() {
    auto* item = qobject_cast<QAction*>(W().Binder().Bound("Showmacrocontrols1"));
    QVERIFY(item != nullptr && item->isEnabled());
    item->trigger();
    QDialog* window = W().PanelWindow("MacroPanel");
    QVERIFY(window != nullptr && window->isVisible());
    QCOMPARE(window->windowTitle(), QString::fromStdString(P().Txt(213)));
    QCOMPARE(window->width(), P().window.panelWidths[1]);
    auto* across = window->findChild<QSlider*>("MacroHorz");
    auto* mark = window->findChild<QLabel*>("HorMark");
    QVERIFY(across != nullptr && mark != nullptr);
    QVERIFY(!mark->pixmap().isNull());
    // More parts across: the labels and the grid follow; the parts-down bar stands upright.
    across->setValue(6);
    QCOMPARE(P().controls.macro.MacroHorz.position, 6);
    QVERIFY(window->findChild<QLabel*>("MacroSubLbl")->text().startsWith("Hor: 6 x Ver: 4 = 24"));
    QCOMPARE(window->findChild<QSlider*>("MacroVert")->orientation(), Qt::Vertical);
    auto* dpi = window->findChild<QSpinBox*>("MacroDPISpin");
    QVERIFY(dpi != nullptr);
    dpi->setValue(150);
    QCOMPARE(P().controls.macro.MacroDPI.position, 150);
    window->findChild<QPushButton*>("MacroCancelBtn")->click();
    QTRY_VERIFY(W().PanelWindow("MacroPanel") == nullptr);
    QVERIFY(!P().window.panelOpen[static_cast<size_t>(tessarik::PanelWindow::Macro)]);
  }
  void masksButtonOpensTheMaskSetWindow() {
    Shown<QPushButton>("MultiMaskBtn")->click();
    QDialog* window = W().PanelWindow("MultiPanel");
    QVERIFY(window != nullptr && window->isVisible());
    auto* left = window->findChild<QListWidget*>("LeftView");
    auto* right = window->findChild<QListWidget*>("RightView");
    QVERIFY(left != nullptr && right != nullptr);
    QVERIFY(left->count() >= 2);  // the installed overlays
    QCOMPARE(right->count(), 1);
    // A double click adds the second file; OK makes the two the set and allows Multiple masks.
    emit left->itemDoubleClicked(left->item(1));
    QCOMPARE(right->count(), 2);
    window->findChild<QPushButton*>("MultiOKBtn")->click();
    QTRY_VERIFY(W().PanelWindow("MultiPanel") == nullptr);
    QCOMPARE(P().window.multiMask.maskSet.size(), size_t{2});
    QVERIFY(Shown<QCheckBox>("MultiChk")->isEnabled());
  }
  // A picture file dropped on the window becomes the source, first among the recent pictures.
  void droppedPictureBecomesTheSource() {
    QTemporaryDir folder;
    const QString path = WriteSourceFile(folder, "dropped.png", QSize(120, 90));
    QVERIFY(!path.isEmpty());
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    const QPoint at = W().rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&W(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&W(), &drop);
    QCOMPARE(QString::fromStdString(P().source.path.string()), path);
    QCOMPARE(QString::fromStdString(P().lists.recentFiles.front()), path);
    QVERIFY(watcher_->seen.empty());
  }

  // F9 starts, and the Start button's tooltip says so.
  void f9Starts() {
    auto* start = Shown<QPushButton>("StartBtn");
    QVERIFY(start->toolTip().endsWith("(F9)"));
    QVERIFY(P().status.resultView.Width() > 0);
    QVERIFY(!P().job.mosaicComplete);
    W().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&W()));
    QTest::keyClick(&W(), Qt::Key_F9);
    // A button's shortcut presses it visibly: the click follows a moment later.
    QTRY_VERIFY(P().job.mosaicComplete);
    QCOMPARE(P().activeWorkPage, std::string("TabResult"));
  }

  // Tools > Language > Deutsch: no text the window shows stays in English. A text that reads the
  // same in both languages must be one of the few that do.
  void germanWindowShowsNoEnglishCaption() {
    // The same in both languages: the group and button words, the paper classes, the keyboard's
    // insert and overwrite marks; and texts of numbers and units only.
    const std::set<QString> kSameInBoth = {"Information", "Start", "Start (F9)", "Ins", "Ovr", "Zoom"};
    const QRegularExpression units("\\b(cm|MB|A[0-9]|XXL)\\b");
    // What every tab of both tab controls shows, widget by widget.
    auto texts = [this] {
      std::map<const QObject*, QStringList> shown;
      std::vector<QWidget*> visible;
      for (QTabWidget* tabs : {W().OptionTabs(), W().WorkTabs()}) {
        for (int page = 0; page < tabs->count(); ++page) {
          tabs->setCurrentIndex(page);
          for (QWidget* widget : W().findChildren<QWidget*>())
            if (widget->isVisible()) visible.push_back(widget);
        }
        tabs->setCurrentIndex(0);
      }
      std::sort(visible.begin(), visible.end());
      visible.erase(std::unique(visible.begin(), visible.end()), visible.end());
      for (QWidget* widget : visible) {
        QStringList& list = shown[widget];
        if (auto* label = qobject_cast<QLabel*>(widget)) list << label->text();
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) list << button->text();
        if (auto* box = qobject_cast<QGroupBox*>(widget)) list << box->title();
        if (auto* combo = qobject_cast<QComboBox*>(widget))
          for (int i = 0; i < combo->count(); ++i) list << combo->itemText(i);
        if (auto* tabs = qobject_cast<QTabBar*>(widget))
          for (int i = 0; i < tabs->count(); ++i) list << tabs->tabText(i);
        list << widget->toolTip();
      }
      for (QAction* action : W().menuBar()->actions()) shown[action] << action->text();
      return shown;
    };
    const auto english = texts();
    QMenu* languages = W().findChild<QMenu*>("Language1");
    QVERIFY(languages != nullptr);
    emit languages->aboutToShow();
    QAction* german = nullptr;
    for (QAction* action : languages->actions())
      if (action->text().contains("Deutsch")) german = action;
    QVERIFY(german != nullptr);
    german->trigger();
    QCOMPARE(QString::fromStdString(P().texts.Language()), QString("Deutsch"));

    QStringList stillEnglish;
    for (const auto& [object, list] : texts()) {
      const auto before = english.find(object);
      // The mask and texture lists show file names.
      if (before == english.end() || object->objectName() == "MskCombo" || object->objectName() == "TxtCombo") continue;
      for (const QString& text : list) {
        const QString bare = text.trimmed().remove('&');
        const QString words = QString(bare).remove(units);
        if (!words.contains(QRegularExpression("[A-Za-z]{2}")) || kSameInBoth.count(bare) != 0) continue;
        if (before->second.contains(text)) stillEnglish << object->objectName() + ": " + bare;
      }
    }
    QVERIFY2(stillEnglish.isEmpty(), qPrintable(stillEnglish.join("\n")));
  }
};

QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
