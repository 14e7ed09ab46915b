/*
 * Ties the core's control models to Qt objects in both directions. Widget, Action and Page create
 * the object for a named control on first use, record it in bindings_ with the caption the model
 * held at that moment, and fill it from the model at once. User input reaches UserChanged, which
 * writes the value into the model, dispatches the control's event and emits Dispatched. RefreshOne
 * writes one model back into its object with signals blocked, and skips bindings whose object Qt
 * has already destroyed.
 */
#include "ControlBinder.h"

#include "Skins.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <algorithm>
#include <exception>
#include <stdexcept>

#include "job/ControlRegistry.h"
#include "job/Program.h"

namespace tessarik::gui {

namespace {

QString FromStd(const std::string& text) { return QString::fromStdString(text); }

QColor ToQColor(Color color) { return QColor(ColorRed(color), ColorGreen(color), ColorBlue(color)); }

// The caption kept as a fallback for when the model's caption is later emptied; kinds without a
// caption (scroll bar, combo box, edit, shape) keep an empty string.
std::string DesignedCaption(const Control& control) {
  switch (control.Kind()) {
    case ControlKind::CheckBox: return static_cast<const CheckBox&>(control).caption;
    case ControlKind::RadioButton: return static_cast<const RadioButton&>(control).caption;
    case ControlKind::Label: return static_cast<const Label&>(control).caption;
    case ControlKind::Panel: return static_cast<const Panel&>(control).caption;
    case ControlKind::TabSheet: return static_cast<const TabSheet&>(control).caption;
    case ControlKind::Button: return static_cast<const Button&>(control).caption;
    case ControlKind::MenuItem: return static_cast<const MenuItem&>(control).caption;
    default: return {};
  }
}

// Hiding a widget that has no parent yet is harmless, but showing one would open it as a window of
// its own: visibility is only applied to widgets placed in a window.
void ApplyVisible(QWidget* widget, bool visible) {
  // isHidden() equal to `visible` means the widget is not yet in the wanted state, so setVisible
  // runs only on a real change.
  if (widget->parentWidget() != nullptr && widget->isHidden() == visible) widget->setVisible(visible);
}

void ApplyText(QLabel* label, const QString& text) {
  // Skips setText when the text is unchanged, so a full refresh does not update every label.
  if (label->text() != text) label->setText(text);
}

void ApplyTextColor(QWidget* widget, const QColor& color) {
  if (widget->palette().color(QPalette::WindowText) == color) return;
  QPalette palette = widget->palette();
  palette.setColor(QPalette::WindowText, color);
  widget->setPalette(palette);
}

// A panel's font colour as the skin shows it: the designed black is the skin's text colour and the
// busy green the skin's busy colour, so that both stay readable on dark skins.
QColor DisplayTextColor(Color color) {
  // Only these two exact colours are remapped; any other colour is shown as designed.
  if (color == MakeColor(0, 0, 0)) return StatusTextColor(false);
  if (color == MakeColor(0, 128, 0)) return StatusTextColor(true);
  return ToQColor(color);
}

}  // namespace

ControlBinder::ControlBinder(Program& program, QObject* parent) : QObject(parent), program_(program) {}

QString ControlBinder::DisplayCaption(const std::string& caption, const std::string& designed) {
  // For example, caption "" with designed "Mix" shows "Mix", and caption ": 36" shows "36".
  QString shown = FromStd(caption.empty() ? designed : caption).trimmed();
  // "%s: %d" with an empty word: show the value alone rather than a stray colon.
  if (shown.startsWith(QLatin1Char(':'))) shown = shown.mid(1).trimmed();
  return shown;
}

Control& ControlBinder::Find(const std::string& name) const {
  Control* control = program_.registry.Find(name);
  if (control == nullptr) throw std::logic_error("no control named " + name);
  return *control;
}

ControlBinder::Binding* ControlBinder::FindBinding(const std::string& name) {
  // An unknown name gives a null control, which matches no binding, so this returns nullptr
  // instead of throwing.
  const Control* control = program_.registry.Find(name);
  auto it = std::find_if(bindings_.begin(), bindings_.end(),
                         [control](const Binding& binding) { return binding.control == control; });
  return it == bindings_.end() ? nullptr : &*it;
}

QObject* ControlBinder::Bound(const std::string& name) const {
  const Control* control = program_.registry.Find(name);
  for (const Binding& binding : bindings_) {
    if (binding.control == control) return binding.object;
  }
  return nullptr;
}

ControlBinder::Binding& ControlBinder::Add(Control& control, QObject* object, QTabWidget* tabs) {
  object->setObjectName(FromStd(control.name));
  // The returned reference stays valid only until the next Add, because push_back may reallocate
  // bindings_.
  bindings_.push_back(Binding{&control, object, DesignedCaption(control), tabs});
  // The new object shows the model's current state before the caller places it.
  RefreshOne(bindings_.back());
  return bindings_.back();
}

QWidget* ControlBinder::Widget(const std::string& name) {
  // qobject_cast yields nullptr when the bound object has been destroyed or is not a widget.
  if (Binding* existing = FindBinding(name)) return qobject_cast<QWidget*>(existing->object);
  Control& control = Find(name);
  QWidget* widget = nullptr;
  switch (control.Kind()) {
    case ControlKind::ScrollBar: {
      auto* slider = new QSlider(Qt::Horizontal);
      slider->setFocusPolicy(Qt::StrongFocus);
      slider->setMinimumWidth(96);
      // The lambda keeps a reference to the registry's control, so that model must outlive the
      // slider.
      connect(slider, &QSlider::valueChanged, this, [this, &control](int value) { UserChanged(control, value); });
      widget = slider;
      break;
    }
    case ControlKind::CheckBox: {
      auto* box = new QCheckBox;
      // clicked, unlike toggled, is not emitted by setChecked, so only a user's click reaches the
      // model.
      connect(box, &QCheckBox::clicked, this, [this, &control](bool checked) { UserChanged(control, checked ? 1 : 0); });
      widget = box;
      break;
    }
    case ControlKind::RadioButton: {
      auto* radio = new QRadioButton;
      // The model keeps the group exclusive; a click always means "this one".
      radio->setAutoExclusive(false);
      // The value is always 1; unchecking the group's other buttons is left to the model.
      connect(radio, &QRadioButton::clicked, this, [this, &control] { UserChanged(control, 1); });
      widget = radio;
      break;
    }
    case ControlKind::ComboBox: {
      auto* combo = new QComboBox;
      combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
      combo->setMinimumContentsLength(8);
      // activated fires only on a user's choice, not on setCurrentIndex during a refresh.
      connect(combo, &QComboBox::activated, this, [this, &control](int index) { UserChanged(control, index); });
      widget = combo;
      break;
    }
    case ControlKind::Label:
    case ControlKind::Panel: {
      auto* label = new QLabel;
      label->setTextFormat(Qt::PlainText);
      widget = label;
      break;
    }
    case ControlKind::Edit: {
      auto* edit = new QLineEdit;
      // The text goes straight into the model: no event is dispatched and Dispatched is not
      // emitted.
      connect(edit, &QLineEdit::editingFinished, this, [&control, edit] {
        static_cast<Edit&>(control).text = edit->text().toStdString();
      });
      widget = edit;
      break;
    }
    case ControlKind::Shape: {
      auto* swatch = new QFrame;
      swatch->setFrameShape(QFrame::Box);
      swatch->setAutoFillBackground(true);
      swatch->setFixedSize(32, 18);
      widget = swatch;
      break;
    }
    case ControlKind::Button: {
      auto* button = new QPushButton;
      // The 0 is never stored: a button takes no value in UserChanged and only fires Click.
      connect(button, &QPushButton::clicked, this, [this, &control] { UserChanged(control, 0); });
      widget = button;
      break;
    }
    case ControlKind::MenuItem:
    case ControlKind::TabSheet:
      // Menu items and tab sheets need a QAction or a page in a QTabWidget, which this method
      // cannot provide.
      throw std::logic_error(name + " is shown by Action or Page, not as a widget");
  }
  Add(control, widget);
  return widget;
}

QAction* ControlBinder::Action(const std::string& name, QObject* parent, bool checkable) {
  if (Binding* existing = FindBinding(name)) return qobject_cast<QAction*>(existing->object);
  Control& control = Find(name);
  if (control.Kind() != ControlKind::MenuItem) throw std::logic_error(name + " is not a menu item");
  auto* action = new QAction(parent);
  action->setCheckable(checkable);
  // Menu items take no value, so UserChanged goes straight to dispatching Click.
  connect(action, &QAction::triggered, this, [this, &control] { UserChanged(control, 0); });
  Add(control, action);
  return action;
}

QWidget* ControlBinder::Page(const std::string& name, QTabWidget* tabs) {
  if (Binding* existing = FindBinding(name)) return qobject_cast<QWidget*>(existing->object);
  Control& control = Find(name);
  if (control.Kind() != ControlKind::TabSheet) throw std::logic_error(name + " is not a tab sheet");
  auto* page = new QWidget;
  // The page must already be in `tabs` before Add, because the refresh inside Add looks up its tab
  // index to set text and state.
  tabs->addTab(page, QString());
  Add(control, page, tabs);
  return page;
}

void ControlBinder::UserChanged(Control& control, int value) {
  const ControlKind kind = control.Kind();
  // For example, a scroll bar stores its value and fires Change, a check box stores 0 or 1 and
  // fires Click, and a button or menu item stores nothing and fires Click.
  const bool change = kind == ControlKind::ScrollBar || kind == ControlKind::ComboBox;
  const bool takesValue = change || kind == ControlKind::CheckBox || kind == ControlKind::RadioButton;
  // A non-empty result from SetControlValue means the model refused the value; nothing is
  // dispatched and Dispatched is not emitted.
  if (takesValue && !SetControlValue(control, value).empty()) {
    // The widget offered a value the model refuses (an index outside its list): show the model.
    Refresh();
    return;
  }
  try {
    Dispatch(program_, control.name, change ? Event::Change : Event::Click);
  } catch (const std::exception& failure) {
    // A handler that fails has already put the program back into a usable state; the user is told
    // what went wrong.
    program_.host.ShowMessage(failure.what(), MessageIcon::Error, MessageButtons::Ok);
  }
  // Emitted after a failed handler too, so the window still refreshes from the models.
  emit Dispatched(&control);
}

void ControlBinder::Refresh() {
  for (const Binding& binding : bindings_) RefreshOne(binding);
}

void ControlBinder::Refresh(ControlKind only) {
  for (const Binding& binding : bindings_) {
    // Compares each binding's kind, so one call still visits every binding.
    if (binding.control->Kind() == only) RefreshOne(binding);
  }
}

void ControlBinder::RefreshOne(const Binding& binding) {
  // When a parent has deleted the object, the QPointer is null; the binding stays in the list but
  // is skipped.
  if (binding.object.isNull()) return;
  const Control& control = *binding.control;
  // Blocks the object's signals for the rest of this method, so the setters below cannot loop back
  // into UserChanged.
  const QSignalBlocker blocker(binding.object);

  if (control.Kind() == ControlKind::MenuItem) {
    auto* action = static_cast<QAction*>(binding.object.data());
    const auto& item = static_cast<const MenuItem&>(control);
    action->setText(DisplayCaption(item.caption, binding.designedCaption));
    action->setChecked(item.checked);
    // A command is enabled only when its model allows it and a Click handler is registered.
    action->setEnabled(item.enabled && program_.registry.HandlerFor(item.name, Event::Click) != nullptr);
    action->setVisible(item.visible);
    return;
  }
  if (control.Kind() == ControlKind::TabSheet) {
    const auto& sheet = static_cast<const TabSheet&>(control);
    auto* page = static_cast<QWidget*>(binding.object.data());
    // indexOf gives -1 when the page is no longer in the tab widget; then nothing is updated.
    const int index = binding.tabs->indexOf(page);
    if (index < 0) return;
    // Tab captions keep their blanks: they are part of the designed tab width.
    binding.tabs->setTabText(index, FromStd(sheet.caption.empty() ? binding.designedCaption : sheet.caption));
    // The tab is shown only when both flags are set.
    binding.tabs->setTabVisible(index, sheet.tabVisible && sheet.visible);
    binding.tabs->setTabEnabled(index, sheet.enabled);
    return;
  }

  auto* widget = static_cast<QWidget*>(binding.object.data());
  bool visible = control.visible;
  switch (control.Kind()) {
    case ControlKind::ScrollBar: {
      const auto& bar = static_cast<const ScrollBar&>(control);
      auto* slider = static_cast<QSlider*>(widget);
      // The range is set first, so a position valid only in the new range is not clamped to the
      // old one.
      if (slider->minimum() != bar.min || slider->maximum() != bar.max) slider->setRange(bar.min, bar.max);
      slider->setValue(bar.position);
      // For example, min 0 and max 255 with no largeChange give a page step of 25; min 0 and max 5
      // give max(1, 0) = 1.
      slider->setPageStep(bar.largeChange > 0 ? bar.largeChange : std::max(1, (bar.max - bar.min) / 10));
      break;
    }
    case ControlKind::CheckBox: {
      const auto& box = static_cast<const CheckBox&>(control);
      auto* check = static_cast<QCheckBox*>(widget);
      check->setText(DisplayCaption(box.caption, binding.designedCaption));
      check->setChecked(box.checked);
      break;
    }
    case ControlKind::RadioButton: {
      const auto& model = static_cast<const RadioButton&>(control);
      auto* radio = static_cast<QRadioButton*>(widget);
      radio->setText(DisplayCaption(model.caption, binding.designedCaption));
      radio->setChecked(model.checked);
      break;
    }
    case ControlKind::ComboBox: {
      const auto& model = static_cast<const ComboBox&>(control);
      auto* combo = static_cast<QComboBox*>(widget);
      bool same = combo->count() == static_cast<int>(model.items.size());
      // The items are compared text by text, and the list is rebuilt only when it differs.
      for (int i = 0; same && i < combo->count(); ++i) same = combo->itemText(i) == FromStd(model.items[i]);
      if (!same) {
        combo->clear();
        for (const std::string& item : model.items) combo->addItem(FromStd(item));
      }
      combo->setCurrentIndex(model.itemIndex);
      break;
    }
    case ControlKind::Label: {
      const QString text = DisplayCaption(static_cast<const Label&>(control).caption, binding.designedCaption);
      ApplyText(static_cast<QLabel*>(widget), text);
      // An empty label is hidden even if its model says visible.
      visible = visible && !text.isEmpty();
      break;
    }
    case ControlKind::Panel: {
      const auto& panel = static_cast<const Panel&>(control);
      ApplyText(static_cast<QLabel*>(widget), DisplayCaption(panel.caption, binding.designedCaption));
      ApplyTextColor(widget, DisplayTextColor(panel.fontColor));
      break;
    }
    case ControlKind::Edit: {
      auto* edit = static_cast<QLineEdit*>(widget);
      const QString text = FromStd(static_cast<const Edit&>(control).text);
      if (edit->text() != text) edit->setText(text);
      break;
    }
    case ControlKind::Shape: {
      const QColor colour = ToQColor(static_cast<const Shape&>(control).brushColor);
      // The palette is replaced only on a real colour change; autoFillBackground paints the swatch
      // with the Window role.
      if (widget->palette().color(QPalette::Window) != colour) {
        QPalette palette = widget->palette();
        palette.setColor(QPalette::Window, colour);
        widget->setPalette(palette);
      }
      break;
    }
    case ControlKind::Button: {
      const auto& button = static_cast<const Button&>(control);
      static_cast<QPushButton*>(widget)->setText(DisplayCaption(button.caption, binding.designedCaption));
      break;
    }
    case ControlKind::MenuItem:
    case ControlKind::TabSheet:
      break;
  }
  // Enabled and visible apply to every widget kind the switch handled, using the visibility the
  // switch may have narrowed.
  widget->setEnabled(control.enabled);
  ApplyVisible(widget, visible);
}

}  // namespace tessarik::gui
