// Bitmap32 <-> QImage: the wrapped image shares the bitmap's pixels in Format_ARGB32, and any
// QImage comes back as straight B,G,R,A pixels.

#include <QPainter>
#include <QtTest>
#include <cstdlib>

#include "ImageConversion.h"

using namespace tessarik;
using namespace tessarik::gui;

namespace {

// Every pixel different and every channel used, alpha included.
Bitmap32 Pattern(int width, int height) {
  // Channels vary with x and y, so a swapped channel or a wrong row offset shows up. Alpha 255 -
  // 40x - y stays inside a byte for every size used here; the largest, 7 x 3, gives 255 - 240 - 2
  // = 13.
  Bitmap32 bitmap(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      bitmap.At(x, y) = Pixel32{static_cast<uint8_t>(10 + x), static_cast<uint8_t>(100 + y),
                                static_cast<uint8_t>(200 + x + y), static_cast<uint8_t>(255 - 40 * x - y)};
    }
  }
  return bitmap;
}

}  // namespace

class ImageConversionTest : public QObject {
  Q_OBJECT

 private slots:
  void wrapSharesThePixels_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("one pixel") << 1 << 1;
    QTest::newRow("3 x 2") << 3 << 2;
    QTest::newRow("odd width row") << 5 << 1;
    QTest::newRow("one column") << 1 << 4;
  }
  void wrapSharesThePixels() {
    QFETCH(int, width);
    QFETCH(int, height);
    const Bitmap32 bitmap = Pattern(width, height);
    const QImage image = WrapBitmap(bitmap);
    QCOMPARE(image.format(), QImage::Format_ARGB32);
    QCOMPARE(image.size(), QSize(width, height));
    // Four bytes a pixel with no row padding, so each row of the image follows the previous one
    // directly in the bitmap's memory.
    QCOMPARE(image.bytesPerLine(), width * 4);
    // The image's first byte is the bitmap's own byte, so wrapping made no copy.
    QCOMPARE(static_cast<const void*>(image.constBits()), static_cast<const void*>(bitmap.Data()));
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const Pixel32 p = bitmap.At(x, y);
        // Format_ARGB32 read over the bitmap's memory must give each Pixel32's red, green, blue
        // and alpha unchanged.
        QCOMPARE(image.pixel(x, y), qRgba(p.r, p.g, p.b, p.a));
      }
    }
  }

  void wrapOfAnEmptyBitmapIsNull() {
    // A default bitmap, or one with zero width or height, gives a null image. A null QImage
    // converts to an empty bitmap.
    QVERIFY(WrapBitmap(Bitmap32()).isNull());
    QVERIFY(WrapBitmap(Bitmap32(0, 5)).isNull());
    QVERIFY(ToBitmap32(QImage()).Empty());
  }

  void writingToTheWrappedImageLeavesTheBitmapAlone() {
    Bitmap32 bitmap = Pattern(3, 2);
    const Bitmap32 before = bitmap;
    QImage image = WrapBitmap(bitmap);
    // Writes through the image must land in a copy: afterwards the image shows the new pixel,
    // while the bitmap still equals before.
    image.setPixel(1, 1, qRgba(1, 2, 3, 4));
    QPainter(&image).fillRect(0, 0, 3, 1, Qt::black);
    QCOMPARE(image.pixel(1, 1), qRgba(1, 2, 3, 4));
    QVERIFY(bitmap == before);
  }

  void roundTripKeepsEveryByte() {
    const Bitmap32 bitmap = Pattern(7, 3);
    // Wrapping and then converting back gives an equal bitmap, byte for byte.
    QVERIFY(ToBitmap32(WrapBitmap(bitmap)) == bitmap);
  }

  void fromOtherFormats_data() {
    QTest::addColumn<QImage>("image");
    QTest::addColumn<int>("b");
    QTest::addColumn<int>("g");
    QTest::addColumn<int>("r");
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("tolerance");  // for colours that go through an unpremultiplying division

    QImage rgb888(2, 1, QImage::Format_RGB888);
    rgb888.fill(QColor(200, 100, 50));
    QTest::newRow("RGB888 is opaque") << rgb888 << 50 << 100 << 200 << 255 << 0;

    QImage rgb32(2, 1, QImage::Format_RGB32);
    // Writes 0x00010203 directly so that the unused top byte is zero. Conversion must still give
    // alpha 255, with blue 3, green 2 and red 1.
    for (int x = 0; x < 2; ++x) reinterpret_cast<quint32*>(rgb32.bits())[x] = 0x00010203;  // padding byte 0
    QTest::newRow("RGB32 ignores its padding byte") << rgb32 << 3 << 2 << 1 << 255 << 0;

    QImage grey(2, 1, QImage::Format_Grayscale8);
    grey.fill(QColor(77, 77, 77));
    QTest::newRow("grey") << grey << 77 << 77 << 77 << 255 << 0;

    QImage premultiplied(2, 1, QImage::Format_ARGB32_Premultiplied);
    premultiplied.fill(0x80643200);  // alpha 128 with premultiplied 100, 50, 0: straight 199.2, 99.6, 0
    // Dividing by alpha loses a fraction, hence a tolerance of 1 for the colours; alpha itself
    // must match exactly.
    QTest::newRow("premultiplied comes back straight") << premultiplied << 0 << 100 << 199 << 128 << 1;

    QImage indexed(2, 1, QImage::Format_Indexed8);
    // The single colour-table entry carries alpha 6, which must survive conversion; filling with
    // index 0 gives both pixels that entry.
    indexed.setColorTable({qRgba(9, 8, 7, 6)});
    indexed.fill(0);
    QTest::newRow("indexed with alpha") << indexed << 7 << 8 << 9 << 6 << 0;
  }
  void fromOtherFormats() {
    QFETCH(QImage, image);
    QFETCH(int, b);
    QFETCH(int, g);
    QFETCH(int, r);
    QFETCH(int, a);
    QFETCH(int, tolerance);
    // The result has the image's size whatever the source format.
    const Bitmap32 bitmap = ToBitmap32(image);
    QCOMPARE(bitmap.Width(), image.width());
    QCOMPARE(bitmap.Height(), image.height());
    for (int x = 0; x < bitmap.Width(); ++x) {
      const Pixel32 p = bitmap.At(x, 0);
      QVERIFY2(std::abs(p.b - b) <= tolerance, qPrintable(QString("blue %1").arg(p.b)));
      QVERIFY2(std::abs(p.g - g) <= tolerance, qPrintable(QString("green %1").arg(p.g)));
      QVERIFY2(std::abs(p.r - r) <= tolerance, qPrintable(QString("red %1").arg(p.r)));
      QCOMPARE(int(p.a), a);
    }
  }
};

QTEST_MAIN(ImageConversionTest)
#include "ImageConversionTest.moc"
