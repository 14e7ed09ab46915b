/*
 * Lays out the macro panel at a fixed size and places the binder's widgets by absolute geometry,
 * not by layouts. The nested Preview widget paints the program's macro view state, the source
 * picture with the grid image over it. Refresh moves the preview, the bars and the marks to the
 * rectangles the core computed in window.macro, and sets the marks and the density box. The
 * density spin box writes into the MacroDPI model and dispatches a change. Every dispatch the
 * binder reports also calls Refresh, so the places follow the bars.
 */
#include "MacroWindow.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include "ControlBinder.h"
#include "ImageConversion.h"
#include "job/ControlRegistry.h"
#include "job/Program.h"

namespace tessarik::gui {

namespace {

// Converts a core rectangle (left, top, width, height) to a QRect with the same four values.
QRect ToQRect(const ViewRect& r) { return QRect(r.left, r.top, r.width, r.height); }

constexpr int kLeftColumn = 12;
constexpr int kFiguresTop = 322;  // below the preview and its bars, whatever the source's shape
// The bottom controls are placed from this height: the low-resolution switch at 426 and the
// buttons at 458.
constexpr int kPanelHeight = 500;

}  // namespace

// `MacroImg`: the source's preview with the part grid laid over it at the grid's opacity.
class MacroWindow::Preview : public QWidget {
 public:
  // Holds a reference to the program's macro view state, which must outlive the widget.
  Preview(const MacroViewState& view, QWidget* parent) : QWidget(parent), view_(view) { setObjectName("MacroImg"); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    // The preview and the grid are each drawn scaled to the whole widget.
    if (!view_.preview.Empty()) painter.drawImage(rect(), WrapBitmap(view_.preview));
    if (!view_.grid.Empty()) {
      // The opacity runs from 0 to 255 and maps to 0 to 1, e.g. 128 gives about 0.5.
      painter.setOpacity(view_.gridOpacity / 255.0);
      painter.drawImage(rect(), WrapBitmap(view_.grid));
    }
  }

