// GIF through giflib: the first frame, placed on the logical screen, with its transparent colour.
//
// Records are read one by one (not slurped) so that a frame's size is checked before its pixels
// are read. Parts of the screen the frame does not cover, and its transparent colour, come out
// transparent.
#include <gif_lib.h>

#include <cstring>

#include "imaging/codecs/Codecs.h"

static_assert(GIFLIB_MAJOR >= 5, "giflib 5 or later");

namespace tessarik::codecs {
namespace {

struct MemoryReader {
  const uint8_t* data;
  size_t size;
  size_t position;
};

int ReadFromMemory(GifFileType* gif, GifByteType* out, int length) {
  auto* reader = static_cast<MemoryReader*>(gif->UserData);
  if (length <= 0) return 0;
  const size_t n = std::min<size_t>(static_cast<size_t>(length), reader->size - reader->position);
  std::memcpy(out, reader->data + reader->position, n);
  reader->position += n;
  return static_cast<int>(n);
}

// Closes the file when the decoding ends, whichever way.
struct GifCloser {
  GifFileType* gif;
  ~GifCloser() {
    int ignored = 0;
    if (gif != nullptr) DGifCloseFile(gif, &ignored);
  }
};

}  // namespace

Result<DecodedPicture> DecodeGif(const uint8_t* data, size_t size) {
  MemoryReader reader{data, size, 0};
  int error = 0;
  GifFileType* gif = DGifOpen(&reader, ReadFromMemory, &error);
  if (gif == nullptr) return Error{kDamaged, ""};
  GifCloser closer{gif};

  if (gif->SWidth <= 0 || gif->SHeight <= 0) return Error{kDamaged, ""};
  if (!SizeAllowed(gif->SWidth, gif->SHeight)) return Error{kTooLarge, ""};

  int transparentIndex = NO_TRANSPARENT_COLOR;
  for (;;) {
    GifRecordType record = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif, &record) == GIF_ERROR) return Error{kDamaged, ""};
    if (record == TERMINATE_RECORD_TYPE) return Error{kDamaged, ""};  // no frame at all
    if (record == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* extension = nullptr;
      if (DGifGetExtension(gif, &code, &extension) == GIF_ERROR) return Error{kDamaged, ""};
      if (code == GRAPHICS_EXT_FUNC_CODE && extension != nullptr) {
        GraphicsControlBlock gcb;
        if (DGifExtensionToGCB(extension[0], extension + 1, &gcb) == GIF_OK) transparentIndex = gcb.TransparentColor;
      }
      while (extension != nullptr) {
        if (DGifGetExtensionNext(gif, &extension) == GIF_ERROR) return Error{kDamaged, ""};
      }
      continue;
    }
    if (record != IMAGE_DESC_RECORD_TYPE) continue;
    if (DGifGetImageDesc(gif) == GIF_ERROR) return Error{kDamaged, ""};
    break;
  }

  const GifImageDesc& frame = gif->Image;
  if (frame.Width <= 0 || frame.Height <= 0) return Error{kDamaged, ""};
  if (!SizeAllowed(frame.Width, frame.Height)) return Error{kTooLarge, ""};
  const ColorMapObject* map = frame.ColorMap != nullptr ? frame.ColorMap : gif->SColorMap;
  if (map == nullptr) return Error{kDamaged, ""};

  const bool covers = frame.Left <= 0 && frame.Top <= 0 && frame.Left + frame.Width >= gif->SWidth &&
                      frame.Top + frame.Height >= gif->SHeight;
  DecodedPicture decoded;
  decoded.hasAlpha = transparentIndex != NO_TRANSPARENT_COLOR || !covers;
  if (!TryAllocate(decoded.picture, gif->SWidth, gif->SHeight)) return Error{kOutOfMemory, ""};
  if (decoded.hasAlpha) decoded.picture.Fill(Pixel32{0, 0, 0, 0});

  Pixel32 colors[256];
  for (int i = 0; i < 256; ++i) {
    if (i < map->ColorCount) {
      const GifColorType& c = map->Colors[i];
      colors[i] = Pixel32{c.Blue, c.Green, c.Red, 255};
    } else {
      colors[i] = Pixel32{0, 0, 0, 255};
    }
  }
  if (transparentIndex >= 0 && transparentIndex < 256) colors[transparentIndex] = Pixel32{0, 0, 0, 0};

  std::vector<GifPixelType> line(static_cast<size_t>(frame.Width));
  // Interlaced frames store rows 0, 8, 16..., then 4, 12..., then 2, 6..., then 1, 3...
  static constexpr int kPassStart[4] = {0, 4, 2, 1};
  static constexpr int kPassStep[4] = {8, 8, 4, 2};
  const int passes = frame.Interlace ? 4 : 1;
  for (int pass = 0; pass < passes; ++pass) {
    const int start = frame.Interlace ? kPassStart[pass] : 0;
    const int step = frame.Interlace ? kPassStep[pass] : 1;
    for (int row = start; row < frame.Height; row += step) {
      if (DGifGetLine(gif, line.data(), frame.Width) == GIF_ERROR) return Error{kDamaged, ""};
      const int y = frame.Top + row;
      if (y < 0 || y >= gif->SHeight) continue;
      Pixel32* d = decoded.picture.Row(y);
      for (int x = 0; x < frame.Width; ++x) {
        const int sx = frame.Left + x;
        if (sx >= 0 && sx < gif->SWidth) d[sx] = colors[line[x]];
      }
    }
  }
  return decoded;
}

}  // namespace tessarik::codecs
