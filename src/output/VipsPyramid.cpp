// The web page's pyramid writer over libvips: built as a module of its own (not part of the core),
// loaded by WebPage.cpp on the first export. See PyramidModule.h for the table it hands over.
//
// libvips reads the picture in strips and writes the Deep Zoom pyramid with its own threads: a
// picture in memory is read in place, and part files are decoded top to bottom as the strips reach
// them, so the whole picture never exists twice (or, for parts, at all) in memory.
#include <vips/vips.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "output/PyramidModule.h"

namespace {

constexpr int kTileSize = 256;
constexpr int kOverlap = 1;
constexpr int kJpegQuality = 85;

void SetError(TessarikPyramidError* error, const std::string& what, int part = -1) {
  if (error == nullptr) return;
  std::snprintf(error->message, sizeof error->message, "%s", what.c_str());
  error->part = part;
  error->stopped = 0;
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

// The stop check, asked at each of libvips' progress reports of the image being saved; a stop
// kills the evaluation, and the save returns a failure at its next tile.
struct StopWatch {
  const TessarikPyramidStop* stop = nullptr;
  std::atomic<bool> fired{false};  // set from libvips' threads
};

void OnEval(VipsImage* image, VipsProgress* /*progress*/, void* data) {
  auto* watch = static_cast<StopWatch*>(data);
  if (watch->stop->stopped(watch->stop->context) != 0) {
    watch->fired.store(true);
    vips_image_set_kill(image, TRUE);
  }
}

// Makes the pyramid of `image` (3 bands, 8 bits) under `prefix`.
int SavePyramid(VipsImage* image, const char* prefix, const TessarikPyramidStop* stop, TessarikPyramidError* error) {
  StopWatch watch;
  gulong handler = 0;
  if (stop != nullptr && stop->stopped != nullptr) {
    if (stop->stopped(stop->context) != 0) {
      SetError(error, "The web page's export was stopped");
      error->stopped = 1;
      return 1;
    }
    watch.stop = stop;
    vips_image_set_progress(image, TRUE);
    handler = g_signal_connect(image, "eval", G_CALLBACK(OnEval), &watch);
  }
  char suffix[64];
  std::snprintf(suffix, sizeof suffix, ".jpg[Q=%d,strip]", kJpegQuality);
  const int failed = vips_dzsave(image, prefix, "tile_size", kTileSize, "overlap", kOverlap, "suffix", suffix, "depth",
                                 VIPS_FOREIGN_DZ_DEPTH_ONEPIXEL, nullptr);
  if (handler != 0) g_signal_handler_disconnect(image, handler);
  if (watch.fired.load()) {
    vips_error_clear();
    SetError(error, "The web page's export was stopped");
    error->stopped = 1;
    return 1;
  }
  if (failed != 0) {
    SetVipsError(error, "The web page's picture pyramid could not be made");
    return 1;
  }
  return 0;
}

int SaveBgra(const unsigned char* pixels, size_t bytes, int width, int height, const char* prefix,
             const TessarikPyramidStop* stop, TessarikPyramidError* error) {
  if (!StartVips(error)) return 1;
  const char* const handOver = "The mosaic could not be handed to libvips";
  ImageRefs refs;
  VipsImage* bgra = refs.Keep(vips_image_new_from_memory(pixels, bytes, width, height, 4, VIPS_FORMAT_UCHAR));
  if (bgra == nullptr) {
    SetVipsError(error, handOver);
    return 1;
  }
  VipsImage* bands[3] = {};
  for (int k = 0; k < 3; ++k) {
    if (vips_extract_band(bgra, &bands[k], 2 - k, nullptr) != 0) {
      SetVipsError(error, handOver);
      return 1;
    }
    refs.Keep(bands[k]);
  }
  VipsImage* rgb = nullptr;
  if (vips_bandjoin(bands, &rgb, 3, nullptr) != 0) {
    SetVipsError(error, handOver);
    return 1;
  }
  refs.Keep(rgb);
  VipsImage* srgb = nullptr;
  if (vips_copy(rgb, &srgb, "interpretation", VIPS_INTERPRETATION_sRGB, nullptr) != 0) {
    SetVipsError(error, handOver);
    return 1;
  }
  refs.Keep(srgb);
  return SavePyramid(srgb, prefix, stop, error);
}

}  // namespace

struct TessarikPyramidParts {
  ImageRefs refs;
  VipsImage* joined = nullptr;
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

int SaveParts(TessarikPyramidParts* parts, const char* prefix, const TessarikPyramidStop* stop,
              TessarikPyramidError* error) {
  return SavePyramid(parts->joined, prefix, stop, error);
}

void CloseParts(TessarikPyramidParts* parts) { delete parts; }

constexpr TessarikPyramidApi kApi = {TESSARIK_PYRAMID_ABI, SaveBgra, OpenParts, SaveParts, CloseParts};

}  // namespace

extern "C" __attribute__((visibility("default"))) const TessarikPyramidApi* tessarik_pyramid_api(void) {
  return &kApi;
}
