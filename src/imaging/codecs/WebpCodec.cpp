// WebP through libwebp: still pictures, lossy or lossless, with or without alpha. Animated files
// are refused (their frames need the demuxer).
#include <webp/decode.h>

#include "imaging/codecs/Codecs.h"

namespace tessarik::codecs {

Result<DecodedPicture> DecodeWebp(const uint8_t* data, size_t size) {
  WebPBitstreamFeatures features;
  const VP8StatusCode status = WebPGetFeatures(data, size, &features);
  if (status == VP8_STATUS_UNSUPPORTED_FEATURE) return Error{kUnsupported, ""};
  if (status != VP8_STATUS_OK) return Error{kDamaged, ""};
  if (features.has_animation) return Error{kUnsupported, ""};
  if (features.width <= 0 || features.height <= 0) return Error{kDamaged, ""};
  if (!SizeAllowed(features.width, features.height)) return Error{kTooLarge, ""};

  DecodedPicture decoded;
  decoded.hasAlpha = features.has_alpha != 0;
  if (!TryAllocate(decoded.picture, features.width, features.height)) return Error{kOutOfMemory, ""};
  auto* out = reinterpret_cast<uint8_t*>(decoded.picture.Data());
  if (WebPDecodeBGRAInto(data, size, out, decoded.picture.ByteSize(), features.width * 4) == nullptr) {
    return Error{kDamaged, ""};
  }
  return decoded;
}

}  // namespace tessarik::codecs
