// Reading pictures of any known format, and the three writers.
#include "imaging/PictureIO.h"

#include <cstring>
#include <new>

#include "core/FileReading.h"
#include "imaging/Functions32.h"
#include "imaging/codecs/Codecs.h"

namespace tessarik {

PictureFormat SniffPictureFormat(const void* data, size_t size) {
  const auto* b = static_cast<const uint8_t*>(data);
  // The bounds check comes before memcmp, so a buffer shorter than the magic is never read past
  // its end; `offset` lets WebP test bytes 8..11.
  auto starts = [&](const char* magic, size_t length, size_t offset = 0) {
    return size >= offset + length && std::memcmp(b + offset, magic, length) == 0;
  };
  if (starts("\xFF\xD8\xFF", 3)) return PictureFormat::Jpeg;
  if (starts("\x89PNG\r\n\x1A\n", 8)) return PictureFormat::Png;
  if (starts("GIF87a", 6) || starts("GIF89a", 6)) return PictureFormat::Gif;
  // Little-endian ("II") and big-endian ("MM") TIFF byte-order marks; the literal's embedded zero
  // byte is compared because the length is given.
  if (starts("II*\0", 4) || starts("MM\0*", 4)) return PictureFormat::Tiff;
  // Needs 12 bytes: "RIFF" at 0 and "WEBP" at 8.
  if (starts("RIFF", 4) && starts("WEBP", 4, 8)) return PictureFormat::Webp;
  // "BM" alone starts many a text ("BMW ..."): a bitmap also needs an info header size a BMP can
  // have, which text never gives (its bytes 16 and 17 would be zero).
  if (starts("BM", 2) && size >= 18) {
    // Little-endian 32-bit value of bytes 14..17; the top two bytes are widened to uint32_t first
    // so the 24-bit shift cannot overflow an int.
    const uint32_t headerSize = b[14] | (b[15] << 8) | (uint32_t{b[16]} << 16) | (uint32_t{b[17]} << 24);
    if (headerSize >= 12 && headerSize <= 1024) return PictureFormat::Bmp;
  }
  return PictureFormat::Unknown;
}

Result<DecodedPicture> ReadPictureFromMemory(const void* data, size_t size, const std::string& name,
                                             const ReadOptions& options) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  // Kept as is for PictureFormat::Unknown, which therefore reports "not a picture".
  Result<DecodedPicture> result = Error{codecs::kNotAPicture, ""};
  // The decoders allocate their pictures without exceptions; a row buffer or a codec's own table
  // may still fail to, and nothing of a reader throws.
  try {
    switch (SniffPictureFormat(data, size)) {
      // Only the JPEG decoder takes `options`; it alone can decode at a reduced scale.
      case PictureFormat::Jpeg: result = codecs::DecodeJpeg(bytes, size, options); break;
      case PictureFormat::Png: result = codecs::DecodePng(bytes, size); break;
      case PictureFormat::Bmp: result = codecs::DecodeBmp(bytes, size); break;
      case PictureFormat::Tiff: result = codecs::DecodeTiff(bytes, size); break;
      case PictureFormat::Gif: result = codecs::DecodeGif(bytes, size); break;
      case PictureFormat::Webp: result = codecs::DecodeWebp(bytes, size); break;
      case PictureFormat::Unknown: break;
    }
  } catch (const std::bad_alloc&) {
    result = Error{codecs::kOutOfMemory, ""};
  }
  // Every failure, the decoder's or out of memory, is given `name` as its path, replacing whatever
  // path the decoder gave.
  if (!result) return Error{result.error().message, name};
  return result;
}

Result<DecodedPicture> ReadPicture(const std::filesystem::path& path, const ReadOptions& options) {
  const std::string name = path.string();
  std::string bytes;
  try {
    // The whole file goes into `bytes`; a folder gets its own message, any other read problem its
    // own description.
    const FileRead read = ReadRegularFile(path, bytes);
    if (read.problem == ReadProblem::Folder) return Error{"The path is a folder, not a picture file", name};
    if (!read.ok()) return Error{read.Message(), name};
  } catch (const std::bad_alloc&) {
    return Error{codecs::kOutOfMemory, name};
  }
  // `bytes` lives until this call returns, so the decoder may point into it.
  return ReadPictureFromMemory(bytes.data(), bytes.size(), name, options);
}

