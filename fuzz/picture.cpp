// The picture-reader entry point as the program calls it: a file of any format read for a source,
// mask or texture, and, as the library's measurement reads tiles, from memory at a reduced JPEG
// scale, converted to a device picture and measured.
#include "FuzzSupport.h"
#include "imaging/Functions32.h"
#include "library/LibraryMgt.h"

using namespace tessarik;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::filesystem::path file = fuzz::Scratch() / "picture";
  fuzz::WriteBytes(file, fuzz::AsText(data, size));
  const Result<DecodedPicture> read = ReadPicture(file);
  fuzz::CheckDecodedPicture(read);
  if (read) FUZZ_CHECK(SniffPictureFormat(data, size) != PictureFormat::Unknown, "a picture of no known format");

  const Result<DecodedPicture> tile = ReadPictureFromMemory(data, size, "tile", ReadOptions{256, 256});
  fuzz::CheckDecodedPicture(tile);
  if (tile) {
    const Bitmap24 picture = ToBitmap24(tile->picture);
    BlockMeasurement measurement;
    (void)MeasureBlocks(picture, measurement);
    FUZZ_CHECK(measurement.luminance >= 0 && measurement.luminance <= kMaxLuminance, "a luminance out of range");
  }
  return 0;
}
