/*
 * Builds the multi-mask panel: two thumbnail lists, a kind choice and OK / Cancel, all drawn from
 * program_.window.multiMask and program_.controls.window. A drag carries its list's side letter
 * and row in a private MIME format. Each list accepts only the other list's drags and hands the
 * row to DropOnRight or DropOnLeft, which call the core's AddToSet or RemoveFromSet and refill the
 * right list from the state. The radio buttons and push buttons go through MultiTypeSelect and
 * ShowMultimask, and Refresh then rereads every caption and both lists. Thumbnails are cached by
 * file path for the widget's lifetime.
 */
#include "MultiMaskWindow.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <optional>

#include "ImageConversion.h"
#include "imaging/MaskPictures.h"
#include "job/MultiMask.h"
#include "job/Program.h"
#include "ui/MultiMaskPanel.h"

namespace tessarik::gui {

namespace {

// What a drag carries: the list it started in ('L' or 'R') and the row dragged, as "L3".
constexpr char kThumbMime[] = "application/x-tessarik-mask-thumbnail";

// The side letter and row that a drag carried; Decode builds one only from bytes it has checked.
struct DraggedThumb {
  char from = 0;
  int row = -1;
};

// Returns nothing unless the data holds the private format: a side letter followed by a number. A
// drag from elsewhere, or a malformed payload, is therefore refused. For "R12" it gives from 'R'
// and row 12. The row is not checked against either list here.
std::optional<DraggedThumb> Decode(const QMimeData* data) {
  if (data == nullptr || !data->hasFormat(kThumbMime)) return std::nullopt;
  const QByteArray bytes = data->data(kThumbMime);
  // The payload needs at least two bytes: the side letter and at least one character for the row.
  if (bytes.size() < 2 || (bytes[0] != 'L' && bytes[0] != 'R')) return std::nullopt;
  bool ok = false;
  // toInt fails on a non-numeric tail such as "Lx", and the whole payload is then rejected.
  const int row = bytes.mid(1).toInt(&ok);
  if (!ok) return std::nullopt;
  return DraggedThumb{bytes[0], row};
}

}  // namespace

// A thumbnail list that drags its rows out and accepts only rows dragged from the other list.
// Drops copy (never move), so that the view itself removes nothing: the set is changed by the core
// and the lists are filled again from it.
class MaskThumbList : public QListWidget {
 public:
  // `side` is 'L' or 'R'. It is written into every drag this list starts and compared with every
  // drag that arrives. `onDrop` receives the row taken from the other list.
  MaskThumbList(char side, std::function<void(int row)> onDrop, QWidget* parent)
      : QListWidget(parent), side_(side), onDrop_(std::move(onDrop)) {
    setObjectName(side == 'L' ? "LeftView" : "RightView");
    setViewMode(QListView::IconMode);
    setIconSize(QSize(MultiMaskWindow::kThumbnailSize, MultiMaskWindow::kThumbnailSize));
    setGridSize(QSize(MultiMaskWindow::kThumbnailSize + 8, MultiMaskWindow::kThumbnailSize + 8));
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setWrapping(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(false);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::CopyAction);
    viewport()->setAcceptDrops(true);  // drags are delivered to the viewport
    // The minimum size is two grid cells wide plus 24 pixels and three cells tall: with 72-pixel
    // icons and 80-pixel cells, that is 184 × 240.
    setMinimumSize(2 * (MultiMaskWindow::kThumbnailSize + 8) + 24, 3 * (MultiMaskWindow::kThumbnailSize + 8));
  }

 protected:
  QStringList mimeTypes() const override { return {kThumbMime}; }

  // Only the first item is encoded, and the list allows a single selection anyway. Left row 3
  // becomes "L3".
  QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override {
    if (items.isEmpty()) return nullptr;
    auto* data = new QMimeData;
    data->setData(kThumbMime, QByteArray(1, side_) + QByteArray::number(row(items.first())));
    return data;
  }

