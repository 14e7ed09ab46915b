// The main window: the Start button, the source thumbnail, the information box and the option tabs
// in the left column, the work tabs (source picture, mosaic result) on the right, the status bar
// and the menu bar.
//
// The window draws the core's control models through a ControlBinder and forwards the user's
// changes to the core's handlers; after each one it brings every widget, the caption, the shown
// work tab and the pictures up to date from the program's state.
#pragma once

#include <QMainWindow>
#include <QScrollArea>
#include <QString>

#include "QtHost.h"

class QTabWidget;
class QTimer;

namespace tessarik {
struct Program;
struct Control;
}

namespace tessarik::gui {

class ControlBinder;
class PictureView;

class MainWindow : public QMainWindow, public HostView {
  Q_OBJECT

 public:
  // The client size the window is designed for.
  static constexpr int kDesignedClientWidth = 1022;
  static constexpr int kDesignedClientHeight = 701;

  MainWindow(Program& program, QtHost& host, QWidget* parent = nullptr);
  ~MainWindow() override;

  ControlBinder& Binder() { return *binder_; }
  PictureView* SourceView() const { return sourceView_; }
  PictureView* ResultView() const { return resultView_; }
  QTabWidget* WorkTabs() const { return workTabs_; }
  QTabWidget* OptionTabs() const { return optionTabs_; }

  // Makes the picture file the source. A file that cannot be read is reported in a message box and
  // changes nothing. Returns whether the source changed.
  bool OpenSourceFile(const QString& path);

  // Brings every widget, the caption, the shown work tab and (when `picturesChanged`) the picture
  // views up to date with the program's state.
  void SyncFromProgram(bool picturesChanged);

  // HostView
  void ShowStatus(const QString& text, bool busy) override;
  void ResultChanged() override;
  void TimerIntervalChanged(int milliseconds) override;
  QWidget* DialogParent() override { return this; }

 protected:
  // Closing the window during a run stops the run first, as the progress window's button does.
  void closeEvent(QCloseEvent* event) override;

 private:
  // Fit: the whole mosaic in the tab; otherwise 1:1 in a scroll area.
  void SetResultFit(bool fit);
  void BuildMenus();
  QWidget* BuildLeftColumn();
  QWidget* BuildOptionTabs();
  QWidget* BuildWorkTabs();
  void BuildStatusBar();
  void ChooseSourceFile();
  void AfterDispatch(Control* control);

  Program& program_;
  QtHost& host_;
  ControlBinder* binder_;
  QTabWidget* optionTabs_ = nullptr;
  QTabWidget* workTabs_ = nullptr;
  PictureView* sourceView_ = nullptr;
  PictureView* sourceThumbnail_ = nullptr;
  PictureView* resultView_ = nullptr;
  QScrollArea* resultScroll_ = nullptr;
  bool resultFit_ = true;  // the result view fits the mosaic into the tab, else shows it 1:1
  QTimer* timer1_ = nullptr;
  QString lastFolder_;  // where the open dialog starts; the pictures folder at first
};

}  // namespace tessarik::gui
