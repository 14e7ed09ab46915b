// The GIF reader on its own: giflib's records, the first frame placed on the logical screen.
#include "FuzzSupport.h"
#include "imaging/codecs/Codecs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tessarik::fuzz::CheckDecodedPicture(tessarik::codecs::DecodeGif(data, size));
  return 0;
}
