// The boundary between the program and the web page's pyramid writer, a small module that alone
// links libvips (libvips and its ~80 libraries would otherwise be loaded at every start of both
// programs). The program loads the module with dlopen when a page is first exported
// (WebPage.cpp); the module fills in this table of plain C functions.
//
// Every function returns 0 on success; on failure it fills `error` (a message in English, and the
// part that failed when one did) and returns nonzero. `prefix` is the pyramid's path without
// suffix: PREFIX.dzi and PREFIX_files/ are written.
#pragma once

#include <stddef.h>

extern "C" {

// Raised when the table's layout or meaning changes; the program refuses a module of another one.
#define TESSARIK_PYRAMID_ABI 1
// The function the module exports under this name returns its table.
#define TESSARIK_PYRAMID_ENTRY "tessarik_pyramid_api"

struct TessarikPyramidError {
  char message[2048];
  int part;     // index of the part file that failed (from 0), -1 for none
  int stopped;  // 1 when the stop check ended the work
};

// Asked while the pyramid is made (from libvips' threads): nonzero ends the work.
struct TessarikPyramidStop {
  int (*stopped)(void* context);
  void* context;
};

struct TessarikPyramidParts;  // the part files opened and joined, not yet read

struct TessarikPyramidApi {
  int abi;  // TESSARIK_PYRAMID_ABI
  // The pyramid of a picture in memory: blue, green, red, alpha bytes, row by row without padding;
  // the pixels are read in place (not copied) and only their red, green and blue are kept.
  int (*save_bgra)(const unsigned char* pixels, size_t bytes, int width, int height, const char* prefix,
                   const TessarikPyramidStop* stop, TessarikPyramidError* error);
  // Opens `count` part files (JPEG or PNG) of equal size, row by row, `across` in a row, and joins
  // them for reading as a stream; gives the joined size. Null on failure.
  TessarikPyramidParts* (*open_parts)(const char* const* paths, int count, int across, int* width, int* height,
                                      TessarikPyramidError* error);
  int (*save_parts)(TessarikPyramidParts* parts, const char* prefix, const TessarikPyramidStop* stop,
                    TessarikPyramidError* error);
  void (*close_parts)(TessarikPyramidParts* parts);
};

typedef const TessarikPyramidApi* (*TessarikPyramidEntry)(void);

}  // extern "C"
