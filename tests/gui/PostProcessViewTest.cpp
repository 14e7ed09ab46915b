// The post-process view: its three layers mixed at their opacities at the fitted rectangle, the
// button colour around them, and the client size it reports.

#include <QSignalSpy>
#include <QtTest>
#include <cmath>

#include "PostProcessView.h"

using namespace tessarik;
using namespace tessarik::gui;

namespace {

// Builds flat single-colour bitmaps and checks what a post-process view paints against colours
// computed here. Inside the fitted rectangle, the blend layer must be mixed over the
// colorize-over-base mix, each at its 0–255 opacity. Everywhere else the widget must show the
// palette's button colour. Mix does the expected arithmetic, Near allows a small per-channel slack
// for rounding, and Describe formats pixels for failure messages. A second test resizes a shown
// view and expects exactly one Resized signal per real size change, with the new client size
// written into the state it was given.
Bitmap32 Plain(int width, int height, QColor c) {
  // Pixel32 takes its channels in blue, green, red, alpha order, so QColor's components are
  // reordered here, always fully opaque.
  return Bitmap32(width, height,
                  Pixel32{static_cast<uint8_t>(c.blue()), static_cast<uint8_t>(c.green()), static_cast<uint8_t>(c.red()), 255});
}

// over × opacity + under × (1 − opacity), per channel.
QColor Mix(QColor over, QColor under, int opacity) {
  // Rounds to the nearest integer. For example, over 20, under 200, opacity 128 gives (2560 +
  // 25400) / 255 = 109.65, which becomes 110.
  auto mix = [opacity](int o, int u) { return static_cast<int>(std::lround((o * opacity + u * (255 - opacity)) / 255.0)); };
  return QColor(mix(over.red(), under.red()), mix(over.green(), under.green()), mix(over.blue(), under.blue()));
}

bool Near(QRgb a, QColor b, int tolerance) {
  return std::abs(qRed(a) - b.red()) <= tolerance && std::abs(qGreen(a) - b.green()) <= tolerance &&
         std::abs(qBlue(a) - b.blue()) <= tolerance;
}

QString Describe(QRgb c) { return QStringLiteral("rgb(%1, %2, %3)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c)); }

}  // namespace

class PostProcessViewTest : public QObject {
  Q_OBJECT

 private slots:
  void layersMixAtTheirOpacities_data() {
    QTest::addColumn<int>("colorizeOpacity");
    QTest::addColumn<int>("blendOpacity");
    QTest::newRow("base only") << 0 << 0;
    QTest::newRow("colorize full") << 255 << 0;
    QTest::newRow("blend full hides all") << 128 << 255;
    QTest::newRow("colorize half") << 128 << 0;
    QTest::newRow("both partly") << 102 << 51;  // ColzBar2 8, BlendBar2 4
  }

  void layersMixAtTheirOpacities() {
    QFETCH(int, colorizeOpacity);
    QFETCH(int, blendOpacity);
    const QColor base(200, 40, 10), colorize(20, 220, 60), blend(90, 90, 250);
    PostProcessViewState state;
    state.fitted = ViewRect{30, 20, 60, 40};
    state.base = Plain(60, 40, base);
    state.colorize = Plain(60, 40, colorize);
    state.blend = Plain(60, 40, blend);
    state.colorizeOpacity = colorizeOpacity;
    state.blendOpacity = blendOpacity;
    PostProcessView view(state);
    view.resize(120, 80);
    const QImage shot = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(view.objectName(), QStringLiteral("PostImgView"));

    // Order matters: colorize is mixed over base first, then blend over that result. With blend
    // opacity 255 the result is the blend colour whatever colorize does.
    const QColor expected = Mix(blend, Mix(colorize, base, colorizeOpacity), blendOpacity);
    // The fitted rectangle at 30,20 of size 60x40 covers x 30..89 and y 20..59, so these points
    // are its top-left pixel, its middle and its bottom-right pixel.
    for (const QPoint p : {QPoint(30, 20), QPoint(60, 40), QPoint(89, 59)}) {
      QVERIFY2(Near(shot.pixel(p), expected, 2),
               qPrintable(QStringLiteral("at (%1, %2): %3, expected %4")
                              .arg(p.x()).arg(p.y()).arg(Describe(shot.pixel(p)), Describe(expected.rgb()))));
    }
    // Around the fitted rectangle: the palette's button colour.
    const QColor button = view.palette().color(QPalette::Button);
    for (const QPoint p : {QPoint(29, 20), QPoint(90, 59), QPoint(60, 19), QPoint(60, 60), QPoint(0, 0)}) {
      QVERIFY2(Near(shot.pixel(p), button, 0), qPrintable(QStringLiteral("at (%1, %2): %3").arg(p.x()).arg(p.y()).arg(Describe(shot.pixel(p)))));
    }
  }

  void resizingReportsTheClientSize() {
    PostProcessViewState state;
    PostProcessView view(state);
    view.resize(200, 100);
    view.show();  // a hidden widget gets its resize events only when shown
    QSignalSpy resized(&view, &PostProcessView::Resized);
    view.resize(333, 222);
    QCOMPARE(resized.count(), 1);
    // The test expects the view to write the client size back into the `state` object it was
    // constructed with.
    QCOMPARE(state.clientWidth, 333);
    QCOMPARE(state.clientHeight, 222);
    // Resizing to the size the widget already has must not emit again.
    view.resize(333, 222);
    QCOMPARE(resized.count(), 1);
  }
};

QTEST_MAIN(PostProcessViewTest)
#include "PostProcessViewTest.moc"
