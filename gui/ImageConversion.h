// The one place where core pictures and Qt pictures meet.
//
// A Bitmap32 stores blue, green, red, alpha bytes per pixel, rows top to bottom without padding.
// On a little-endian machine that is exactly the memory layout of QImage::Format_ARGB32 (a 32-bit
// 0xAARRGGBB value per pixel), so a Bitmap32 can be shown through a QImage that reads its buffer
// directly.
#pragma once

#include <QImage>

#include "imaging/Bitmap32.h"

namespace tessarik::gui {

// A read-only QImage over the bitmap's own pixels (Format_ARGB32, no copy); a null QImage for an
// empty bitmap.
//
// Lifetime: the QImage borrows the buffer. It is valid only while the bitmap lives and keeps its
// size; SetSize, assigning another picture to it, moving from it or destroying it leaves the QImage
// pointing at freed or reused memory. Wrap again right before each use (it costs nothing) instead
// of keeping the QImage. Painting into the QImage detaches it (Qt copies a read-only buffer before
// the first write), so the bitmap itself is never written through it.
QImage WrapBitmap(const Bitmap32& bitmap);

// A deep copy of any QImage as a Bitmap32 (straight, not premultiplied, alpha; 255 where the image
// has no alpha channel). A null image gives an empty bitmap.
Bitmap32 ToBitmap32(const QImage& image);

}  // namespace tessarik::gui
