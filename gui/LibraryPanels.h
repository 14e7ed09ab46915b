// The library windows' panels: the creation panel (BasicPanel: folder tree, picture list, summary,
// resize options) and the merge panel (MergePanel). The folder tree is a QFileSystemModel over the
// whole file system, opened at the creation folder; choosing a folder tells the core.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

class QFileSystemModel;
class QGroupBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QTreeView;

namespace tessarik {
struct Program;
}

namespace tessarik::gui {

class ControlBinder;

class LibraryPanels : public QObject {
  Q_OBJECT
 public:
  // `run` runs a core command as the window runs one (guarded, then the window refreshed).
  using Runner = std::function<void(const std::function<void()>&)>;
  LibraryPanels(Program& program, ControlBinder& binder, QWidget* parent, Runner run);

  QWidget* Creation() const { return creation_; }
  QWidget* Merge() const { return merge_; }

  // The lists, progress bar, preview and group titles from the core's models.
  void Refresh();

 private:
  QWidget* BuildCreation(QWidget* parent);
  QWidget* BuildMerge(QWidget* parent);
  void ShowFolder(const QString& folder);

  Program& program_;
  ControlBinder& binder_;
  Runner run_;
  QWidget* creation_ = nullptr;
  QWidget* merge_ = nullptr;
  QFileSystemModel* folders_ = nullptr;
  QTreeView* tree_ = nullptr;
  QListWidget* files_ = nullptr;
  QProgressBar* count_ = nullptr;
  QLabel* preview_ = nullptr;
  std::vector<std::pair<QGroupBox*, std::string>> groups_;
  std::vector<std::string> shownFiles_;
  std::string shownFolder_;
};

}  // namespace tessarik::gui
