// JPEG through libjpeg(-turbo): decoding with DCT scaling straight into BGRA rows, encoding with
// quality and JFIF density straight from the BGRA rows into the file.
//
// libjpeg reports fatal errors by calling error_exit, which here jumps back with longjmp. Each
// direction keeps everything between setjmp and the end of its work in one function that holds
// only plain C data (the pictures it touches belong to the caller's frame), so the jump skips no
// destructor.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include "imaging/codecs/Codecs.h"
#include "imaging/codecs/JpegErrors.h"

namespace tessarik::codecs {
namespace {

// Warnings are silent, except that a file ending early is an error: libjpeg would pad the rest of
// the picture with grey and call it a success.
void OnJpegMessage(j_common_ptr cinfo, int level) {
  if (level >= 0) return;
  if (cinfo->err->msg_code == JWRN_JPEG_EOF) JumpOnJpegError(cinfo);
  cinfo->err->num_warnings++;
}

using Outcome = DecodeOutcome;

void CmykRowToBgra(const JSAMPLE* cmyk, Pixel32* out, int width, bool inverted) {
  for (int x = 0; x < width; ++x, cmyk += 4) {
    // Adobe writes CMYK inverted (0 = full ink); others write it plain.
    const int c = inverted ? cmyk[0] : 255 - cmyk[0];
    const int m = inverted ? cmyk[1] : 255 - cmyk[1];
    const int y = inverted ? cmyk[2] : 255 - cmyk[2];
    const int k = inverted ? cmyk[3] : 255 - cmyk[3];
    out[x] = Pixel32{static_cast<uint8_t>((y * k + 127) / 255), static_cast<uint8_t>((m * k + 127) / 255),
                     static_cast<uint8_t>((c * k + 127) / 255), 255};
  }
}

Outcome DecodeInto(const uint8_t* data, size_t size, int minWidth, int minHeight, Bitmap32* picture) {
  jpeg_decompress_struct cinfo;
  JpegErrorManager err;
  InstallJpegErrors(err, reinterpret_cast<j_common_ptr>(&cinfo), OnJpegMessage);
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return Outcome::Damaged;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
  jpeg_read_header(&cinfo, TRUE);
  if (!SizeAllowed(cinfo.image_width, cinfo.image_height)) {
    jpeg_destroy_decompress(&cinfo);
    return Outcome::TooLarge;
  }
  const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  const bool invertedCmyk = cmyk && cinfo.saw_Adobe_marker;
  cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
  if (minWidth > 0 || minHeight > 0) {
    for (int n = 1; n <= 8; ++n) {
      cinfo.scale_num = static_cast<unsigned>(n);
      cinfo.scale_denom = 8;
      jpeg_calc_output_dimensions(&cinfo);
      if (static_cast<int>(cinfo.output_width) >= minWidth && static_cast<int>(cinfo.output_height) >= minHeight)
        break;
    }
  }
  jpeg_start_decompress(&cinfo);
  const int width = static_cast<int>(cinfo.output_width);
  if (!TryAllocate(*picture, width, static_cast<int>(cinfo.output_height))) {
    jpeg_destroy_decompress(&cinfo);
    return Outcome::OutOfMemory;
  }
  // CMYK rows go through a buffer from libjpeg's own pool, released by jpeg_destroy.
  JSAMPARRAY cmykRow =
      cmyk ? (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE, cinfo.output_width * 4, 1)
           : nullptr;
  while (cinfo.output_scanline < cinfo.output_height) {
    const int y = static_cast<int>(cinfo.output_scanline);
    JSAMPROW row = cmyk ? cmykRow[0] : reinterpret_cast<JSAMPROW>(picture->Row(y));
    if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) JumpOnJpegError(reinterpret_cast<j_common_ptr>(&cinfo));
    if (cmyk) CmykRowToBgra(cmykRow[0], picture->Row(y), width, invertedCmyk);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return Outcome::Ok;
}

// libjpeg's destination: each full buffer goes to the file. A failed write ends the encoding
// through error_exit; the file keeps the system's reason.
constexpr size_t kDestinationBytes = 64 * 1024;

struct FileDestination {
  jpeg_destination_mgr pub;
  AtomicFileWriter* file;
  JOCTET buffer[kDestinationBytes];
};

void StartDestination(j_compress_ptr cinfo) {
  auto* dest = reinterpret_cast<FileDestination*>(cinfo->dest);
  dest->pub.next_output_byte = dest->buffer;
  dest->pub.free_in_buffer = kDestinationBytes;
}

boolean EmptyDestination(j_compress_ptr cinfo) {
  auto* dest = reinterpret_cast<FileDestination*>(cinfo->dest);
  if (!dest->file->Write(dest->buffer, kDestinationBytes)) ERREXIT(cinfo, JERR_FILE_WRITE);
  StartDestination(cinfo);
  return TRUE;
}

void EndDestination(j_compress_ptr cinfo) {
  auto* dest = reinterpret_cast<FileDestination*>(cinfo->dest);
  const size_t used = kDestinationBytes - dest->pub.free_in_buffer;
  if (used > 0 && !dest->file->Write(dest->buffer, used)) ERREXIT(cinfo, JERR_FILE_WRITE);
}

// Encodes the rows straight from the picture into `dest`. On failure `message` holds libjpeg's.
bool EncodeInto(const Bitmap32* picture, int quality, int dotsPerInch, const uint8_t* exif, unsigned int exifSize,
                FileDestination* dest, char* message) {
  jpeg_compress_struct cinfo;
  JpegErrorManager err;
  InstallJpegErrors(err, reinterpret_cast<j_common_ptr>(&cinfo), OnJpegMessage);
  if (setjmp(err.jump)) {
    std::memcpy(message, err.message, JMSG_LENGTH_MAX);
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_create_compress(&cinfo);
  dest->pub.init_destination = StartDestination;
  dest->pub.empty_output_buffer = EmptyDestination;
  dest->pub.term_destination = EndDestination;
  cinfo.dest = &dest->pub;
  cinfo.image_width = static_cast<JDIMENSION>(picture->Width());
  cinfo.image_height = static_cast<JDIMENSION>(picture->Height());
  cinfo.input_components = 4;
  cinfo.in_color_space = JCS_EXT_BGRX;  // reads our BGRA rows directly, alpha ignored
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  cinfo.write_JFIF_header = TRUE;
  cinfo.density_unit = 1;  // dots per inch
  cinfo.X_density = static_cast<UINT16>(dotsPerInch);
  cinfo.Y_density = static_cast<UINT16>(dotsPerInch);
  jpeg_start_compress(&cinfo, TRUE);
  if (exifSize > 0) jpeg_write_marker(&cinfo, JPEG_APP0 + 1, exif, exifSize);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(reinterpret_cast<const JSAMPLE*>(picture->Row(static_cast<int>(cinfo.next_scanline))));
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

}  // namespace

Result<DecodedPicture> DecodeJpeg(const uint8_t* data, size_t size, const ReadOptions& options) {
  DecodedPicture decoded;
  const DecodeOutcome outcome = DecodeInto(data, size, options.minWidth, options.minHeight, &decoded.picture);
  return DecodeResult(outcome, std::move(decoded));
}

Status EncodeJpeg(const Bitmap32& picture, int quality, int dotsPerInch, AtomicFileWriter& file,
                  const std::vector<uint8_t>& exifSegment) {
  if (picture.Empty()) return Error{kEmptyPicture, ""};
  if (picture.Width() > 65500 || picture.Height() > 65500)
    return Error{"The picture is too large for a JPEG file (more than 65500 pixels on a side)", ""};
  auto dest = std::make_unique<FileDestination>();
  dest->file = &file;
  char message[JMSG_LENGTH_MAX] = {};
  if (!EncodeInto(&picture, std::clamp(quality, 1, 100), std::clamp(dotsPerInch, 1, 65535), exifSegment.data(),
                  static_cast<unsigned int>(exifSegment.size()), dest.get(), message))
    return Error{std::string("The picture could not be encoded: ") + message, ""};
  return Ok();
}

}  // namespace tessarik::codecs
