/*
 * Builds the print options dialog and keeps it in step with program_.printControls and
 * program_.printWindow. Each widget signal goes through UserChanged, which writes the value into
 * the control's model, dispatches the control's name to the core and then calls Sync. Sync copies
 * every caption, check, range and position back into the widgets and shows or hides the dialog as
 * the state asks. The syncing_ flag keeps the signals that Sync itself raises from returning as
 * user changes. The two painted widgets read the state directly on each paint.
 */
#include "PrintWindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>

#include "ControlBinder.h"
#include "ImageConversion.h"
#include "Skins.h"
#include "job/Program.h"
#include "ui/PrintOptions.h"

namespace tessarik::gui {

namespace {

// Only the red, green and blue channels pass between the two colour types.
QColor ToQColor(Color c) { return QColor(ColorRed(c), ColorGreen(c), ColorBlue(c)); }
Color FromQColor(const QColor& c) { return MakeColor(c.red(), c.green(), c.blue()); }

// `PageOutline`: the background with the visible outline layer over it.
class OutlineWidget : public QWidget {
 public:
  OutlineWidget(const PrintWindowState& state, QWidget* parent) : QWidget(parent), state_(state) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), ToQColor(state_.outlineBackground));
    // The portrait layer wins whenever lportVisible is set. Nothing is drawn over the background
    // unless one flag is set and the chosen layer has pixels.
    const Bitmap32& layer = state_.lportVisible ? state_.Lport : state_.Lland;
    if ((state_.lportVisible || state_.llandVisible) && !layer.Empty()) painter.drawImage(0, 0, WrapBitmap(layer));
  }

 private:
  const PrintWindowState& state_;
};

// `Preview`: white paper with the picture where the print puts it, drawn without smoothing.
class PreviewWidget : public QWidget {
 public:
  PreviewWidget(const PrintWindowState& state, QWidget* parent) : QWidget(parent), state_(state) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), ToQColor(state_.previewBackground));
    const ViewRect& at = state_.previewPicture;
    // With no picture, an empty picture or an empty rectangle, only the background shows.
    // Otherwise the picture is stretched into previewPicture whatever its aspect ratio.
    if (state_.picture == nullptr || state_.picture->Empty() || at.Empty()) return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QRect(at.left, at.top, at.width, at.height), WrapBitmap(*state_.picture));
  }

 private:
  const PrintWindowState& state_;
};

QString Caption(const std::string& caption) { return ControlBinder::DisplayCaption(caption, {}); }

}  // namespace

