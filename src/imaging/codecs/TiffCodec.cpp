// TIFF through libtiff, first directory only, any photometric interpretation libtiff's RGBA
// interface handles (grey, palette, RGB, CMYK, YCbCr; 1 to 16 bits per sample).
//
// The file is read from memory through libtiff's client procedures; errors are collected by the
// per-file handlers instead of being printed.
#include <tiffio.h>

#include <cstring>

#include "imaging/codecs/Codecs.h"

namespace tessarik::codecs {
namespace {

struct MemoryFile {
  const uint8_t* data;
  size_t size;
  toff_t position;
};

tmsize_t ReadProc(thandle_t handle, void* buffer, tmsize_t length) {
  auto* file = static_cast<MemoryFile*>(handle);
  if (length <= 0 || file->position >= file->size) return 0;
  const size_t n = std::min<size_t>(static_cast<size_t>(length), file->size - file->position);
  std::memcpy(buffer, file->data + file->position, n);
  file->position += n;
  return static_cast<tmsize_t>(n);
}

tmsize_t WriteProc(thandle_t, void*, tmsize_t) { return 0; }

toff_t SeekProc(thandle_t handle, toff_t offset, int whence) {
  auto* file = static_cast<MemoryFile*>(handle);
  switch (whence) {
    case SEEK_SET: file->position = offset; break;
    case SEEK_CUR: file->position += offset; break;
    case SEEK_END: file->position = file->size + offset; break;
    default: return static_cast<toff_t>(-1);
  }
  return file->position;
}

int CloseProc(thandle_t) { return 0; }
toff_t SizeProc(thandle_t handle) { return static_cast<MemoryFile*>(handle)->size; }
int MapProc(thandle_t, void**, toff_t*) { return 0; }
void UnmapProc(thandle_t, void*, toff_t) {}

int IgnoreMessage(TIFF*, void*, const char*, const char*, va_list) { return 1; }

}  // namespace

Result<DecodedPicture> DecodeTiff(const uint8_t* data, size_t size) {
  MemoryFile file{data, size, 0};
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (options == nullptr) return Error{kOutOfMemory, ""};
  TIFFOpenOptionsSetErrorHandlerExtR(options, IgnoreMessage, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(options, IgnoreMessage, nullptr);
  // "m": never memory-map (there is no file to map).
  TIFF* tif = TIFFClientOpenExt("picture", "rm", &file, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc, MapProc,
                                UnmapProc, options);
  TIFFOpenOptionsFree(options);
  if (tif == nullptr) return Error{kDamaged, ""};

  uint32_t width = 0, height = 0;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
  if (width == 0 || height == 0) {
    TIFFClose(tif);
    return Error{kDamaged, ""};
  }
  if (!SizeAllowed(width, height)) {
    TIFFClose(tif);
    return Error{kTooLarge, ""};
  }
  char message[1024] = {};
  if (!TIFFRGBAImageOK(tif, message)) {
    TIFFClose(tif);
    return Error{kUnsupported, ""};
  }
  uint16_t extraCount = 0;
  uint16_t* extraTypes = nullptr;
  TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extraTypes);

  DecodedPicture decoded;
  decoded.hasAlpha = extraCount > 0;
  if (!TryAllocate(decoded.picture, static_cast<int>(width), static_cast<int>(height))) {
    TIFFClose(tif);
    return Error{kOutOfMemory, ""};
  }
  // libtiff packs each pixel as A B G R from the high byte down (red in the low byte); the
  // picture is read into our buffer in place and reordered to B G R A.
  auto* raster = static_cast<uint32_t*>(static_cast<void*>(decoded.picture.Data()));
  const int ok = TIFFReadRGBAImageOriented(tif, width, height, raster, ORIENTATION_TOPLEFT, /*stopOnError=*/1);
  TIFFClose(tif);
  if (!ok) return Error{kDamaged, ""};
  // The RGBA interface gives colours multiplied by alpha (it premultiplies unassociated alpha
  // itself); our pictures keep them straight.
  Pixel32* pixels = decoded.picture.Data();
  for (int64_t i = 0, n = decoded.picture.PixelCount(); i < n; ++i) {
    uint32_t v;
    std::memcpy(&v, &pixels[i], sizeof v);
    Pixel32 p{static_cast<uint8_t>(TIFFGetB(v)), static_cast<uint8_t>(TIFFGetG(v)), static_cast<uint8_t>(TIFFGetR(v)),
              255};
    if (decoded.hasAlpha) {
      const int a = static_cast<int>(TIFFGetA(v));
      p.a = static_cast<uint8_t>(a);
      if (a == 0) {
        p.b = p.g = p.r = 0;
      } else if (a < 255) {
        p.b = static_cast<uint8_t>(std::min(255, (p.b * 255 + a / 2) / a));
        p.g = static_cast<uint8_t>(std::min(255, (p.g * 255 + a / 2) / a));
        p.r = static_cast<uint8_t>(std::min(255, (p.r * 255 + a / 2) / a));
      }
    }
    pixels[i] = p;
  }
  return decoded;
}

}  // namespace tessarik::codecs
