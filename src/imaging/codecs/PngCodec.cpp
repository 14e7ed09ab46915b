// PNG through libpng: every colour type decoded to 8-bit BGRA; encoding as 8-bit RGBA.
//
// libpng reports fatal errors by longjmp to the point saved in png_jmpbuf. Each direction keeps
// the work between setjmp and the end in one function holding only plain C data; the picture it
// fills belongs to the caller's frame.
#include <png.h>

#include <cstdlib>
#include <cstring>

#include "imaging/codecs/Codecs.h"

namespace tessarik::codecs {
namespace {

struct MemoryReader {
  const uint8_t* data;
  size_t size;
  size_t position;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t length) {
  auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
  if (length > reader->size - reader->position) png_error(png, "unexpected end of file");
  std::memcpy(out, reader->data + reader->position, length);
  reader->position += length;
}

// Rows go straight to the file; a failed write ends the encoding (the writer keeps the reason).
void WriteToFile(png_structp png, png_bytep in, png_size_t length) {
  auto* file = static_cast<AtomicFileWriter*>(png_get_io_ptr(png));
  if (!file->Write(in, length)) png_error(png, "write failed");
}

void FlushNothing(png_structp) {}

void SilentWarning(png_structp, png_const_charp) {}

// Instead of printing, go straight back to the setjmp point; the message is not shown to users.
[[noreturn]] void SilentError(png_structp png, png_const_charp) { png_longjmp(png, 1); }

uint32_t BigEndian32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

using Outcome = DecodeOutcome;

Outcome DecodeInto(MemoryReader* reader, Bitmap32* picture, bool* hasAlpha) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, SilentError, SilentWarning);
  if (png == nullptr) return Outcome::OutOfMemory;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return Outcome::OutOfMemory;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return Outcome::Damaged;
  }
  png_set_read_fn(png, reader, ReadFromMemory);
  png_set_user_limits(png, kMaxPictureSide, kMaxPictureSide);
  png_read_info(png, info);

  png_uint_32 width = 0, height = 0;
  int bitDepth = 0, colorType = 0, interlace = 0;
  png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, &interlace, nullptr, nullptr);
  if (!SizeAllowed(width, height)) {
    png_destroy_read_struct(&png, &info, nullptr);
    return Outcome::TooLarge;
  }
  *hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;

  // Everything becomes 8-bit B, G, R, A.
  if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (bitDepth == 16) png_set_strip_16(png);
  if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  if (!*hasAlpha) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_set_bgr(png);
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);

  if (!TryAllocate(*picture, static_cast<int>(width), static_cast<int>(height))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return Outcome::OutOfMemory;
  }
  // Interlaced pictures are read in several passes over the same rows, which libpng fills in.
  for (int pass = 0; pass < passes; ++pass) {
    for (png_uint_32 y = 0; y < height; ++y) {
      png_read_row(png, reinterpret_cast<png_bytep>(picture->Row(static_cast<int>(y))), nullptr);
    }
  }
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return Outcome::Ok;
}

bool EncodeInto(const Bitmap32* picture, AtomicFileWriter* file) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, SilentError, SilentWarning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, file, WriteToFile, FlushNothing);
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture->Width()), static_cast<png_uint_32>(picture->Height()), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_set_bgr(png);
  for (int y = 0; y < picture->Height(); ++y) {
    png_write_row(png, reinterpret_cast<png_const_bytep>(picture->Row(y)));
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

Result<DecodedPicture> DecodePng(const uint8_t* data, size_t size) {
  // The header's size is checked before libpng sees it, so an absurd size reads as "too large"
  // rather than as damage. Signature (8) + chunk length and type (8) + width and height (8).
  if (size < 24 || std::memcmp(data + 12, "IHDR", 4) != 0) return Error{kDamaged, ""};
  const uint32_t width = BigEndian32(data + 16);
  const uint32_t height = BigEndian32(data + 20);
  if (width == 0 || height == 0) return Error{kDamaged, ""};
  if (!SizeAllowed(width, height)) return Error{kTooLarge, ""};

  MemoryReader reader{data, size, 0};
  DecodedPicture decoded;
  const DecodeOutcome outcome = DecodeInto(&reader, &decoded.picture, &decoded.hasAlpha);
  return DecodeResult(outcome, std::move(decoded));
}

Status EncodePng(const Bitmap32& picture, AtomicFileWriter& file) {
  if (picture.Empty()) return Error{kEmptyPicture, ""};
  if (!EncodeInto(&picture, &file)) return Error{"The picture could not be encoded", ""};
  return Ok();
}

}  // namespace tessarik::codecs
