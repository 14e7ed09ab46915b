// GIF through giflib: the first frame, placed on the logical screen, with its transparent colour.
//
// Records are read one by one (not slurped) so that a frame's size is checked before its pixels
// are read. Parts of the screen the frame does not cover, and its transparent colour, come out
// transparent.
//
// The work is bounded by what the file holds. A frame cannot hold more pixels than its compressed
// bytes can give (LZW codes of at least 2 bits, each at most 4096 pixels): a larger frame is a
// damaged file. The logical screen costs no bytes at all, and some writers put the size of the
// screen they ran on there: a screen more than kMaxScreenToFrame times the frame's area is not
// believed, and the picture is the frame alone.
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

// The most pixels one byte of LZW data can give: four 2-bit codes of 4096 pixels each.
constexpr int64_t kMaxPixelsPerByte = 4 * 4096;
// How much larger than the first frame a logical screen may be.
constexpr int64_t kMaxScreenToFrame = 4;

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
  const int64_t framePixels = int64_t{frame.Width} * frame.Height;
  if (framePixels > static_cast<int64_t>(size - reader.position) * kMaxPixelsPerByte) return Error{kDamaged, ""};
  const ColorMapObject* map = frame.ColorMap != nullptr ? frame.ColorMap : gif->SColorMap;
  if (map == nullptr) return Error{kDamaged, ""};

  // The frame's place: on the screen, or at (0, 0) of a picture of its own.
  const bool screenBelieved = int64_t{gif->SWidth} * gif->SHeight <= framePixels * kMaxScreenToFrame;
  const int width = screenBelieved ? gif->SWidth : frame.Width;
  const int height = screenBelieved ? gif->SHeight : frame.Height;
  const int left = screenBelieved ? frame.Left : 0;
  const int top = screenBelieved ? frame.Top : 0;
  if (!SizeAllowed(width, height)) return Error{kTooLarge, ""};
  const bool covers = left <= 0 && top <= 0 && left + frame.Width >= width && top + frame.Height >= height;
  DecodedPicture decoded;
  decoded.hasAlpha = transparentIndex != NO_TRANSPARENT_COLOR || !covers;
  if (!TryAllocate(decoded.picture, width, height)) return Error{kOutOfMemory, ""};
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
      const int y = top + row;
      if (y < 0 || y >= height) continue;
      Pixel32* d = decoded.picture.Row(y);
      for (int x = 0; x < frame.Width; ++x) {
        const int sx = left + x;
        if (sx >= 0 && sx < width) d[sx] = colors[line[x]];
      }
    }
  }
  return decoded;
}

}  // namespace tessarik::codecs
