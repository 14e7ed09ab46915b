/*
 * Draws the about box of the Qt window from the program's AboutBoxState. Refresh copies the
 * caption, size, version text and visibility from that state into the dialog, and can be called
 * any number of times. AboutArtwork paints the picture, and it is painted again only when the
 * state's client size changes. A click on the picture or a reject (Escape or a close request)
 * first tells the program through AboutFormClose, then hides the dialog and emits Hidden.
 */
#include "AboutBox.h"

#include <QEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

#include "job/Program.h"
#include "ui/About.h"

namespace tessarik::gui {

// Tiles step by 10 pixels; the last column and row may run past the edge and are clipped, so the
// whole pixmap is painted.
QPixmap AboutArtwork(int width, int height) {
  QPixmap pixmap(width, height);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  // Tiles of 10 pixels, their hue running from teal to amber across the strip, each one a little
  // lighter or darker after a fixed pattern, like pictures of a library.
  constexpr int kTile = 10;
  for (int y = 0; y < height; y += kTile) {
    for (int x = 0; x < width; x += kTile) {
      // across runs from 0 at the left towards 1 at the right; max(1, ...) keeps a width of 1 from
      // dividing by zero. Hue then falls from 185 at x = 0 to 35 at the far right.
      const double across = static_cast<double>(x) / std::max(1, width - 1);
      const int hue = static_cast<int>(185 - 150 * across + 360) % 360;
      // mix is 0..96, so value stays in 150..219 and saturation in 120..209.
      const unsigned mix = static_cast<unsigned>(x * 7919 + y * 104729) % 97;
      const int value = 150 + static_cast<int>(mix % 70);
      const int saturation = 120 + static_cast<int>(mix % 90);
      painter.fillRect(x, y, kTile, kTile, QColor::fromHsv(hue, saturation, value));
      // A faint white outline separates neighbouring tiles.
      painter.setPen(QColor(255, 255, 255, 60));
      painter.drawRect(x, y, kTile - 1, kTile - 1);
    }
  }
  // A dark band under the name and the version keeps them readable on any tile.
  QLinearGradient band(0, 0, width, 0);
  band.setColorAt(0, QColor(20, 28, 40, 210));
  band.setColorAt(1, QColor(20, 28, 40, 130));
  // The band runs from a sixth of the way down to the bottom; for height 80 it covers y 13..79,
  // and the font is 30 pixels.
  painter.fillRect(QRect(0, height / 6, width, height - height / 6), band);
  QFont font("Sans Serif");
  font.setPixelSize(std::max(10, height * 3 / 8));
  font.setBold(true);
  painter.setFont(font);
  const QRect name(12, height / 6, width - 24, height / 2);
  // A dark copy one pixel down and right is drawn first as a shadow under the light text.
  painter.setPen(QColor(0, 0, 0, 160));
  painter.drawText(name.translated(1, 1), Qt::AlignLeft | Qt::AlignVCenter, "Tessarik Pro");
  painter.setPen(QColor(250, 246, 236));
  painter.drawText(name, Qt::AlignLeft | Qt::AlignVCenter, "Tessarik Pro");
  return pixmap;
}

AboutBox::AboutBox(Program& program, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      program_(program) {
  setObjectName("Form3");
  // Zero margins let the picture fill the whole dialog.
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  picture_ = new QLabel;
  picture_->setObjectName("Image1");
  picture_->setCursor(Qt::PointingHandCursor);
  // Mouse releases on the picture reach eventFilter through this filter.
  picture_->installEventFilter(this);
  layout->addWidget(picture_);
  // The version sits on the picture, at its lower right.
  version_ = new QLabel(picture_);
  version_->setObjectName("VersionLabel");  // the form's Label1; the main window has a Label1 of its own
  version_->setStyleSheet("color: rgb(250, 246, 236); background: transparent;");
  QFont small = version_->font();
  small.setPixelSize(11);
  version_->setFont(small);
  // Applies the current state: title, size, artwork, version and visibility.
  Refresh();
}

void AboutBox::Refresh() {
  const AboutBoxState& about = program_.window.about;
  setWindowTitle(QString::fromStdString(about.caption));
  // Comparing sizes avoids repainting on every Refresh. On the first call the empty pixmap differs
  // from any nonzero client size.
  if (picture_->pixmap().size() != QSize(about.clientWidth, about.clientHeight)) {
    picture_->setPixmap(AboutArtwork(about.clientWidth, about.clientHeight));
    picture_->setFixedSize(about.clientWidth, about.clientHeight);
    setFixedSize(about.clientWidth, about.clientHeight);
  }
  version_->setText(QString::fromStdString(about.versionLabel));
  // adjustSize comes first, so the width and height fit the new text before the label is placed 6
  // pixels from the right and 3 from the bottom.
  version_->adjustSize();
  version_->move(about.clientWidth - version_->width() - 6, about.clientHeight - version_->height() - 3);
  if (about.visible && !isVisible()) {
    // Centring happens only on the change from hidden to shown, so later Refresh calls leave a
    // shown box where it is.
    if (parentWidget() != nullptr) move(parentWidget()->geometry().center() - rect().center());
    show();
  } else if (!about.visible && isVisible()) {
    hide();
  }
}

bool AboutBox::eventFilter(QObject* watched, QEvent* event) {
  if (watched == picture_ && event->type() == QEvent::MouseButtonRelease) {
    AboutFormClose(program_);
    hide();
    emit Hidden();
    // Returning true consumes the release, so no other handler sees it.
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void AboutBox::reject() {
  // The program's state is closed before QDialog::reject hides the dialog, and Hidden comes last.
  AboutFormClose(program_);
  QDialog::reject();
  emit Hidden();
}

}  // namespace tessarik::gui