bool LoadTilePicture(const std::filesystem::path& path, Bitmap24& picture, const ReadOptions& options) {
  try {
    Result<DecodedPicture> decoded = ReadPicture(path, options);
    if (!decoded) return false;
    // `picture` is assigned only after decoding succeeded, and ToBitmap24 throwing bad_alloc is
    // caught below, so on every failure the caller's picture stays untouched.
    picture = ToBitmap24(decoded->picture);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

namespace {

// Runs `encode` into a new atomic file at `path`; the file replaces `path` only when the encoding
// and every write succeeded.
template <typename Encode>
Status WriteEncoded(const std::filesystem::path& path, PathOrigin origin, Encode encode) {
  AtomicFileWriter file(path, "The picture could not be saved", Durability::Synced, origin);
  // A writer that could not even create its temporary file reports why through Commit's status.
  if (file.Failed()) return file.Commit();
  const Status encoded = encode(file);
  // Checked before the encoder's status so that a failed write reports the system's reason, not
  // the encoder's consequent error.
  if (file.Failed()) return file.Commit();  // the system's reason
  // Returning without Commit leaves the target as it was; the encoder's message is given the
  // target's path.
  if (!encoded) return Error{encoded.error().message, path.string()};
  return file.Commit();
}

// Runs `encode` into a new member of `files` at `path`.
template <typename Encode>
Status AddEncoded(FileSet& files, const std::filesystem::path& path, PathOrigin origin, Encode encode) {
  // The writer belongs to `files`; it is not committed here but when the whole set is.
  AtomicFileWriter& file = files.Add(path, "The picture could not be saved", origin);
  if (file.Failed()) return file.Failure();
  const Status encoded = encode(file);
  if (file.Failed()) return file.Failure();  // the system's reason
  if (!encoded) return Error{encoded.error().message, path.string()};
  // Ok only means the picture is in its temporary file; the set's commit still decides whether it
  // gets its name.
  return Ok();
}

}  // namespace

Status WriteJpeg(FileSet& files, const std::filesystem::path& path, const Bitmap32& picture, int quality,
                 int dotsPerInch, PathOrigin origin) {
  return AddEncoded(files, path, origin,
                    [&](AtomicFileWriter& file) { return codecs::EncodeJpeg(picture, quality, dotsPerInch, file); });
}

Status WritePng(FileSet& files, const std::filesystem::path& path, const Bitmap32& picture, PathOrigin origin) {
  return AddEncoded(files, path, origin, [&](AtomicFileWriter& file) { return codecs::EncodePng(picture, file); });
}

Status WriteJpeg(const std::filesystem::path& path, const Bitmap32& picture, int quality, int dotsPerInch,
                 PathOrigin origin) {
  return WriteEncoded(path, origin,
                      [&](AtomicFileWriter& file) { return codecs::EncodeJpeg(picture, quality, dotsPerInch, file); });
}

Status WriteJpeg(const std::filesystem::path& path, const Bitmap32& picture, int quality, int dotsPerInch,
                 const ExifFields& exif, PathOrigin origin) {
  // The EXIF segment is built before any file is opened, so a bad field fails without creating a
  // temporary file.
  Result<std::vector<uint8_t>> segment = codecs::MakeExifSegment(exif, dotsPerInch);
  if (!segment) return Error{segment.error().message, path.string()};
  return WriteEncoded(path, origin, [&](AtomicFileWriter& file) {
    return codecs::EncodeJpeg(picture, quality, dotsPerInch, file, *segment);
  });
}

Status WriteBmp(const std::filesystem::path& path, const Bitmap32& picture, int dotsPerInch, PathOrigin origin) {
  return WriteEncoded(path, origin, [&](AtomicFileWriter& file) { return codecs::EncodeBmp(picture, dotsPerInch, file); });
}

Status WritePng(const std::filesystem::path& path, const Bitmap32& picture, PathOrigin origin) {
  return WriteEncoded(path, origin, [&](AtomicFileWriter& file) { return codecs::EncodePng(picture, file); });
}

}  // namespace tessarik
