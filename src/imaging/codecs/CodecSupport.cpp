// Size checks, allocation without exceptions and the atomic file write shared by the codecs.
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/AtomicFile.h"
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

Status WriteFileAtomically(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  return tessarik::WriteFileAtomically(
      path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
      "The picture could not be saved");
}

}  // namespace tessarik::codecs
