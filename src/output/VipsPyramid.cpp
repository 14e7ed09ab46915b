// The reader of a macro mosaic's part files for the web page, over libvips: built as a module of
// its own (not part of the core), loaded by WebPage.cpp on the first page made from parts. See
// PyramidModule.h for the table it hands over.
//
// The parts are opened for sequential access and joined; the program reads the joined picture in
// bands from the top, and each part file is decoded as the bands reach it, so the whole picture
// never exists in memory.
#include <vips/vips.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "output/PyramidModule.h"

namespace {

void SetError(TessarikPyramidError* error, const std::string& what, int part = -1) {
  if (error == nullptr) return;
  std::snprintf(error->message, sizeof error->message, "%s", what.c_str());
  error->part = part;
}

// libvips' own message of what went wrong (its first line), then its error buffer cleared.
void SetVipsError(TessarikPyramidError* error, const std::string& what, int part = -1) {
  std::string reason = vips_error_buffer();
  vips_error_clear();
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == ' ')) reason.pop_back();
  if (const size_t newline = reason.find('\n'); newline != std::string::npos) reason.resize(newline);
  SetError(error, reason.empty() ? what : what + ": " + reason, part);
}

// libvips is started once per process.
bool StartVips(TessarikPyramidError* error) {
  static std::once_flag once;
  static bool started = false;
  std::call_once(once, [] { started = vips_init("tessarik") == 0; });
  if (!started) SetVipsError(error, "The picture library libvips could not be started");
  return started;
}

// Owns the libvips images of one export and drops them in any case.
class ImageRefs {
 public:
  ImageRefs() = default;
  ImageRefs(const ImageRefs&) = delete;
  ImageRefs& operator=(const ImageRefs&) = delete;
  ~ImageRefs() {
    for (VipsImage* image : images_) g_object_unref(image);
  }
  VipsImage* Keep(VipsImage* image) {
    if (image != nullptr) images_.push_back(image);
    return image;
  }

 private:
  std::vector<VipsImage*> images_;
};

}  // namespace

struct TessarikPyramidParts {
  ImageRefs refs;
  VipsImage* joined = nullptr;
  VipsRegion* region = nullptr;
  int nextRow = 0;  // the row the next read starts at
  ~TessarikPyramidParts() {
    if (region != nullptr) g_object_unref(region);
  }
};

namespace {

TessarikPyramidParts* OpenParts(const char* const* paths, int count, int across, int* width, int* height,
                                TessarikPyramidError* error) {
  if (count < 1 || across < 1 || count % across != 0) {
    SetError(error, "The parts do not form a full grid");
    return nullptr;
  }
  if (!StartVips(error)) return nullptr;
  auto* parts = new TessarikPyramidParts;
  auto fail = [parts]() -> TessarikPyramidParts* {
    delete parts;
    return nullptr;
  };
  ImageRefs& refs = parts->refs;
  std::vector<VipsImage*> images;
  for (int k = 0; k < count; ++k) {
    const char* const unreadable = "A part of the mosaic could not be read";
    // Sequential access: each part file is decoded from top to bottom as the pyramid's strips
    // reach it, and only a strip of it is held at a time.
    VipsImage* image = refs.Keep(vips_image_new_from_file(paths[k], "access", VIPS_ACCESS_SEQUENTIAL, nullptr));
    if (image == nullptr) {
      SetVipsError(error, unreadable, k);
      return fail();
    }
    if (image->Bands != 3 || image->BandFmt != VIPS_FORMAT_UCHAR) {
      VipsImage* flat = image;
      if (image->Bands == 2 || image->Bands == 4) {
        if (vips_flatten(image, &flat, "background", vips_array_double_newv(3, 255.0, 255.0, 255.0), nullptr) != 0) {
          SetVipsError(error, unreadable, k);
          return fail();
        }
        refs.Keep(flat);
      }
      VipsImage* rgb = nullptr;
      if (vips_colourspace(flat, &rgb, VIPS_INTERPRETATION_sRGB, nullptr) != 0) {
        SetVipsError(error, unreadable, k);
        return fail();
      }
      VipsImage* bytes = nullptr;
      if (vips_cast(refs.Keep(rgb), &bytes, VIPS_FORMAT_UCHAR, nullptr) != 0) {
        SetVipsError(error, unreadable, k);
        return fail();
      }
      image = refs.Keep(bytes);
    }
    if (!images.empty() && (image->Xsize != images.front()->Xsize || image->Ysize != images.front()->Ysize)) {
      char message[256];
      std::snprintf(message, sizeof message, "The parts differ in size (%d x %d, not %d x %d like the first)",
                    image->Xsize, image->Ysize, images.front()->Xsize, images.front()->Ysize);
      SetError(error, message, k);
      return fail();
    }
    images.push_back(image);
  }
  if (vips_arrayjoin(images.data(), &parts->joined, count, "across", across, nullptr) != 0) {
    SetVipsError(error, "The parts of the mosaic could not be joined", 0);
    return fail();
  }
  refs.Keep(parts->joined);
  *width = parts->joined->Xsize;
  *height = parts->joined->Ysize;
  return parts;
}

int ReadRows(TessarikPyramidParts* parts, int y, int count, unsigned char* pixels, size_t stride,
             TessarikPyramidError* error) {
  const int width = parts->joined->Xsize;
  if (y != parts->nextRow || count < 1 || y + count > parts->joined->Ysize) {
    SetError(error, "The parts of the mosaic were read out of order");
    return 1;
  }
  if (parts->region == nullptr && (parts->region = vips_region_new(parts->joined)) == nullptr) {
    SetVipsError(error, "The parts of the mosaic could not be read");
    return 1;
  }
  VipsRect rows = {0, y, width, count};
  if (vips_region_prepare(parts->region, &rows) != 0) {
    SetVipsError(error, "The parts of the mosaic could not be read");
    return 1;
  }
  for (int k = 0; k < count; ++k) {
    const auto* rgb = reinterpret_cast<const unsigned char*>(VIPS_REGION_ADDR(parts->region, 0, y + k));
    unsigned char* out = pixels + static_cast<size_t>(k) * stride;
    for (int x = 0; x < width; ++x, rgb += 3, out += 4) {
      out[0] = rgb[2];
      out[1] = rgb[1];
      out[2] = rgb[0];
      out[3] = 255;
    }
  }
  parts->nextRow = y + count;
  return 0;
}

void CloseParts(TessarikPyramidParts* parts) { delete parts; }

constexpr TessarikPyramidApi kApi = {TESSARIK_PYRAMID_ABI, OpenParts, ReadRows, CloseParts};

}  // namespace

extern "C" __attribute__((visibility("default"))) const TessarikPyramidApi* tessarik_pyramid_api(void) {
  return &kApi;
}
