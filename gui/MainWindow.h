// The main window: the menu bar, the Start button, the source thumbnail with its locator, the
// information box and the option tabs in the left column, the work tabs (crop view, mosaic result)
// on the right, and the status bar's seven panels.
//
// The window draws the core's control models through a ControlBinder and forwards the user's
// changes to the core's handlers; after each one it brings every widget, the caption, the shown
// tabs and the pictures up to date from the program's state. The views write their geometry into
// the program's WindowState; the core computes zoom, locator and crop from it.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QSize>
#include <QString>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "QtHost.h"

class QDialog;
class QGroupBox;
class QMenu;
class QScrollArea;
class QTabWidget;
class QTimer;

namespace tessarik {
struct Program;
struct Control;
struct MenuList;
}  // namespace tessarik

namespace tessarik::gui {

class AboutBox;
class ControlBinder;
class CropView;
class BlackWhiteWindow;
class LibraryPanels;
class MacroWindow;
class MultiMaskWindow;
class PictureView;
class PostProcessView;
class PrintWindow;
class ResultViewer;
class SourceThumbnail;
class WizardPanel;

class MainWindow : public QMainWindow, public HostView {
  Q_OBJECT

 public:
  // The client size the window is designed for.
  static constexpr int kDesignedClientWidth = 1022;
  static constexpr int kDesignedClientHeight = 701;

  MainWindow(Program& program, QtHost& host, QWidget* parent = nullptr);
  ~MainWindow() override;

  ControlBinder& Binder() { return *binder_; }
  ResultViewer* ResultView() const { return resultView_; }
  CropView* CropArea() const { return cropView_; }
  SourceThumbnail* Thumbnail() const { return thumbnail_; }
  QTabWidget* WorkTabs() const { return workTabs_; }
  QTabWidget* OptionTabs() const { return optionTabs_; }
  // The start wizard's panel, shown in place of the option tabs while the wizard is on.
  WizardPanel* Wizard() const { return wizardPanel_; }
  AboutBox* About() const { return aboutBox_; }
  // The print options window (hidden until File > Print mosaic).
  PrintWindow* PrintOptions() const { return printWindow_; }
  // The window that shows a panel of a hidden tab, nullptr while it is closed.
  QDialog* PanelWindow(const std::string& panel) const;

  // Makes the picture file the source. A file that cannot be read is reported in a message box and
  // changes nothing. Returns whether the source changed.
  bool OpenSourceFile(const QString& path);
  // A file given on the command line or dropped on the window: a project is applied, any other
  // file becomes the source picture (the core reports what cannot be opened).
  void OpenGivenFile(const QString& path);

  // Brings every widget, the caption, the shown tabs and (when `picturesChanged`) the picture
  // views up to date with the program's state.
  void SyncFromProgram(bool picturesChanged);

  // HostView
  void ShowStatus(const QString& text, bool busy) override;
  void ResultChanged() override;
  void PainterChanged() override;
  void TimerIntervalChanged(int milliseconds) override;
  QWidget* DialogParent() override { return this; }
  bool ShowPanelWindow(const PanelWindowRequest& request, bool open) override;
  void RunStateChanged(bool running) override;
  void SkinChanged() override;
  void QuitRequested() override;

 protected:
  // Closing the window during a run stops the run first, as the progress window's button does.
  void closeEvent(QCloseEvent* event) override;
  // A picture file dropped on the window becomes the source.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildMenus();
  QMenu* AddMenu(const char* name, const QString& title);
  // A submenu whose items are the menu list's, rebuilt each time it opens.
  QMenu* AddListMenu(QMenu* parent, const char* itemName, MenuList& list);
  QWidget* BuildLeftColumn();
  QWidget* BuildOptionTabs();
  QWidget* BuildWorkTabs();
  QWidget* BuildPreprocessTab(QWidget* page);
  QWidget* BuildResultTab(QWidget* page);
  QWidget* BuildPostprocessTab(QWidget* page);
  QWidget* BuildPaintTab(QWidget* page);
  void BuildStatusBar();
  void BuildPanels();
  void AfterDispatch(Control* control);
  // Runs core code, reporting an exception in a message box.
  template <typename Handler>
  void Guarded(Handler handler);
  // Runs a core handler as a user's command (not during a run), reporting an exception, then
  // refreshes the window.
  template <typename Handler>
  void RunCommand(Handler handler, bool picturesChanged);
  void ApplyViewColours();
  void FitResultIfNeeded();
  // The edit group's pictures, the labels and menu items they change, and the marker.
  void RefreshEditing();

  Program& program_;
  QtHost& host_;
  ControlBinder* binder_;
  QTabWidget* optionTabs_ = nullptr;
  WizardPanel* wizardPanel_ = nullptr;
  QScrollArea* wizardScroll_ = nullptr;  // holds the wizard panel
  AboutBox* aboutBox_ = nullptr;
  QTabWidget* workTabs_ = nullptr;
  CropView* cropView_ = nullptr;
  SourceThumbnail* thumbnail_ = nullptr;
  ResultViewer* resultView_ = nullptr;
  PictureView* sourceChart_ = nullptr;
  PictureView* libraryChart_ = nullptr;
  PictureView* maskPreview_ = nullptr;
  PictureView* oldImage_ = nullptr;   // tile editing: the selected cell's tile
  PictureView* editImage_ = nullptr;  // its best substitutes
  PictureView* newImage_ = nullptr;   // the substitute picked
  PictureView* painter_ = nullptr;    // the paintbrush canvas
  static constexpr int kEditImageWidth = 128, kEditImageHeight = 96;
  QGroupBox* maskRotationGroup_ = nullptr;
  PostProcessView* postView_ = nullptr;
  LibraryPanels* libraryPanels_ = nullptr;
  MultiMaskWindow* multiMask_ = nullptr;
  MacroWindow* macro_ = nullptr;
  PrintWindow* printWindow_ = nullptr;
  BlackWhiteWindow* blackWhite_ = nullptr;
  QTimer* timer1_ = nullptr;
  QSize lastResultSize_;  // the result picture's size when the view was last fitted to it
  std::vector<std::pair<QGroupBox*, std::string>> groupTitles_;  // group boxes and their models
  // Titles and tooltips the language files do not hold, in English: shown in the current language.
  struct OwnCaption {
    QWidget* widget;
    const char* english;
    bool tooltip;
  };
  std::vector<OwnCaption> ownCaptions_;
  std::map<std::string, QWidget*> panels_;               // the panels of the hidden tabs, by name
  std::map<std::string, QPointer<QDialog>> panelWindows_;  // their windows while open
  bool busyStatus_ = false;
};

}  // namespace tessarik::gui
