// Private interface between PictureIO and the codecs: in-memory decoders, encoders that write to
// an atomic file, the shared messages and size checks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/AtomicFile.h"
#include "imaging/PictureIO.h"

namespace tessarik::codecs {

// Messages shown to the user (the path is added by the caller).
inline constexpr const char* kNotAPicture = "The file is not a picture in a known format";
inline constexpr const char* kDamaged = "The picture file is damaged or incomplete";
inline constexpr const char* kTooLarge = "The picture is too large to open (more than 30000 pixels on a side or 400 megapixels)";
inline constexpr const char* kUnsupported = "The picture uses a variant of its format that cannot be read";
inline constexpr const char* kOutOfMemory = "There is not enough memory to open the picture";

// What a decoder's setjmp-guarded core reports; the caller turns it into the result.
enum class DecodeOutcome { Ok, Damaged, TooLarge, OutOfMemory };

// The decoded picture, or the error that the outcome stands for.
inline Result<DecodedPicture> DecodeResult(DecodeOutcome outcome, DecodedPicture&& decoded) {
  switch (outcome) {
    case DecodeOutcome::Ok: return std::move(decoded);
    case DecodeOutcome::TooLarge: return Error{kTooLarge, ""};
    case DecodeOutcome::OutOfMemory: return Error{kOutOfMemory, ""};
    case DecodeOutcome::Damaged: break;
  }
  return Error{kDamaged, ""};
}
inline constexpr const char* kEmptyPicture = "The picture has no pixels";

// Whether a picture of this size may be decoded: positive sides within kMaxPictureSide and area
// within kMaxDecodePixels.
bool SizeAllowed(int64_t width, int64_t height);

// Sets `picture` to width x height (alpha 255). False when memory runs out; never throws.
bool TryAllocate(Bitmap32& picture, int width, int height) noexcept;

// Decoders: `data`/`size` is the whole file. Errors carry a message and no path.
Result<DecodedPicture> DecodeJpeg(const uint8_t* data, size_t size, const ReadOptions& options);
Result<DecodedPicture> DecodePng(const uint8_t* data, size_t size);
Result<DecodedPicture> DecodeBmp(const uint8_t* data, size_t size);
Result<DecodedPicture> DecodeTiff(const uint8_t* data, size_t size);
Result<DecodedPicture> DecodeGif(const uint8_t* data, size_t size);
Result<DecodedPicture> DecodeWebp(const uint8_t* data, size_t size);

// Encoders: the file's bytes go to `file` as they are made, row by row, with no copy of the
// picture. The error returned is the encoder's own (an empty picture, a size the format cannot
// hold); a failed write stops the encoding and is left in `file`, which reports it on Commit().
// `exifSegment`, when not empty, is written as the APP1 segment after the JFIF header.
Status EncodeJpeg(const Bitmap32& picture, int quality, int dotsPerInch, AtomicFileWriter& file,
                  const std::vector<uint8_t>& exifSegment = {});
Status EncodePng(const Bitmap32& picture, AtomicFileWriter& file);
Status EncodeBmp(const Bitmap32& picture, int dotsPerInch, AtomicFileWriter& file);

// The contents of a JPEG file's EXIF segment (APP1, from "Exif\0\0" on): the fields given, the
// resolution in dots per inch, little-endian. Made with libexif.
Result<std::vector<uint8_t>> MakeExifSegment(const ExifFields& fields, int dotsPerInch);

}  // namespace tessarik::codecs
