/*
 * Builds the library creation panel and the merge panel from the binder's widgets, with a few
 * widgets of its own, and keeps them up to date from the program's state. Both panels are hidden
 * at construction and returned through Creation() and Merge(). Each group box is recorded with its
 * name in groups_, so that Refresh can take its title from the registry's Panel model of that
 * name. Refresh copies the core's file list and folder into shownFiles_ and shownFolder_, and
 * rebuilds the list or moves the tree only when they differ. A folder the user picks in the tree
 * goes back to the core through run_.
 */
#include "LibraryPanels.h"

#include <QFileSystemModel>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QTreeView>
#include <QVBoxLayout>

#include "ControlBinder.h"
#include "ImageConversion.h"
#include "job/Program.h"
#include "ui/LibraryMaintenance.h"

namespace tessarik::gui {

namespace {

// Side of the square preview in pixels: the label is fixed to it and the pixmap is drawn at it.
constexpr int kPreviewSide = 64;

}  // namespace

// Both panels stay hidden until their owner shows them.
LibraryPanels::LibraryPanels(Program& program, ControlBinder& binder, QWidget* parent, Runner run)
    : QObject(parent), program_(program), binder_(binder), run_(std::move(run)) {
  creation_ = BuildCreation(parent);
  merge_ = BuildMerge(parent);
  creation_->hide();
  merge_->hide();
}

QWidget* LibraryPanels::BuildCreation(QWidget* parent) {
  auto* panel = new QWidget(parent);
  panel->setObjectName("BasicPanelWidget");
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(10, 10, 10, 10);
  // Each group name serves as the box's object name and as the registry key that Refresh looks up
  // for its title.
  auto group = [this](const char* name) {
    auto* box = new QGroupBox;
    box->setObjectName(name);
    groups_.push_back({box, name});
    return box;
  };

  // The folder tree: folders only, from the root, opened at the creation folder.
  QGroupBox* explorer = group("GroupBox1");
  auto* explorerLayout = new QVBoxLayout(explorer);
  folders_ = new QFileSystemModel(panel);
  // Only folders are listed, without the "." and ".." entries; the model loads from the file
  // system root.
  folders_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
  folders_->setRootPath("/");
  tree_ = new QTreeView;
  tree_->setObjectName("DirectoryListBox1");
  tree_->setModel(folders_);
  // Only column 0, the name, stays visible; the model's other columns are hidden.
  for (int column = 1; column < folders_->columnCount(); ++column) tree_->hideColumn(column);
  tree_->header()->hide();
  tree_->setMinimumHeight(160);
  // An empty path or the folder the core already has sends nothing, so picking the current folder
  // again does not re-run ChangeLibraryFolder.
  connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& index) {
    const std::string folder = folders_->filePath(index).toStdString();
    if (folder.empty() || folder == program_.window.libraryCreationFolder) return;
    run_([this, folder] { ChangeLibraryFolder(program_, folder); });
  });
  explorerLayout->addWidget(tree_);
  explorerLayout->addWidget(binder_.Widget("SubBox"));
  layout->addWidget(explorer);

  // The pictures found and what the analysis measured.
  QGroupBox* summary = group("GroupBox22");
  auto* summaryLayout = new QGridLayout(summary);
  summaryLayout->addWidget(binder_.Widget("LibLbl"), 0, 0, 1, 2);
  files_ = new QListWidget;
  files_->setObjectName("LibFolderFiles");
  files_->setMinimumHeight(110);
  files_->setUniformItemSizes(true);  // ten thousand names without a pause
  summaryLayout->addWidget(files_, 1, 0, 1, 2);
  summaryLayout->addWidget(binder_.Widget("AvailBmpLbl"), 2, 0, 1, 2);
  summaryLayout->addWidget(binder_.Widget("Label67"), 3, 0);
  summaryLayout->addWidget(binder_.Widget("LibMinLbl"), 3, 1);
  summaryLayout->addWidget(binder_.Widget("Label84"), 4, 0);
  summaryLayout->addWidget(binder_.Widget("LibMaxLbl"), 4, 1);
  // Mirrors the core's LibCountBar scroll bar through its range and position; Refresh sets both.
  count_ = new QProgressBar;
  count_->setObjectName("LibCountBar");
  count_->setTextVisible(false);
  count_->setMaximumHeight(12);
  summaryLayout->addWidget(count_, 5, 0, 1, 2);
  layout->addWidget(summary);

  // The resize options with the shape of the copies.
  QGroupBox* resize = group("GroupBox23");
  auto* resizeLayout = new QGridLayout(resize);
  resizeLayout->addWidget(binder_.Widget("LibResizeBox"), 0, 0, 1, 2);
  resizeLayout->addWidget(binder_.Widget("Label55"), 1, 0);
  resizeLayout->addWidget(binder_.Widget("LibResizeBar"), 2, 0);
  resizeLayout->addWidget(binder_.Widget("Label56"), 3, 0);
  resizeLayout->addWidget(binder_.Widget("LibRatioBar"), 4, 0);
  auto* size = new QHBoxLayout;
  size->addWidget(binder_.Widget("LibResizeLbl"));
  size->addWidget(binder_.Widget("Label26"));
  size->addStretch(1);
  resizeLayout->addLayout(size, 5, 0);
  preview_ = new QLabel;
  preview_->setObjectName("LibPic32");
  preview_->setFixedSize(kPreviewSide, kPreviewSide);
  // The preview spans rows 1 to 5 of the second column, beside the resize label, the bars and the
  // size row.
  resizeLayout->addWidget(preview_, 1, 1, 5, 1, Qt::AlignCenter);
  layout->addWidget(resize);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(binder_.Widget("AnaDirBtn"));
  buttons->addWidget(binder_.Widget("AddLibBtn"));
  buttons->addStretch(1);
  buttons->addWidget(binder_.Widget("LibCancelBtn"));
  layout->addLayout(buttons);
  return panel;
}

