// The BMP reader on its own (the entry point's sniffing would spend most inputs on the "BM").
#include "FuzzSupport.h"
#include "imaging/codecs/Codecs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tessarik::fuzz::CheckDecodedPicture(tessarik::codecs::DecodeBmp(data, size));
  return 0;
}
