// The multi-mask window's content over a started program in an installed home (with the starter
// masks and overlays): drags between the lists, double clicks, OK and Cancel.
#include <QAbstractItemModel>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "MultiMaskWindow.h"
#include "host/ScriptedHost.h"
#include "job/MultiMask.h"
#include "ui/MultiMaskPanel.h"
#include "persistence/Installation.h"
#include "ui/MainProgram.h"
#include "job/Program.h"
#include "ui/WindowHandlers.h"

using namespace tessarik;
using tessarik::gui::MultiMaskWindow;

// Each test function gets a fresh installed home, program and window from init. Cleanup destroys
// the window before the program, because the window is built on a reference to the program.
class MultiMaskWindowTest : public QObject {
  Q_OBJECT

 private:
  // One temporary directory serves the whole run. Each test installs into its own subfolder, named
  // after the test function, so installs never share files.
  QTemporaryDir home_;
  ScriptedHost host_;
  std::unique_ptr<Program> program_;
  std::unique_ptr<MultiMaskWindow> window_;
  // Counts calls to the window's change callback. init sets it back to zero after building the
  // window.
  int changes_ = 0;

  // Returns a reference into program_, so it is valid only between init and cleanup.
  MultiMaskState& State() { return program_->window.multiMask; }
  QListWidget* Left() { return window_->findChild<QListWidget*>("LeftView"); }
  QListWidget* Right() { return window_->findChild<QListWidget*>("RightView"); }

