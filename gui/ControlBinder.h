// The binding between the core's control models and their widgets.
//
// Every control model gets one widget (a menu switch one action) whose objectName is the control's
// name; the widgets hold no state of their own. A user's change goes the same way for every
// control:
//
//   widget signal -> SetControlValue(model, value) -> Dispatch(program, name, event)
//                 -> Dispatched(control) -> the window refreshes every widget from its model
//
// Scroll bars and combo boxes fire Change; check boxes, radio buttons, buttons and menu items fire
// Click. A menu switch's model is not set beforehand: its Click handler toggles it itself. Refresh
// writes range, position, check state, items, index, caption, colour, enabled and visible back
// into the widgets with their signals blocked, so a refresh never fires an event.
//
// Captions: a caption the model leaves empty shows the caption the control was created with;
// a caption whose leading word is missing (": 36", because the text table has no entry yet) is shown
// without the dangling separator; an empty label is hidden so that it leaves no hole.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <string>
#include <vector>

#include "forms/Controls.h"

class QAction;
class QTabWidget;
class QWidget;

namespace tessarik {
struct Program;
}

namespace tessarik::gui {

class ControlBinder : public QObject {
  Q_OBJECT

 public:
  explicit ControlBinder(Program& program, QObject* parent = nullptr);

  // The widget of the named control, created on the first call (a QSlider for a scroll bar, a
  // QCheckBox, QRadioButton, QComboBox, QLabel for labels and panels, QPushButton, QLineEdit, a
  // colour swatch for a shape). Not for menu items and tab sheets. Throws std::logic_error for an
  // unknown name, so a misspelt layout fails at once.
  QWidget* Widget(const std::string& name);
  // The action of the named menu item, created on the first call: a checkable one for a switch.
  // A command whose item has no handler yet is shown disabled.
  QAction* Action(const std::string& name, QObject* parent, bool checkable = true);
  // The page of the named tab sheet, added to `tabs` on the first call.
  QWidget* Page(const std::string& name, QTabWidget* tabs);

  // The widget, action or page bound to the named control; nullptr when none was created.
  QObject* Bound(const std::string& name) const;

  // Every bound widget from its model; with `only` given, the controls of that kind alone.
  void Refresh();
  void Refresh(ControlKind only);

  // The text a caption is shown with (see above).
  static QString DisplayCaption(const std::string& caption, const std::string& designed);

 signals:
  // A user's change was written into `control` and its handler (if any) has run.
  void Dispatched(tessarik::Control* control);

 private:
  struct Binding {
    Control* control;
    QPointer<QObject> object;
    std::string designedCaption;
    QTabWidget* tabs = nullptr;  // tab sheets: the tab widget holding the page
  };

  Control& Find(const std::string& name) const;
  Binding* FindBinding(const std::string& name);
  Binding& Add(Control& control, QObject* object, QTabWidget* tabs = nullptr);
  void UserChanged(Control& control, int value);
  void RefreshOne(const Binding& binding);

  Program& program_;
  std::vector<Binding> bindings_;
};

}  // namespace tessarik::gui
