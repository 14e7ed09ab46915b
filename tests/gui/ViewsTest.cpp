// The three picture views of the main window: the result viewer's geometry, scrolling, panning
// and drawing; the crop view's rubber band and layers; the source thumbnail's fitted preview and
// its layers.

#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>
#include <cstdlib>

#include "CropView.h"
#include "ImageConversion.h"
#include "ResultViewer.h"
#include "SourceThumbnail.h"

using namespace tessarik;
using namespace tessarik::gui;

namespace {

// A picture whose pixel (x, y) can be recognised: red = x, green = y (mod 256), blue = 77.
Bitmap32 Coordinates(int width, int height) {
  Bitmap32 bitmap(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      bitmap.At(x, y) = Pixel32{77, static_cast<uint8_t>(y), static_cast<uint8_t>(x), 255};
    }
  }
  return bitmap;
}

Bitmap32 Plain(int width, int height, Color color, uint8_t alpha = 255) {
  Pixel32 p = ColorToPixel(color);
  p.a = alpha;
  return Bitmap32(width, height, p);
}

void SendMouse(QWidget* target, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons) {
  QMouseEvent event(type, QPointF(pos), QPointF(target->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
  QApplication::sendEvent(target, &event);
}

// Press at `from`, move in steps to `to` holding the left button, release there.
void Drag(QWidget* target, QPoint from, QPoint to) {
  SendMouse(target, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
  for (int i = 1; i <= 4; ++i) {
    SendMouse(target, QEvent::MouseMove, from + (to - from) * i / 4, Qt::NoButton, Qt::LeftButton);
  }
  SendMouse(target, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

QImage Grab(QWidget* widget, const char* name) {
  const QImage image = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
  image.save(QStringLiteral("/tmp/views-%1.png").arg(name));
  return image;
}

bool Near(QRgb a, QRgb b, int tolerance) {
  return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
         std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

QString Describe(QRgb c) { return QStringLiteral("rgb(%1, %2, %3)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c)); }

}  // namespace

class ViewsTest : public QObject {
  Q_OBJECT

 private slots:
  // ---- result viewer ----

  // Per axis: a picture larger than the viewport is scrolled (offset = -scroll position, the bar
  // reaches the picture's far edge), a smaller one is centred with no bar.
  void resultGeometry_data() {
    QTest::addColumn<int>("pictureWidth");
    QTest::addColumn<int>("pictureHeight");
    QTest::addColumn<double>("scale");
    QTest::addColumn<bool>("scrollX");
    QTest::addColumn<bool>("scrollY");
    QTest::newRow("2x, larger both ways") << 400 << 300 << 2.0 << true << true;
    QTest::newRow("small scale, centred") << 400 << 300 << 0.25 << false << false;
    QTest::newRow("just under half, centred") << 400 << 300 << 0.45 << false << false;
    QTest::newRow("wide strip, scrolled across only") << 1000 << 60 << 1.0 << true << false;
    QTest::newRow("tall strip, scrolled down only") << 60 << 1000 << 1.0 << false << true;
    // Fits the client but not beside a bar: needs no bar at all.
    QTest::newRow("fits the client exactly") << 0 << 0 << 1.0 << false << false;  // sized below
  }
  void resultGeometry() {
    QFETCH(int, pictureWidth);
    QFETCH(int, pictureHeight);
    QFETCH(double, scale);
    QFETCH(bool, scrollX);
    QFETCH(bool, scrollY);
    Bitmap32 picture;
    ResultViewState state;
    ResultViewer viewer(picture, state);
    viewer.resize(300, 200);
    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    const int frame = viewer.frameWidth();
    if (pictureWidth == 0) {
      pictureWidth = 300 - 2 * frame;
      pictureHeight = 200 - 2 * frame;
    }
    picture = Coordinates(pictureWidth, pictureHeight);
    viewer.PictureChanged();
    QSignalSpy resized(&viewer, &ResultViewer::Resized);
    viewer.SetScale(scale);
    QCOMPARE(state.scale, scale);

    QCOMPARE(state.clientWidth, 300 - 2 * frame);
    QCOMPARE(state.clientHeight, 200 - 2 * frame);
    QCOMPARE(state.viewportWidth, viewer.viewport()->width());
    QCOMPARE(state.viewportHeight, viewer.viewport()->height());
    QCOMPARE(state.viewportWidth < state.clientWidth, scrollY);  // a vertical bar takes width
    QCOMPARE(state.viewportHeight < state.clientHeight, scrollX);
    QCOMPARE(resized.count(), 0);  // the client does not change with the scale

    const QSize shown = viewer.ScaledSize();
    QCOMPARE(shown, QSize(qRound(pictureWidth * scale), qRound(pictureHeight * scale)));
    // Scroll as far right and down as possible: the picture's far edges meet the viewport's.
    viewer.horizontalScrollBar()->setValue(viewer.horizontalScrollBar()->maximum());
    viewer.verticalScrollBar()->setValue(viewer.verticalScrollBar()->maximum());
    if (scrollX) {
      QVERIFY(state.offsetX < 0);
      QCOMPARE(state.offsetX, -viewer.horizontalScrollBar()->value());
      QCOMPARE(state.offsetX + shown.width(), state.viewportWidth);
    } else {
      QCOMPARE(state.offsetX, (state.viewportWidth - shown.width()) / 2);
      QVERIFY(state.offsetX >= 0);
    }
    if (scrollY) {
      QVERIFY(state.offsetY < 0);
      QCOMPARE(state.offsetY + shown.height(), state.viewportHeight);
    } else {
      QCOMPARE(state.offsetY, (state.viewportHeight - shown.height()) / 2);
      QVERIFY(state.offsetY >= 0);
    }
  }

  // The core may set the scale before the window is shown: the geometry written then is the one
  // the view has once shown, scroll bars included.
  void resultLaysOutBeforeItIsShown_data() {
    QTest::addColumn<double>("scale");
    QTest::newRow("both bars") << 2.0;
    QTest::newRow("horizontal bar only") << 0.7;  // 280 x 70 in a 270 x 198 client
    QTest::newRow("no bar") << 0.5;
  }
  void resultLaysOutBeforeItIsShown() {
    QFETCH(double, scale);
    const Bitmap32 picture = Coordinates(400, 100);
    ResultViewState state;
    ResultViewer viewer(picture, state);
    viewer.resize(270 + 2 * viewer.frameWidth(), 200);
    viewer.SetScale(scale);
    const ResultViewState before = state;
    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    QCOMPARE(state.viewportWidth, viewer.viewport()->width());
    QCOMPARE(state.viewportHeight, viewer.viewport()->height());
    QCOMPARE(before.viewportWidth, state.viewportWidth);
    QCOMPARE(before.viewportHeight, state.viewportHeight);
    QCOMPARE(before.offsetX, state.offsetX);
    QCOMPARE(before.offsetY, state.offsetY);
  }

  // Growing the view reports a new client size; a picture that then fits is centred again.
  void resultResizeRecentres() {
    const Bitmap32 picture = Coordinates(400, 300);
    ResultViewState state;
    ResultViewer viewer(picture, state);
    viewer.resize(300, 200);
    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    viewer.SetScale(1.0);
    viewer.ScrollTo(-50, -40);
    QCOMPARE(state.offsetX, -50);
    QCOMPARE(state.offsetY, -40);
    QSignalSpy resized(&viewer, &ResultViewer::Resized);
    QSignalSpy scrolled(&viewer, &ResultViewer::Scrolled);
    viewer.resize(600, 500);
    QTRY_VERIFY(resized.count() >= 1);
    QVERIFY(scrolled.count() >= 1);
    QCOMPARE(state.clientWidth, 600 - 2 * viewer.frameWidth());
    QCOMPARE(state.viewportWidth, state.clientWidth);
    QCOMPARE(state.offsetX, (state.viewportWidth - 400) / 2);
    QCOMPARE(state.offsetY, (state.viewportHeight - 300) / 2);
  }

  // Zooming keeps the picture point at the viewport's centre.
  void resultZoomKeepsTheCentre() {
    const Bitmap32 picture = Coordinates(1000, 800);
    ResultViewState state;
    ResultViewer viewer(picture, state);
    viewer.resize(300, 200);
    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    viewer.SetScale(1.0);
    viewer.ScrollTo(-300, -200);
    const QPoint centre(state.viewportWidth / 2, state.viewportHeight / 2);
    const QPoint before = viewer.PicturePoint(centre);
    viewer.SetScale(2.0);
    const QPoint after = viewer.PicturePoint(centre);
    QVERIFY2(std::abs(after.x() - before.x()) <= 1 && std::abs(after.y() - before.y()) <= 1,
             qPrintable(QStringLiteral("(%1, %2) -> (%3, %4)").arg(before.x()).arg(before.y()).arg(after.x()).arg(after.y())));
  }

  // Dragging with the left button moves the picture with the pointer, clamped at the edges, and
  // reports every step; a picture that fits does not pan.
  void resultDragPans() {
    const Bitmap32 picture = Coordinates(400, 300);
    ResultViewState state;
    ResultViewer viewer(picture, state);
    viewer.resize(300, 200);
    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    viewer.SetScale(2.0);
    viewer.ScrollTo(-200, -150);
    QCOMPARE(state.offsetX, -200);
    QCOMPARE(state.offsetY, -150);

    QSignalSpy scrolled(&viewer, &ResultViewer::Scrolled);
    QSignalSpy moved(&viewer, &ResultViewer::PictureMouseMove);
    QSignalSpy ended(&viewer, &ResultViewer::PanEnded);
    QWidget* port = viewer.viewport();
    Drag(port, QPoint(150, 100), QPoint(110, 130));  // 40 left, 30 down
    QCOMPARE(state.offsetX, -240);
    QCOMPARE(state.offsetY, -120);
    QVERIFY(scrolled.count() >= 4);  // during the drag, at every step
    QCOMPARE(ended.count(), 1);
    QCOMPARE(moved.count(), 4);
    // The last step: viewport (110, 130) at offset (-240, -120), scale 2.
    QCOMPARE(moved.last().at(0).toInt(), (110 + 240) / 2);
    QCOMPARE(moved.last().at(1).toInt(), (130 + 120) / 2);

    // Far beyond the edge: the picture stops at its top-left corner.
    Drag(port, QPoint(10, 10), QPoint(900, 900));
    QCOMPARE(state.offsetX, 0);
    QCOMPARE(state.offsetY, 0);

    viewer.SetScale(0.25);
    const int centredX = state.offsetX, centredY = state.offsetY;
    scrolled.clear();
    Drag(port, QPoint(150, 100), QPoint(100, 60));
    QCOMPARE(state.offsetX, centredX);
    QCOMPARE(state.offsetY, centredY);
    QCOMPARE(scrolled.count(), 0);
  }

  // What is drawn: each viewport pixel shows the picture pixel the offsets and scale put there,
  // with hard pixel edges above 100 % and an averaged picture well below it.
  void resultDrawsThePictureAtItsPlace() {
    const Bitmap32 picture = Coordinates(200, 150);
    ResultViewState state;
    ResultViewer viewer(picture, state);
    viewer.SetBackground(QColor(10, 20, 30));
    viewer.resize(300, 200);
    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    viewer.SetScale(3.0);
    viewer.ScrollTo(-123, -77);
    const QImage zoomed = Grab(viewer.viewport(), "result-3x");
    for (const QPoint p : {QPoint(0, 0), QPoint(1, 1), QPoint(2, 2), QPoint(3, 3), QPoint(150, 90), QPoint(263, 170)}) {
      if (p.x() >= zoomed.width() || p.y() >= zoomed.height()) continue;
      const QPoint at = viewer.PicturePoint(p);
      const QRgb expected = qRgb(at.x(), at.y(), 77);
      QVERIFY2(zoomed.pixel(p) == expected,
               qPrintable(QStringLiteral("(%1, %2): %3, expected %4").arg(p.x()).arg(p.y())
                              .arg(Describe(zoomed.pixel(p)), Describe(expected))));
    }

    // At a small scale, stripes one pixel wide average to grey; the margin keeps the background.
    Bitmap32 stripes(400, 400);
    for (int y = 0; y < 400; ++y) {
      for (int x = 0; x < 400; ++x) stripes.At(x, y) = ColorToPixel(x % 2 == 0 ? kWhite : kBlack);
    }
    ResultViewState smallState;
    ResultViewer small(stripes, smallState);
    small.SetBackground(QColor(10, 20, 30));
    small.resize(300, 200);
    small.show();
    QVERIFY(QTest::qWaitForWindowExposed(&small));
    small.SetScale(0.25);
    const QImage reduced = Grab(small.viewport(), "result-quarter");
    const QPoint inside(smallState.offsetX + 50, smallState.offsetY + 50);
    QVERIFY2(Near(reduced.pixel(inside), qRgb(128, 128, 128), 2), qPrintable(Describe(reduced.pixel(inside))));
    QCOMPARE(reduced.pixel(2, 2), qRgb(10, 20, 30));
  }

  // Panning a very large mosaic draws only what is exposed; this must not take the whole picture
  // through the painter (it would take seconds per step).
  void resultLargePictureScrolls() {
    const Bitmap32 picture = Plain(10000, 8000, MakeColor(40, 140, 90));
    ResultViewState state;
    ResultViewer viewer(picture, state);
    viewer.resize(400, 300);
    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    viewer.SetScale(2.0);
    const int startX = state.offsetX, startY = state.offsetY;
    Drag(viewer.viewport(), QPoint(300, 200), QPoint(100, 50));
    QCOMPARE(state.offsetX, startX - 200);
    QCOMPARE(state.offsetY, startY - 150);
    const QImage shown = Grab(viewer.viewport(), "result-large");
    QCOMPARE(shown.pixel(200, 150), qRgb(40, 140, 90));
  }

  // ---- crop view ----

  // The picture 200 x 100 sits centred in a 300 x 200 view at (50, 50). The rubber band gives
  // the selection in picture pixels, normalised and clamped to the picture.
  void cropRubberBand_data() {
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<QRect>("expected");
    QTest::newRow("inside") << QPoint(60, 70) << QPoint(160, 110) << QRect(10, 20, 100, 40);
    QTest::newRow("dragged up and left") << QPoint(160, 110) << QPoint(60, 70) << QRect(10, 20, 100, 40);
    QTest::newRow("beyond the bottom right") << QPoint(100, 100) << QPoint(290, 190) << QRect(50, 50, 150, 50);
    QTest::newRow("beyond the top left") << QPoint(100, 100) << QPoint(5, 5) << QRect(0, 0, 50, 50);
    QTest::newRow("started outside") << QPoint(10, 10) << QPoint(80, 60) << QRect(0, 0, 30, 10);
  }
  void cropRubberBand() {
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(QRect, expected);
    CropViewState state;
    state.picture = Coordinates(200, 100);
    CropView view(state);
    view.resize(300, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QCOMPARE(view.PictureRect(), QRect(50, 50, 200, 100));
    QSignalSpy pressed(&view, &CropView::Pressed);
    QSignalSpy moved(&view, &CropView::SelectionMoved);
    QSignalSpy released(&view, &CropView::Released);
    QSignalSpy withoutSelection(&view, &CropView::MovedWithoutSelection);
    Drag(&view, from, to);
    QCOMPARE(pressed.count(), 1);
    QCOMPARE(pressed.first().at(0).toInt(), from.x() - 50);
    QCOMPARE(pressed.first().at(1).toInt(), from.y() - 50);
    QVERIFY(moved.count() >= 1);
    QCOMPARE(released.count(), 1);
    QCOMPARE(withoutSelection.count(), 0);
    QVERIFY(state.hasSelection);
    const ViewRect& s = state.selection;
    QCOMPARE(QRect(s.left, s.top, s.width, s.height), expected);
  }

  // A click without a drag leaves no selection, and the state says so by the time Released is
  // emitted; only then does moving without a button report the missing selection.
  void cropClickClearsTheSelection() {
    CropViewState state;
    state.picture = Coordinates(200, 100);
    CropView view(state);
    view.resize(300, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    Drag(&view, QPoint(60, 60), QPoint(120, 120));
    QVERIFY(state.hasSelection);

    QSignalSpy withoutSelection(&view, &CropView::MovedWithoutSelection);
    SendMouse(&view, QEvent::MouseMove, QPoint(100, 100), Qt::NoButton, Qt::NoButton);
    QCOMPARE(withoutSelection.count(), 0);

    bool selectionAtRelease = true;
    connect(&view, &CropView::Released, this, [&] { selectionAtRelease = state.hasSelection; });
    SendMouse(&view, QEvent::MouseButtonPress, QPoint(100, 100), Qt::LeftButton, Qt::LeftButton);
    SendMouse(&view, QEvent::MouseMove, QPoint(101, 100), Qt::NoButton, Qt::LeftButton);  // a tremor
    SendMouse(&view, QEvent::MouseButtonRelease, QPoint(101, 100), Qt::LeftButton, Qt::NoButton);
    QVERIFY(!state.hasSelection);
    QVERIFY(!selectionAtRelease);

    SendMouse(&view, QEvent::MouseMove, QPoint(110, 100), Qt::NoButton, Qt::NoButton);
    QCOMPARE(withoutSelection.count(), 1);

    // Another button sets the pattern centre but starts no selection.
    QSignalSpy pressed(&view, &CropView::Pressed);
    SendMouse(&view, QEvent::MouseButtonPress, QPoint(70, 80), Qt::RightButton, Qt::RightButton);
    SendMouse(&view, QEvent::MouseMove, QPoint(150, 130), Qt::NoButton, Qt::RightButton);
    SendMouse(&view, QEvent::MouseButtonRelease, QPoint(150, 130), Qt::RightButton, Qt::NoButton);
    QCOMPARE(pressed.count(), 1);
    QCOMPARE(pressed.first().at(0).toInt(), 20);
    QCOMPARE(pressed.first().at(1).toInt(), 30);
    QVERIFY(!state.hasSelection);
  }

  // The layers stack on the picture: the pattern with its opacity, the texture over it, the
  // veil outside the selection, and the background around the picture; a resize is reported.
  void cropDrawsItsLayers() {
    CropViewState state;
    state.background = MakeColor(200, 190, 180);
    state.picture = Plain(200, 100, MakeColor(0, 0, 200));
    state.patternLayer = Bitmap32(200, 100);
    for (int y = 0; y < 100; ++y) {
      for (int x = 100; x < 200; ++x) state.patternLayer.At(x, y) = ColorToPixel(MakeColor(200, 0, 0));
    }
    state.patternOpacity = 128;
    state.patternVisible = true;
    state.textureLayer = Bitmap32(200, 100);
    for (int x = 0; x < 200; ++x) state.textureLayer.At(x, 40) = ColorToPixel(MakeColor(0, 255, 0));
    state.textureVisible = true;
    CropView view(state);
    view.resize(300, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    Drag(&view, QPoint(60, 60), QPoint(240, 130));  // selection (10, 10)-(190, 80)
    const QImage drawn = Grab(&view, "crop");

    struct Probe {
      const char* what;
      QPoint at;
      QRgb expected;
    };
    const Probe probes[] = {
        {"background", {20, 20}, qRgb(200, 190, 180)},
        {"picture in the selection", {100, 100}, qRgb(0, 0, 200)},
        {"half-opaque pattern", {200, 100}, qRgb(100, 0, 100)},
        {"texture line", {100, 90}, qRgb(0, 255, 0)},
    };
    for (const Probe& probe : probes) {
      QVERIFY2(Near(drawn.pixel(probe.at), probe.expected, 2),
               qPrintable(QStringLiteral("%1: %2").arg(probe.what, Describe(drawn.pixel(probe.at)))));
    }
    // Outside the selection the picture is veiled lighter; the frame is drawn on the band's edge.
    const QRgb veiled = drawn.pixel(55, 145);
    QVERIFY2(qRed(veiled) > 60 && qBlue(veiled) > 200, qPrintable(Describe(veiled)));
    bool frameSeen = false;
    for (int x = 60; x < 240; ++x) frameSeen |= !Near(drawn.pixel(x, 60), qRgb(0, 0, 200), 30);
    QVERIFY(frameSeen);

    state.patternVisible = false;
    state.hasSelection = false;
    view.Refresh();
    const QImage plain = Grab(&view, "crop-plain");
    QCOMPARE(plain.pixel(200, 100), qRgb(0, 0, 200));
    QCOMPARE(plain.pixel(55, 145), qRgb(0, 0, 200));

    QSignalSpy resized(&view, &CropView::Resized);
    view.resize(320, 240);
    QTRY_COMPARE(resized.count(), 1);
    QCOMPARE(state.clientWidth, 320);
    QCOMPARE(state.clientHeight, 240);
  }

  // ---- source thumbnail ----

  // The preview fills the view in one direction, keeps its aspect (to the rounding of one pixel)
  // and is centred; a small preview is enlarged.
  void thumbnailPictureRect_data() {
    QTest::addColumn<QSize>("preview");
    QTest::addColumn<QSize>("view");
    QTest::addColumn<QRect>("expected");
    QTest::newRow("wide into a wider view") << QSize(800, 600) << QSize(200, 100) << QRect(33, 0, 133, 100);
    QTest::newRow("wide into a square view") << QSize(800, 200) << QSize(200, 200) << QRect(0, 75, 200, 50);
    QTest::newRow("tall into a wide view") << QSize(300, 900) << QSize(250, 150) << QRect(100, 0, 50, 150);
    QTest::newRow("small preview is enlarged") << QSize(100, 50) << QSize(400, 400) << QRect(0, 100, 400, 200);
    QTest::newRow("same aspect") << QSize(800, 600) << QSize(240, 180) << QRect(0, 0, 240, 180);
    QTest::newRow("thin line") << QSize(800, 1) << QSize(200, 150) << QRect(0, 74, 200, 1);
  }
  void thumbnailPictureRect() {
    QFETCH(QSize, preview);
    QFETCH(QSize, view);
    QFETCH(QRect, expected);
    SourceThumbnailState state;
    state.preview = Plain(preview.width(), preview.height(), kWhite);
    SourceThumbnail thumbnail(state);
    thumbnail.resize(view);
    thumbnail.show();
    QVERIFY(QTest::qWaitForWindowExposed(&thumbnail));
    QCOMPARE(state.clientWidth, view.width());
    QCOMPARE(state.clientHeight, view.height());
    const ViewRect& r = state.pictureRect;
    QCOMPARE(QRect(r.left, r.top, r.width, r.height), expected);
    // One side fills the view, the other is the exact aspect rounded (a side is never below 1).
    QVERIFY(r.width == view.width() || r.height == view.height());
    const double aspect = double(preview.width()) / preview.height();
    if (r.width > 1 && r.height > 1) {
      QVERIFY(std::abs(r.width - r.height * aspect) <= 0.5 || std::abs(r.height - r.width / aspect) <= 0.5);
    }
  }

  // A new preview size moves the picture rectangle at Refresh; the one-pixel crop frame of the
  // overlay survives a fourfold reduction; the locator sits 1:1 at the top-left while visible.
  void thumbnailDrawsItsLayers() {
    SourceThumbnailState state;
    state.preview = Plain(400, 400, MakeColor(0, 0, 255));
    SourceThumbnail thumbnail(state);
    thumbnail.SetBackground(QColor(90, 90, 90));
    thumbnail.resize(200, 150);
    thumbnail.show();
    QVERIFY(QTest::qWaitForWindowExposed(&thumbnail));
    QCOMPARE(state.pictureRect, (ViewRect{25, 0, 150, 150}));

    state.preview = Plain(800, 600, MakeColor(0, 0, 255));
    state.overlayLayer = Bitmap32(800, 600);
    for (int x = 100; x <= 500; ++x) {
      state.overlayLayer.At(x, 101) = ColorToPixel(MakeColor(255, 0, 0));
      state.overlayLayer.At(x, 401) = ColorToPixel(MakeColor(255, 0, 0));
    }
    for (int y = 101; y <= 401; ++y) {
      state.overlayLayer.At(100, y) = ColorToPixel(MakeColor(255, 0, 0));
      state.overlayLayer.At(500, y) = ColorToPixel(MakeColor(255, 0, 0));
    }
    state.locatorLayer = Bitmap32(200, 150);
    for (int x = 10; x < 60; ++x) state.locatorLayer.At(x, 5) = ColorToPixel(MakeColor(0, 255, 0));
    state.locatorVisible = true;
    thumbnail.Refresh();
    QCOMPARE(state.pictureRect, (ViewRect{0, 0, 200, 150}));
    const QImage drawn = Grab(&thumbnail, "thumbnail");
    // Overlay (x, y) lands at (x / 4, y / 4).
    for (const QPoint p : {QPoint(75, 25), QPoint(25, 60), QPoint(125, 100), QPoint(100, 25)}) {
      QVERIFY2(drawn.pixel(p) == qRgb(255, 0, 0), qPrintable(QStringLiteral("frame at (%1, %2): %3")
                                                                 .arg(p.x()).arg(p.y()).arg(Describe(drawn.pixel(p)))));
    }
    QCOMPARE(drawn.pixel(75, 60), qRgb(0, 0, 255));
    QCOMPARE(drawn.pixel(30, 5), qRgb(0, 255, 0));

    state.locatorVisible = false;
    thumbnail.Refresh();
    QCOMPARE(Grab(&thumbnail, "thumbnail-nolocator").pixel(30, 5), qRgb(0, 0, 255));
  }
};

QTEST_MAIN(ViewsTest)
#include "ViewsTest.moc"