  // A real drop on `target` of `row` of `source`, with the mime data the source's drag carries.
  bool Drop(QListWidget* source, int row, QListWidget* target) {
    const QModelIndexList indexes{source->model()->index(row, 0)};
    // mimeData hands back a new object that the caller owns, and the unique_ptr frees it. A null
    // result means the row offers no drag data, and the helper returns false.
    std::unique_ptr<QMimeData> data(source->model()->mimeData(indexes));
    if (data == nullptr) return false;
    // Drops reach only the widget that accepted the drag's entry.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target->viewport(), &enter);
    // A false result covers two cases: the target refused the drag's entry, or it refused the drop
    // itself.
    if (!enter.isAccepted()) return false;
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target->viewport(), &drop);
    return drop.isAccepted();
  }

 private slots:
  void init() {
    QVERIFY(home_.isValid());
    FolderOverrides overrides;
    // For example, the test dragFromLeftAppendsToTheSet installs into
    // "<temp>/dragFromLeftAppendsToTheSet".
    overrides.home = home_.path().toStdString() + "/" + QTest::currentTestFunction();
    const Folders folders = ResolveFolders(overrides);
    QVERIFY(Install(folders).ok());
    program_ = std::make_unique<Program>(host_, folders, BindWindowHandlers);
    QVERIFY(FormCreate(*program_));
    // The multi-mask state is filled here, before the window is built, so the window's lists start
    // from those files.
    ShowMultimask(*program_, &program_->controls.window.MultiMaskBtn);  // fills the lists: " 32 Bit"
    window_ = std::make_unique<MultiMaskWindow>(*program_, nullptr);
    changes_ = 0;
    // The callback is attached after construction and after the reset, so only changes made by the
    // test itself are counted.
    window_->SetChangeCallback([this] { ++changes_; });
    window_->show();
  }
  void cleanup() {
    window_.reset();
    program_.reset();
  }

  void listsShowTheFilesAsThumbnails() {
    QCOMPARE(window_->objectName(), QString("MultiPanel"));
    QCOMPARE(Left()->count(), 2);  // o32_Bevel.png, o32_Frame.png
    QCOMPARE(Right()->count(), 1);
    QCOMPARE(Left()->viewMode(), QListView::IconMode);
    QCOMPARE(Left()->iconSize(), QSize(72, 72));
    // In icon mode the items carry no text. The file name appears only in the tooltip.
    QVERIFY(Left()->item(0)->text().isEmpty());
    QCOMPARE(Left()->item(1)->toolTip(), QString("o32_Frame.png"));
    QVERIFY(!Left()->item(1)->icon().isNull());
    QVERIFY(window_->findChild<QRadioButton*>("Multi32Box")->isChecked());
  }

  void dragFromLeftAppendsToTheSet() {
    // The first addition goes through DropOnRight directly. The second goes through a real drop
    // event. changes_ reaching 2 shows one callback per added file.
    window_->DropOnRight(1);  // the path a drop takes
    QCOMPARE(State().right.size(), size_t(2));
    QVERIFY(QString::fromStdString(State().right[1]).endsWith("o32_Frame.png"));
    QVERIFY(Drop(Left(), 0, Right()));  // a real drop event with the left list's drag data
    QCOMPARE(Right()->count(), 3);
    QVERIFY(QString::fromStdString(State().right[2]).endsWith("o32_Bevel.png"));
    QCOMPARE(changes_, 2);
    // The left list does not take its own rows, nor the right list its own.
    QVERIFY(!Drop(Left(), 0, Left()));
    QVERIFY(!Drop(Right(), 0, Right()));
    QCOMPARE(Right()->count(), 3);
    QCOMPARE(Left()->count(), 2);
  }

  void draggingTheOnlyRightFileOutDoesNothing() {
    QCOMPARE(Right()->count(), 1);
    // The result is ignored here, because the single remaining right file must stay whether the
    // drop is refused or accepted.
    Drop(Right(), 0, Left());
    window_->DropOnLeft(0);
    QCOMPARE(Right()->count(), 1);
    QCOMPARE(State().right.size(), size_t(1));
    QCOMPARE(changes_, 0);
    // With two, dragging one out removes it.
    window_->DropOnRight(1);
    // With Bevel (row 0) dragged out, only Frame, added at index 1, is left.
    QVERIFY(Drop(Right(), 0, Left()));
    QCOMPARE(Right()->count(), 1);
    QVERIFY(QString::fromStdString(State().right[0]).endsWith("o32_Frame.png"));
  }

  void doubleClickOnTheLeftAdds() {
    QListWidget* left = Left();
    // Forces a layout of the shown list so visualItemRect returns a real, non-empty rectangle for
    // row 1.
    left->doItemsLayout();
    const QRect rect = left->visualItemRect(left->item(1));
    QVERIFY(!rect.isEmpty());
    QTest::mouseClick(left->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    QTest::mouseDClick(left->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    QCOMPARE(Right()->count(), 2);
    QCOMPARE(State().right.size(), size_t(2));
  }

  void cancelUndoesTheChanges() {
    const std::vector<std::string> before = State().maskSet;
    window_->DropOnRight(0);
    window_->DropOnRight(1);
    QCOMPARE(Right()->count(), 3);
    QTest::mouseClick(window_->findChild<QPushButton*>("MultiCancelBtn"), Qt::LeftButton);
    // Cancel restores the right list to the mask set committed before any edits.
    QCOMPARE(State().right, before);
    QCOMPARE(Right()->count(), 1);
    QVERIFY(!program_->controls.masks.MultiChk.enabled);
    // Closing the panel is recorded by the host as "-MultiPanel", and it is the last panel window
    // event.
    QCOMPARE(host_.panelWindowEvents.back(), std::string("-MultiPanel"));
  }

  void okTakesTheSetAndOneFileLeavesMultiChkDisabled() {
    program_->controls.masks.MultiChk.checked = true;
    // A set of one file makes OK turn MultiChk off and disable it, even though it was checked.
    // With two files, OK enables it.
    QTest::mouseClick(window_->findChild<QPushButton*>("MultiOKBtn"), Qt::LeftButton);
    QCOMPARE(State().maskSet.size(), size_t(1));
    QVERIFY(!program_->controls.masks.MultiChk.enabled);
    QVERIFY(!program_->controls.masks.MultiChk.checked);

    window_->DropOnRight(0);
    QTest::mouseClick(window_->findChild<QPushButton*>("MultiOKBtn"), Qt::LeftButton);
    QCOMPARE(State().maskSet.size(), size_t(2));
    QVERIFY(program_->controls.masks.MultiChk.enabled);
  }

  void alphaOffersTheGreyMasks() {
    // Choosing alpha swaps both lists for the grey masks and counts as a single change.
    QTest::mouseClick(window_->findChild<QRadioButton*>("MultiAlphaBox"), Qt::LeftButton);
    QVERIFY(program_->controls.window.MultiAlphaBox.checked);
    QCOMPARE(Left()->count(), 4);  // the four starter masks
    QCOMPARE(Right()->count(), 1);
    QCOMPARE(Right()->item(0)->toolTip(), QString("a_Circle.jpg"));
    QCOMPARE(State().maskSet.size(), size_t(1));
    QCOMPARE(changes_, 1);
  }
};

// QTEST_MAIN supplies main() and the application object. The moc include is needed because the
// Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(MultiMaskWindowTest)
#include "MultiMaskWindowTest.moc"
#include "ui/MultiMaskPanel.h"
