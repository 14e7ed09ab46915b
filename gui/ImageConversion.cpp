/*
 * Converts between core Bitmap32 pictures and QImage: WrapBitmap shows a bitmap's own buffer as
 * Format_ARGB32, and ToBitmap32 converts any image to that format and copies it. The assertions
 * pin the byte order and pixel size both rely on.
 */
#include "ImageConversion.h"

#include <QtGlobal>
#include <cstring>

namespace tessarik::gui {

static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN,
              "Bitmap32's B,G,R,A bytes match Format_ARGB32 only on little-endian machines");
static_assert(sizeof(Pixel32) == 4, "Bitmap32 rows are width * 4 bytes");

QImage WrapBitmap(const Bitmap32& bitmap) {
  if (bitmap.Empty()) return {};
  const auto* bits = reinterpret_cast<const uchar*>(bitmap.Data());
  return QImage(bits, bitmap.Width(), bitmap.Height(), static_cast<qsizetype>(bitmap.Width()) * 4,
                QImage::Format_ARGB32);
}

Bitmap32 ToBitmap32(const QImage& image) {
  if (image.isNull()) return {};
  const QImage argb =
      image.format() == QImage::Format_ARGB32 ? image : image.convertToFormat(QImage::Format_ARGB32);
  Bitmap32 bitmap(argb.width(), argb.height());
  const size_t rowBytes = static_cast<size_t>(argb.width()) * sizeof(Pixel32);
  // Rows are copied one at a time because QImage scan lines may be padded, while Bitmap32 rows are
  // exactly width × 4 bytes.
  for (int y = 0; y < argb.height(); ++y) std::memcpy(bitmap.Row(y), argb.constScanLine(y), rowBytes);
  return bitmap;
}

}  // namespace tessarik::gui
