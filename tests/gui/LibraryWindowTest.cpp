// The library windows as a user drives them: Library > New, a folder chosen in the tree, the
// pictures listed, the name typed, the library made and loaded; the merge window's lists; the
// Library menus following the Libraries folder.
#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <QFileSystemModel>
#include <filesystem>
#include <memory>

#include "ControlBinder.h"
#include "GuiFixture.h"
#include "imaging/PictureIO.h"
#include "library/LibraryMgt.h"

using namespace tessarik;
using namespace tessarik::gui;
using namespace tessarik::gui::testing;
namespace fs = std::filesystem;

// Each test slot gets a new program and window from init, and cleanup destroys both, so a library
// or folder made by one test is gone before the next.
class LibraryWindowTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<MessageWatcher> watcher_;
  std::unique_ptr<GuiProgram> gui_;
  MainWindow& W() { return *gui_->window; }
  Program& P() { return *gui_->program; }
  // Looks the item up among the widgets the binder made for the controls; when it is not an action
  // or is disabled, the failure names the item and the helper returns without triggering.
  void Trigger(const char* item) {
    auto* action = qobject_cast<QAction*>(W().Binder().Bound(item));
    QVERIFY2(action != nullptr && action->isEnabled(), item);
    action->trigger();
  }
  // A folder of pictures under the home folder.
  fs::path MakeFolder(const char* name, int pictures) {
    const fs::path folder = fs::path(gui_->home.path().toStdString()) / name;
    fs::create_directories(folder);
    for (int i = 0; i < pictures; ++i) {
      // The colour varies with the index, so the pictures differ: for i = 2 the first and third
      // components are 80 and 120.
      const Bitmap32 flat(48, 40, Pixel32{uint8_t(40 * i), 120, uint8_t(200 - 40 * i), 255});
      EXPECT_OK(WriteJpeg(folder / ("P" + std::to_string(i) + ".JPG"), flat, 90, 72));
    }
    return folder;
  }
  // QVERIFY here returns only from this helper, so a failed status is recorded while the caller
  // goes on.
  static void EXPECT_OK(const Status& status) { QVERIFY(status.ok()); }

 private slots:
  void init() {
    watcher_ = std::make_unique<MessageWatcher>();
    gui_ = std::make_unique<GuiProgram>();
    QVERIFY2(gui_->installError.empty(), gui_->installError.c_str());
    QVERIFY(gui_->StartWindow());
    // The start itself may show messages, so the test waits for activation and only then clears
    // the watcher.
    QTRY_VERIFY(P().window.activated);
    watcher_->seen.clear();
  }
  void cleanup() {
    gui_.reset();
    watcher_.reset();
  }

  void creationWindowMakesAndLoadsALibrary() {
    const fs::path folder = MakeFolder("Trip", 3);
    Trigger("Create1");
    QDialog* window = W().PanelWindow("BasicPanel");
    QVERIFY(window != nullptr);
    QCOMPARE(window->windowTitle(), QString::fromStdString(P().Txt(229)));
    // Library > Merge libraries waits while the creation window is open.
    Trigger("Mergelibraries1");
    QVERIFY(W().PanelWindow("MergePanel") == nullptr);

    auto* tree = window->findChild<QTreeView*>("DirectoryListBox1");
    QVERIFY(tree != nullptr);
    auto* model = qobject_cast<QFileSystemModel*>(tree->model());
    // Choosing the folder fills the file list later, which is why the count is awaited with
    // QTRY_COMPARE.
    tree->setCurrentIndex(model->index(QString::fromStdString(folder.string())));
    auto* files = window->findChild<QListWidget*>("LibFolderFiles");
    QTRY_COMPARE(files->count(), 3);
    QCOMPARE(files->item(0)->text(), QString("P0.JPG"));

    std::string offered;
    // Stands in for the user at the name prompt: it keeps the suggested name and types "Trip
    // pictures".
    gui_->host.textPromptAnswer = [&offered](const TextPromptRequest& request) {
      offered = request.text;
      return std::optional<std::string>("Trip pictures");
    };
    window->findChild<QPushButton*>("AddLibBtn")->click();
    // The suggestion is the folder's name followed by its picture count: "Trip" and 3 give "Trip
    // 3".
    QCOMPARE(offered, std::string("Trip 3"));
    // The library's file name is the typed name with ".lst" added.
    QTRY_COMPARE(P().library.name, std::string("Trip pictures.lst"));
    QCOMPARE(P().library.TileCount, 3);
    // The first picture is at index 1, not 0.
    QCOMPARE(P().library.TilePaths[1], (folder / "P0.JPG").string());
    QVERIFY(watcher_->seen.empty());

    // Exit closes the window; then the merge window opens with both libraries in its lists.
    window->findChild<QPushButton*>("LibCancelBtn")->click();
    QTRY_VERIFY(W().PanelWindow("BasicPanel") == nullptr);
    Trigger("Mergelibraries1");
    QDialog* merge = W().PanelWindow("MergePanel");
    QVERIFY(merge != nullptr);
    QCOMPARE(merge->windowTitle(), QString::fromStdString(P().Txt(72)));  // "Merge libraries"
    QVERIFY(merge->windowTitle() != QString::fromStdString(P().Txt(229)));
    auto* first = merge->findChild<QComboBox*>("LibOneBox");
    QCOMPARE(first->count(), 2);
    // The second entry carries the number 2, a dot and two spaces before the name.
    QCOMPARE(first->itemText(1), QString("2.  Trip pictures"));
  }

  void libraryMenusFollowTheFolder() {
    // A library written by another program while the window is open.
    EXPECT_OK(WriteListFile(ListFilePath(P().folders, "Elsewhere"), {"/nowhere/a.jpg"}));
    auto* open = W().findChild<QMenu*>("Load2");
    QVERIFY(open != nullptr);
    // Emitting aboutToShow runs the same refresh as a real opening, without showing the menu.
    emit open->aboutToShow();
    QStringList captions;
    for (QAction* action : open->actions()) captions << action->text();
    // The caption begins with a space, so the exact text is compared.
    QVERIFY2(captions.contains(" 2.  Elsewhere"), qPrintable(captions.join("|")));
    auto* remove = W().findChild<QMenu*>("Delete1");
    emit remove->aboutToShow();
    QCOMPARE(remove->actions().size(), 2);
    for (const char* item : {"Create1", "Mergelibraries1", "Libraryinfo1"}) {
      auto* action = qobject_cast<QAction*>(W().Binder().Bound(item));
      QVERIFY2(action != nullptr && action->isEnabled(), item);
    }
  }
};

// QTEST_MAIN makes the application and runs each private slot, with init before and cleanup after
// every test.
QTEST_MAIN(LibraryWindowTest)
#include "LibraryWindowTest.moc"
