// The EXIF block of a JPEG file, made with libexif: the APP1 segment's contents ("Exif\0\0" and a
// little-endian TIFF structure) with the date and time, the software, the resolution and a user
// comment.
#include <libexif/exif-data.h>
#include <libexif/exif-utils.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "imaging/codecs/Codecs.h"

namespace tessarik::codecs {
namespace {

struct ExifDataDeleter {
  void operator()(ExifData* data) const { exif_data_unref(data); }
};
struct ExifMemDeleter {
  void operator()(ExifMem* mem) const { exif_mem_unref(mem); }
};

// Adds an entry whose `size` bytes of data are copied from `bytes`. False when memory ran out.
bool AddEntry(ExifMem* mem, ExifContent* ifd, ExifTag tag, ExifFormat format, unsigned long components,
              const void* bytes, unsigned int size) {
  ExifEntry* entry = exif_entry_new_mem(mem);
  if (entry == nullptr) return false;
  auto* data = static_cast<unsigned char*>(exif_mem_alloc(mem, size));
  if (data == nullptr) {
    exif_entry_unref(entry);
    return false;
  }
  std::memcpy(data, bytes, size);
  entry->tag = tag;
  entry->format = format;
  entry->components = components;
  entry->size = size;
  entry->data = data;
  exif_content_add_entry(ifd, entry);  // the content holds its own reference
  exif_entry_unref(entry);
  return true;
}

bool AddAscii(ExifMem* mem, ExifContent* ifd, ExifTag tag, const std::string& text) {
  const auto size = static_cast<unsigned int>(text.size() + 1);  // with its terminating zero
  return AddEntry(mem, ifd, tag, EXIF_FORMAT_ASCII, size, text.c_str(), size);
}

bool AddRational(ExifMem* mem, ExifContent* ifd, ExifTag tag, unsigned int value) {
  unsigned char bytes[8];
  exif_set_rational(bytes, EXIF_BYTE_ORDER_INTEL, ExifRational{value, 1});
  return AddEntry(mem, ifd, tag, EXIF_FORMAT_RATIONAL, 1, bytes, sizeof bytes);
}

bool AddShort(ExifMem* mem, ExifContent* ifd, ExifTag tag, unsigned int value) {
  unsigned char bytes[2];
  exif_set_short(bytes, EXIF_BYTE_ORDER_INTEL, static_cast<ExifShort>(value));
  return AddEntry(mem, ifd, tag, EXIF_FORMAT_SHORT, 1, bytes, sizeof bytes);
}

}  // namespace

Result<std::vector<uint8_t>> MakeExifSegment(const ExifFields& fields, int dotsPerInch) {
  std::unique_ptr<ExifMem, ExifMemDeleter> mem(exif_mem_new_default());
  if (!mem) return Error{kOutOfMemory, ""};
  std::unique_ptr<ExifData, ExifDataDeleter> data(exif_data_new_mem(mem.get()));
  if (!data) return Error{kOutOfMemory, ""};
  exif_data_set_byte_order(data.get(), EXIF_BYTE_ORDER_INTEL);
  exif_data_set_data_type(data.get(), EXIF_DATA_TYPE_COMPRESSED);
  ExifContent* main = data->ifd[EXIF_IFD_0];
  ExifContent* exif = data->ifd[EXIF_IFD_EXIF];

  // A user comment starts with eight bytes naming its character code.
  std::string comment("ASCII\0\0\0", 8);
  comment += fields.comment;
  const auto dpi = static_cast<unsigned int>(std::max(dotsPerInch, 1));
  constexpr unsigned int kInches = 2;
  const bool added =
      AddRational(mem.get(), main, EXIF_TAG_X_RESOLUTION, dpi) &&
      AddRational(mem.get(), main, EXIF_TAG_Y_RESOLUTION, dpi) &&
      AddShort(mem.get(), main, EXIF_TAG_RESOLUTION_UNIT, kInches) &&
      (fields.software.empty() || AddAscii(mem.get(), main, EXIF_TAG_SOFTWARE, fields.software)) &&
      (fields.dateTime.empty() || AddAscii(mem.get(), main, EXIF_TAG_DATE_TIME, fields.dateTime)) &&
      (fields.comment.empty() ||
       AddEntry(mem.get(), exif, EXIF_TAG_USER_COMMENT, EXIF_FORMAT_UNDEFINED, static_cast<unsigned long>(comment.size()),
                comment.data(), static_cast<unsigned int>(comment.size())));
  if (!added) return Error{kOutOfMemory, ""};

  unsigned char* bytes = nullptr;
  unsigned int size = 0;
  exif_data_save_data(data.get(), &bytes, &size);
  if (bytes == nullptr || size == 0) return Error{"The picture's EXIF data could not be made", ""};
  std::vector<uint8_t> segment(bytes, bytes + size);
  exif_mem_free(mem.get(), bytes);
  // An APP1 segment holds at most 65533 bytes after its length.
  if (segment.size() > 65533) return Error{"The picture's EXIF data is too long for a JPEG file", ""};
  return segment;
}

}  // namespace tessarik::codecs
