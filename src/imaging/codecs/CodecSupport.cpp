// Size checks and allocation without exceptions, shared by the codecs.
#include "imaging/codecs/Codecs.h"

namespace tessarik::codecs {

bool SizeAllowed(int64_t width, int64_t height) {
  return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
         width * height <= kMaxDecodePixels;
}

bool TryAllocate(Bitmap32& picture, int width, int height) noexcept {
  try {
    picture.SetSize(width, height, Pixel32{0, 0, 0, 255});
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace tessarik::codecs