QWidget* LibraryPanels::BuildMerge(QWidget* parent) {
  auto* panel = new QWidget(parent);
  panel->setObjectName("MergePanelWidget");
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(10, 10, 10, 10);
  auto* box = new QGroupBox;
  box->setObjectName("NewLibBox");
  groups_.push_back({box, "NewLibBox"});
  auto* grid = new QGridLayout(box);
  // Each row pairs a caption with its control: the two source libraries and the name of the new
  // one.
  const char* const rows[][2] = {{"Label23", "LibOneBox"}, {"Label27", "LibTwoBox"}, {"Label34", "NewLibEdit"}};
  for (int row = 0; row < 3; ++row) {
    grid->addWidget(binder_.Widget(rows[row][0]), row, 0);
    grid->addWidget(binder_.Widget(rows[row][1]), row, 1);
  }
  // Only the control column stretches, so the combo boxes and the edit take the extra width.
  grid->setColumnStretch(1, 1);
  layout->addWidget(box);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(binder_.Widget("MergeLibBtn"));
  buttons->addStretch(1);
  buttons->addWidget(binder_.Widget("MergeCancelBtn"));
  layout->addLayout(buttons);
  return panel;
}

void LibraryPanels::ShowFolder(const QString& folder) {
  // A path the model has no index for leaves the tree as it is.
  const QModelIndex index = folders_->index(folder);
  if (!index.isValid()) return;
  // Blocking the selection model keeps currentChanged from firing, so showing the core's folder
  // never sends a folder change back to the core.
  const QSignalBlocker blocker(tree_->selectionModel());
  tree_->setCurrentIndex(index);
  tree_->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

void LibraryPanels::Refresh() {
  // A group whose registry entry is missing or is not a Panel keeps its current title.
  for (const auto& [box, name] : groups_) {
    const auto* model = dynamic_cast<const Panel*>(program_.registry.Find(name));
    if (model != nullptr) box->setTitle(QString::fromStdString(model->caption).trimmed());
  }
  const LibraryCreationState& state = program_.window.libraryCreation;
  // The whole vector is compared, so an unchanged list of ten thousand names skips the clear and
  // the refill.
  if (state.LibFolderFiles != shownFiles_) {
    shownFiles_ = state.LibFolderFiles;
    files_->clear();
    QStringList names;
    names.reserve(static_cast<int>(shownFiles_.size()));
    for (const std::string& name : shownFiles_) names << QString::fromStdString(name);
    files_->addItems(names);
  }
  // Only a folder changed by the core moves the tree and scrolls it.
  if (program_.window.libraryCreationFolder != shownFolder_) {
    shownFolder_ = program_.window.libraryCreationFolder;
    ShowFolder(QString::fromStdString(shownFolder_));
  }
  const ScrollBar& bar = program_.controls.library.LibCountBar;
  count_->setRange(bar.min, bar.max);
  count_->setValue(bar.position);
  // The copy's part shows in the selection colour under the transparent middle of the preview,
  // the bands that the crop takes away in the button-face colour over it.
  const Bitmap32& shape = program_.window.libraryCreation.LibPic32;
  QPixmap picture(kPreviewSide, kPreviewSide);
  picture.fill(preview_->palette().color(QPalette::Highlight));
  QPainter painter(&picture);
  // With an empty shape the preview is only the highlight fill and the border.
  if (!shape.Empty()) painter.drawImage(QRect(0, 0, kPreviewSide, kPreviewSide), WrapBitmap(shape));
  painter.setPen(preview_->palette().color(QPalette::Mid));
  // With a one-pixel pen, drawRect(0, 0, 63, 63) outlines the outermost pixels of the 64 by 64
  // pixmap.
  painter.drawRect(0, 0, kPreviewSide - 1, kPreviewSide - 1);
  // The painter is ended before the pixmap is handed to the label.
  painter.end();
  preview_->setPixmap(picture);
}

}  // namespace tessarik::gui
