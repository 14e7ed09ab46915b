// The content of the multi-mask window (the panel "MultiPanel"): the Masks folder's files of one
// kind on the left ("LeftView"), the mask set being edited on the right ("RightView"), both as
// 72 × 72 thumbnails without captions, the " Alpha" / " 32 Bit" choice and OK / Cancel.
//
// Dragging a left thumbnail onto the right list, or double-clicking it, appends it to the set;
// dragging a right thumbnail onto the left list removes it from the set unless it is the only
// one. A drag from one list is accepted only by the other. Every change goes through the core's
// functions (MultiMask.h) over window.multiMask; the widget keeps nothing but thumbnails, and
// calls the change callback after each change so that the window can refresh the rest.
#pragma once

#include <QHash>
#include <QIcon>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

class QListWidget;
class QPushButton;
class QRadioButton;

namespace tessarik {
struct Program;
}

namespace tessarik::gui {

class MaskThumbList;

class MultiMaskWindow : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kThumbnailSize = 72;

  MultiMaskWindow(Program& program, QWidget* parent);

  // Both lists, the kind and the captions from the program's state.
  void Refresh();
  // Called after every change this widget makes.
  void SetChangeCallback(std::function<void()> callback) { changed_ = std::move(callback); }

  QListWidget* LeftView() const;
  QListWidget* RightView() const;

 public slots:
  // A drop of left file `leftIndex` on the right list (also a double click on the left list).
  void DropOnRight(int leftIndex);
  // A drop of right file `rightIndex` on the left list.
  void DropOnLeft(int rightIndex);

 private:
  void ChooseKind(bool overlays);
  void Close(bool ok);
  void Changed();
  void Fill(QListWidget* list, const std::vector<std::string>& files);
  QIcon Thumbnail(const std::string& file);

  Program& program_;
  MaskThumbList* left_;
  MaskThumbList* right_;
  QRadioButton* alpha_;
  QRadioButton* bits32_;
  QPushButton* ok_;
  QPushButton* cancel_;
  QHash<QString, QIcon> thumbnails_;
  std::function<void()> changed_;
};

}  // namespace tessarik::gui