 private:
  const MacroViewState& view_;
};

MacroWindow::MacroWindow(Program& program, ControlBinder& binder, QWidget* parent)
    : QWidget(parent), program_(program), binder_(binder) {
  setObjectName("MacroPanelWidget");
  const int width = program.window.panelWidths[1];
  setFixedSize(width, kPanelHeight);

  preview_ = new Preview(program.window.macro, this);
  // The binder's widgets are moved into this panel; their geometry is set later by Refresh.
  binder.Widget("MacroSizeLbl")->setParent(this);
  binder.Widget("MacroSizeBar")->setParent(this);
  auto* vert = static_cast<QSlider*>(binder.Widget("MacroVert"));
  vert->setParent(this);
  vert->setOrientation(Qt::Vertical);
  vert->setInvertedAppearance(true);  // the smallest position at the top: up gives more parts
  // Zero minimum widths let the widgets shrink to the narrow rectangles the core gives them.
  vert->setMinimumWidth(0);
  binder.Widget("MacroHorz")->setParent(this);
  binder.Widget("MacroHorz")->setMinimumWidth(0);
  binder.Widget("MacroSizeBar")->setMinimumWidth(0);
  horMark_ = new QLabel(this);
  horMark_->setObjectName("HorMark");  // HorLbl's mark, drawn by the core
  verMark_ = new QLabel(this);
  verMark_->setObjectName("VerMark");

  // The print density beside the preview.
  auto* density = new QWidget(this);
  auto* densityLayout = new QVBoxLayout(density);
  densityLayout->setContentsMargins(0, 0, 0, 0);
  QWidget* densityLabel = binder.Widget("Label22");
  densityLayout->addWidget(densityLabel);
  dpi_ = new QSpinBox(density);
  dpi_->setObjectName("MacroDPISpin");  // MacroDPI is a spin edit
  dpi_->setSuffix(" dpi");
  dpi_->setSingleStep(1);
  densityLayout->addWidget(dpi_);
  densityLayout->addStretch(1);
  density->setGeometry(kLeftColumn, 28, 110, 64);
  // The model is set, the change is dispatched, and then the binder's controls and this panel are
  // refreshed.
  connect(dpi_, &QSpinBox::valueChanged, this, [this](int value) {
    ScrollBar& model = program_.controls.macro.MacroDPI;
    // A value equal to the model's position is not dispatched again.
    if (model.position == value) return;
    model.SetPosition(value);
    Dispatch(program_, model.name, Event::Change);
    binder_.Refresh();
    Refresh();
  });

  // The figures below the preview: what each number is, and the number.
  auto* figures = new QWidget(this);
  auto* grid = new QGridLayout(figures);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(12);
  grid->setVerticalSpacing(3);
  const char* rows[][2] = {{"Label16", "MacroSubLbl"},
                           {"Label18", "TilesSubLbl"},
                           {"Label19", "MacroTotLbl"},
                           {"Label21", "MacroPixLlbl"},
                           {nullptr, "MacroJPGlbl"}};
  int row = 0;
  for (const auto& names : rows) {
    if (names[0] != nullptr) {
      auto* label = static_cast<QLabel*>(binder.Widget(names[0]));
      QFont font = label->font();
      font.setBold(true);
      label->setFont(font);
      grid->addWidget(label, row, 0);
    }
    grid->addWidget(binder.Widget(names[1]), row, 1);
    ++row;
  }
  grid->setColumnStretch(1, 1);
  // Five rows at 21 pixels each make the block 105 pixels high.
  figures->setGeometry(kLeftColumn, kFiguresTop, width - 2 * kLeftColumn, 5 * 21);

  // The switch and the buttons along the bottom.
  QWidget* lowRes = binder.Widget("CBLoRes");
  lowRes->setParent(this);
  lowRes->setGeometry(kLeftColumn, kPanelHeight - 74, width - 2 * kLeftColumn, 24);
  QWidget* run = binder.Widget("MacroRunBtn");
  QWidget* back = binder.Widget("MacroCancelBtn");
  run->setParent(this);
  back->setParent(this);
  // Two 96-pixel buttons with 8 pixels between them and a right margin of 24; at a width of 400,
  // Run spans 176 to 272 and Return spans 280 to 376.
  run->setGeometry(width - 24 - 2 * 96 - 8, kPanelHeight - 42, 96, 30);
  back->setGeometry(width - 24 - 96, kPanelHeight - 42, 96, 30);

  // A change of the bars (through the binder) redraws the preview and the marks.
  connect(&binder, &ControlBinder::Dispatched, this, [this](Control*) { Refresh(); });
  Refresh();
}

void MacroWindow::Refresh() {
  const MacroViewState& view = program_.window.macro;
  const MacroControls& m = program_.controls.macro;
  // While the core has no image rectangle, the widgets keep their previous places.
  if (!view.image.Empty()) {
    preview_->setGeometry(ToQRect(view.image));
    binder_.Widget("MacroSizeBar")->setGeometry(ToQRect(view.sizeBar));
    binder_.Widget("MacroSizeLbl")->setGeometry(ToQRect(view.sizeLabel));
    binder_.Widget("MacroVert")->setGeometry(ToQRect(view.vertBar));
    binder_.Widget("MacroHorz")->setGeometry(ToQRect(view.horzBar));
    horMark_->setGeometry(ToQRect(view.horLabel));
    verMark_->setGeometry(ToQRect(view.verLabel));
  }
  auto showMark = [](QLabel* label, const Bitmap32& mark, bool complete) {
    // An empty mark clears the pixmap; otherwise copy() gives the QImage its own pixel data before
    // it becomes a pixmap.
    label->setPixmap(mark.Empty() ? QPixmap() : QPixmap::fromImage(WrapBitmap(mark).copy()));
    label->setToolTip(complete ? QStringLiteral("Every cell is in a part") : QStringLiteral("Some cells are in no part"));
  };
  showMark(horMark_, view.horMark, view.acrossComplete);
  showMark(verMark_, view.verMark, view.downComplete);
  {
    // Blocking the spin box's signals keeps the update from running the valueChanged handler,
    // which would dispatch a change.
    const QSignalBlocker blocker(dpi_);
    dpi_->setRange(m.MacroDPI.min, m.MacroDPI.max);
    dpi_->setValue(m.MacroDPI.position);
  }
  // Repaints the preview with the current picture, grid and opacity.
  preview_->update();
}

}  // namespace tessarik::gui