PrintWindow::PrintWindow(Program& program, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      program_(program) {
  setObjectName("Form2");
  setWindowTitle("Print");
  PrintWindowState& state = program_.printWindow;
  PrintControls& c = program_.printControls;
  setFixedSize(PrintWindowState::kClientWidth, PrintWindowState::kLeftPanelWidth);

  outline_ = new OutlineWidget(state, this);
  outline_->setObjectName("PageOutline");
  outline_->setGeometry(5, 5, PrintWindowState::kOutlineSide, PrintWindowState::kOutlineSide);
  preview_ = new PreviewWidget(state, this);
  preview_->setObjectName("Preview");
  // The preview sits above the outline. It has no geometry until Sync places it at state.preview.
  preview_->raise();

  // The right-hand column starts after the outline and its 5-pixel margin on each side, plus 2
  // pixels. It ends 6 pixels short of the window's edge.
  const int right = 2 * 5 + PrintWindowState::kOutlineSide + 2;  // beside the left panel
  const int boxWidth = PrintWindowState::kClientWidth - right - 6;
  orientationBox_ = new QGroupBox(this);
  orientationBox_->setObjectName("OrientationBox");
  orientationBox_->setGeometry(right, 4, boxWidth, 70);
  orient1_ = new QRadioButton(orientationBox_);
  orient1_->setObjectName("Orient1");
  orient1_->setGeometry(12, 22, boxWidth - 20, 20);
  orient2_ = new QRadioButton(orientationBox_);
  orient2_->setObjectName("Orient2");
  orient2_->setGeometry(12, 44, boxWidth - 20, 20);

  positionBox_ = new QGroupBox(this);
  positionBox_->setObjectName("PositionBox");
  positionBox_->setGeometry(right, 80, boxWidth, 122);
  centerBox_ = new QCheckBox(positionBox_);
  centerBox_->setObjectName("CenterBox");
  centerBox_->setGeometry(12, 22, boxWidth - 20, 20);
  fillBox_ = new QCheckBox(positionBox_);
  fillBox_->setObjectName("FillBox");
  fillBox_->setGeometry(12, 44, boxWidth - 20, 20);
  label2_ = new QLabel(positionBox_);
  label2_->setObjectName("Label2");
  label2_->setGeometry(12, 70, 80, 18);
  label3_ = new QLabel(positionBox_);
  label3_->setObjectName("Label3");
  label3_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  label3_->setGeometry(boxWidth - 62, 70, 50, 18);
  scaleBar_ = new QScrollBar(Qt::Horizontal, positionBox_);
  scaleBar_->setObjectName("ScaleBar");
  scaleBar_->setGeometry(12, 92, boxWidth - 24, 18);

  label4_ = new QLabel(this);
  label4_->setObjectName("Label4");
  label4_->setGeometry(right + 2, 212, 100, 24);
  divsUD_ = new QSpinBox(this);
  divsUD_->setObjectName("DivsUD");
  divsUD_->setGeometry(right + 104, 212, 44, 24);
  divsUD_->setToolTip("Pages per side");
  label5_ = new QLabel(this);
  label5_->setObjectName("Label5");
  label5_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  label5_->setGeometry(right + 150, 212, boxWidth - 150, 24);

  okBtn_ = new QPushButton(this);
  okBtn_->setObjectName("OKBtn");
  // The two buttons share the box width with an 8-pixel gap. Each is (boxWidth − 8) / 2 wide, and
  // the second starts at right + (boxWidth + 8) / 2.
  okBtn_->setGeometry(right, 248, (boxWidth - 8) / 2, 28);
  okBtn_->setDefault(true);
  cancelBtn_ = new QPushButton(this);
  cancelBtn_->setObjectName("CancelBtn");
  cancelBtn_->setGeometry(right + (boxWidth + 8) / 2, 248, (boxWidth - 8) / 2, 28);

  // toggled fires for the button turned off as well, so only the one turned on reports, with value
  // 1.
  connect(orient1_, &QRadioButton::toggled, this, [this, &c](bool on) { if (on) UserChanged(c.Orient1, 1); });
  connect(orient2_, &QRadioButton::toggled, this, [this, &c](bool on) { if (on) UserChanged(c.Orient2, 1); });
  connect(centerBox_, &QCheckBox::toggled, this, [this, &c](bool on) { UserChanged(c.CenterBox, on ? 1 : 0); });
  connect(fillBox_, &QCheckBox::toggled, this, [this, &c](bool on) { UserChanged(c.FillBox, on ? 1 : 0); });
  connect(scaleBar_, &QScrollBar::valueChanged, this, [this, &c](int value) { UserChanged(c.ScaleBar, value); });
  connect(divsUD_, &QSpinBox::valueChanged, this, [this, &c](int value) { UserChanged(c.DivsUD, value); });
  // Buttons pass 0; UserChanged writes no value for a button.
  connect(okBtn_, &QPushButton::clicked, this, [this, &c] { UserChanged(c.OKBtn, 0); });
  connect(cancelBtn_, &QPushButton::clicked, this, [this, &c] { UserChanged(c.CancelBtn, 0); });

  TakeSkinColours();
  // The dialog starts hidden and is shown only when Sync finds state.visible set.
  hide();
}

// Copies the skin's colours into the state. UserChanged calls this before each dispatch, so the
// core works with the current skin.
void PrintWindow::TakeSkinColours() {
  PrintWindowState& state = program_.printWindow;
  state.outlineBackground = FromQColor(ButtonFaceColor());
  state.tickColor = FromQColor(palette().color(QPalette::HighlightedText));
}

// Returns at once while Sync is setting the widgets. Buttons are dispatched without a stored
// value. A scroll bar is dispatched as Change, and every other kind as Click.
void PrintWindow::UserChanged(Control& control, int value) {
  if (syncing_) return;
  const ControlKind kind = control.Kind();
  if (kind != ControlKind::Button) SetControlValue(control, value);
  TakeSkinColours();
  DispatchPrintWindow(program_, control.name,
                      kind == ControlKind::ScrollBar ? Event::Change : Event::Click);
  Sync();
  if (changed_) changed_();
}

void PrintWindow::Sync() {
  const PrintWindowState& state = program_.printWindow;
  const PrintControls& c = program_.printControls;
  // setChecked and setValue below emit toggled and valueChanged; with the flag set, UserChanged
  // drops them.
  syncing_ = true;
  orientationBox_->setTitle(QString::fromStdString(c.OrientationBox.caption));
  positionBox_->setTitle(QString::fromStdString(c.PositionBox.caption));
  orient1_->setText(Caption(c.Orient1.caption));
  orient1_->setChecked(c.Orient1.checked);
  orient2_->setText(Caption(c.Orient2.caption));
  orient2_->setChecked(c.Orient2.checked);
  centerBox_->setText(Caption(c.CenterBox.caption));
  centerBox_->setChecked(c.CenterBox.checked);
  fillBox_->setText(Caption(c.FillBox.caption));
  fillBox_->setChecked(c.FillBox.checked);
  label2_->setText(Caption(c.Label2.caption));
  label2_->setEnabled(c.Label2.enabled);
  label3_->setText(QString::fromStdString(c.Label3.caption));
  // The range is set before the value, so a new position outside the old range is not clamped to
  // it.
  scaleBar_->setRange(c.ScaleBar.min, c.ScaleBar.max);
  scaleBar_->setValue(c.ScaleBar.position);
  scaleBar_->setEnabled(c.ScaleBar.enabled);
  label4_->setText(Caption(c.Label4.caption));
  label5_->setText(QString::fromStdString(c.Label5.caption));
  divsUD_->setRange(c.DivsUD.min, c.DivsUD.max);
  divsUD_->setValue(c.DivsUD.position);
  okBtn_->setText(Caption(c.OKBtn.caption));
  cancelBtn_->setText(Caption(c.CancelBtn.caption));
  syncing_ = false;

  const ViewRect& p = state.preview;
  preview_->setGeometry(p.left, p.top, p.width, p.height);
  outline_->update();
  preview_->update();
  // The stay-on-top flag is set only while the dialog is hidden, since changing a shown widget's
  // window flags hides it.
  if (state.visible && !isVisible()) {
    setWindowFlag(Qt::WindowStaysOnTopHint, state.alwaysOnTop);
    show();
    raise();
  } else if (!state.visible && isVisible()) {
    hide();
  }
}

void PrintWindow::closeEvent(QCloseEvent* event) {
  // The window has no close icon; a close from the window manager is Cancel.
  if (program_.printWindow.visible) UserChanged(program_.printControls.CancelBtn, 0);
  event->accept();
}

// QDialog::reject is not called, so Qt does not hide the dialog itself. Sync hides it once the
// core clears visible.
void PrintWindow::reject() {
  // Escape is Cancel.
  if (program_.printWindow.visible) UserChanged(program_.printControls.CancelBtn, 0);
}

}  // namespace tessarik::gui