  // Offering only the copy action keeps Qt's own drag handling from removing the source item after
  // a drop.
  Qt::DropActions supportedDropActions() const override { return Qt::CopyAction; }

  // Enter and move use the same test, so the cursor shows a drop as allowed exactly where
  // dropEvent will take it.
  void dragEnterEvent(QDragEnterEvent* event) override { AcceptFromOther(event); }
  void dragMoveEvent(QDragMoveEvent* event) override { AcceptFromOther(event); }

  // Applies the same test again at the drop. A drop back onto its own list is ignored, so a list
  // is never reordered from here. The row goes to the callback only after the drop has been
  // accepted as a copy.
  void dropEvent(QDropEvent* event) override {
    const std::optional<DraggedThumb> dragged = Decode(event->mimeData());
    if (!dragged || dragged->from == side_) {
      event->ignore();
      return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    onDrop_(dragged->row);
  }

 private:
  void AcceptFromOther(QDropEvent* event) {
    const std::optional<DraggedThumb> dragged = Decode(event->mimeData());
    if (dragged && dragged->from != side_) {
      event->setDropAction(Qt::CopyAction);
      event->accept();
    } else {
      event->ignore();
    }
  }

  const char side_;
  const std::function<void(int row)> onDrop_;
};

MultiMaskWindow::MultiMaskWindow(Program& program, QWidget* parent) : QWidget(parent), program_(program) {
  setObjectName("MultiPanel");
  // The lambdas cross over: a drop on the left list removes from the set, and a drop on the right
  // list adds to it.
  left_ = new MaskThumbList('L', [this](int row) { DropOnLeft(row); }, this);
  right_ = new MaskThumbList('R', [this](int row) { DropOnRight(row); }, this);
  const WindowControls& w = program_.controls.window;
  alpha_ = new QRadioButton(QString::fromStdString(w.MultiAlphaBox.caption), this);
  alpha_->setObjectName("MultiAlphaBox");
  bits32_ = new QRadioButton(QString::fromStdString(w.Multi32Box.caption), this);
  bits32_->setObjectName("Multi32Box");
  ok_ = new QPushButton(QString::fromStdString(w.MultiOKBtn.caption), this);
  ok_->setObjectName("MultiOKBtn");
  cancel_ = new QPushButton(QString::fromStdString(w.MultiCancelBtn.caption), this);
  cancel_->setObjectName("MultiCancelBtn");

  auto* lists = new QHBoxLayout;
  lists->addWidget(left_);
  lists->addWidget(right_);
  auto* controls = new QHBoxLayout;
  controls->addWidget(alpha_);
  controls->addWidget(bits32_);
  controls->addStretch(1);
  controls->addWidget(ok_);
  controls->addWidget(cancel_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(lists, 1);
  layout->addLayout(controls);

  // A double click on a left thumbnail counts as a drop of that row on the right list. The right
  // list has no double-click action.
  connect(left_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) { DropOnRight(left_->row(item)); });
  connect(alpha_, &QRadioButton::clicked, this, [this] { ChooseKind(false); });
  connect(bits32_, &QRadioButton::clicked, this, [this] { ChooseKind(true); });
  connect(ok_, &QPushButton::clicked, this, [this] { Close(true); });
  connect(cancel_, &QPushButton::clicked, this, [this] { Close(false); });
  // Fills both lists and sets the radio buttons from the state, so the panel is complete as soon
  // as it is built.
  Refresh();
}

QListWidget* MultiMaskWindow::LeftView() const { return left_; }
QListWidget* MultiMaskWindow::RightView() const { return right_; }

// Each radio button is set from its model with its signals blocked, so the update does not count
// as a user's choice.
void MultiMaskWindow::Refresh() {
  const WindowControls& w = program_.controls.window;
  const MultiMaskState& state = program_.window.multiMask;
  for (QRadioButton* button : {alpha_, bits32_}) {
    const QSignalBlocker blocker(button);
    const RadioButton& model = button == alpha_ ? w.MultiAlphaBox : w.Multi32Box;
    button->setText(QString::fromStdString(model.caption));
    button->setChecked(model.checked);
  }
  ok_->setText(QString::fromStdString(w.MultiOKBtn.caption));
  cancel_->setText(QString::fromStdString(w.MultiCancelBtn.caption));
  Fill(left_, state.left);
  Fill(right_, state.right);
}

// Does nothing, and does not call the callback, when the core refuses the index. Only the right
// list is refilled. It then scrolls to the bottom, where the appended thumbnail sits.
void MultiMaskWindow::DropOnRight(int leftIndex) {
  if (!AddToSet(program_, leftIndex)) return;
  Fill(right_, program_.window.multiMask.right);
  right_->scrollToBottom();
  Changed();
}

// When RemoveFromSet refuses, nothing is redrawn and the callback does not run.
void MultiMaskWindow::DropOnLeft(int rightIndex) {
  if (!RemoveFromSet(program_, rightIndex)) return;
  Fill(right_, program_.window.multiMask.right);
  Changed();
}

// `overlays` true picks the 32 Bit model and false the Alpha one. The model is checked before
// MultiTypeSelect runs, so the handler sees the new choice. Refresh then refills both lists from
// whatever the core left.
void MultiMaskWindow::ChooseKind(bool overlays) {
  WindowControls& w = program_.controls.window;
  RadioButton& chosen = overlays ? w.Multi32Box : w.MultiAlphaBox;
  chosen.SetChecked(true);
  MultiTypeSelect(program_, &chosen);
  Refresh();
  Changed();
}

// OK and Cancel both go to ShowMultimask. The core tells them apart by the button model it is
// passed.
void MultiMaskWindow::Close(bool ok) {
  WindowControls& w = program_.controls.window;
  ShowMultimask(program_, ok ? &w.MultiOKBtn : &w.MultiCancelBtn);
  Refresh();
  Changed();
}

void MultiMaskWindow::Changed() {
  if (changed_) changed_();
}

// Rebuilds the list from scratch with its signals blocked. Each item shows only its icon, has the
// file name as its tooltip and keeps the full path under Qt::UserRole.
void MultiMaskWindow::Fill(QListWidget* list, const std::vector<std::string>& files) {
  const QSignalBlocker blocker(list);
  list->clear();
  for (const std::string& file : files) {
    auto* item = new QListWidgetItem(Thumbnail(file), QString(), list);
    item->setToolTip(QFileInfo(QString::fromStdString(file)).fileName());
    item->setData(Qt::UserRole, QString::fromStdString(file));
  }
}

// The file as the program uses it (transparent parts white), fitted into a square thumbnail.
QIcon MultiMaskWindow::Thumbnail(const std::string& file) {
  const QString key = QString::fromStdString(file);
  // A cached path returns its icon without reading the file again.
  if (auto it = thumbnails_.find(key); it != thumbnails_.end()) return it.value();
  // The square starts white. A file that fails to load leaves a plain white thumbnail, and that
  // thumbnail is cached too.
  QPixmap pixmap(kThumbnailSize, kThumbnailSize);
  pixmap.fill(Qt::white);
  if (std::optional<Bitmap32> loaded = LoadMaskFile(file)) {
    const Bitmap32 preview = MaskPreviewOf(*loaded);
    // Scaling keeps the aspect ratio and also enlarges small pictures. A 144 × 72 mask becomes 72
    // × 36 and is drawn at x 0, y (72 − 36) / 2 = 18.
    const QImage scaled = WrapBitmap(preview).scaled(kThumbnailSize, kThumbnailSize, Qt::KeepAspectRatio,
                                                     Qt::SmoothTransformation);
    QPainter painter(&pixmap);
    painter.drawImage((kThumbnailSize - scaled.width()) / 2, (kThumbnailSize - scaled.height()) / 2, scaled);
  }
  QIcon icon(pixmap);
  thumbnails_.insert(key, icon);
  return icon;
}

}  // namespace tessarik::gui
