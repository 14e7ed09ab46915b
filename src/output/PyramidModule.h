// The boundary between the program and the reader of a macro mosaic's part files for the web
// page, a small module that alone links libvips (libvips and its ~80 libraries would otherwise be
// loaded at every start of both programs). The program loads the module with dlopen when a page
// is first made from parts (WebPage.cpp); the module fills in this table of plain C functions. The
// pyramid itself is written by the program (output/DeepZoom.h) from the rows the module reads.
//
// Every function returns 0 (or a non-null handle) on success; on failure it fills `error` (a
// message in English, and the part that failed when one did) and returns nonzero (or null).
#pragma once

#include <stddef.h>

extern "C" {

// Raised when the table's layout or meaning changes; the program refuses a module of another one.
#define TESSARIK_PYRAMID_ABI 2
// The function the module exports under this name returns its table.
#define TESSARIK_PYRAMID_ENTRY "tessarik_pyramid_api"

struct TessarikPyramidError {
  char message[2048];
  int part;  // index of the part file that failed (from 0), -1 for none
};

struct TessarikPyramidParts;  // the part files opened and joined, not yet read

struct TessarikPyramidApi {
  int abi;  // TESSARIK_PYRAMID_ABI
  // Opens `count` part files (JPEG or PNG) of equal size, row by row, `across` in a row, and joins
  // them for reading as a stream; gives the joined size. Null on failure.
  TessarikPyramidParts* (*open_parts)(const char* const* paths, int count, int across, int* width, int* height,
                                      TessarikPyramidError* error);
  // Reads rows y ... y + count - 1 of the joined picture into `pixels`, `stride` bytes a row, 4 bytes
  // a pixel: blue, green, red, 255. The parts are decoded as a stream, top to bottom: each call
  // starts where the one before ended (the first at row 0).
  int (*read_rows)(TessarikPyramidParts* parts, int y, int count, unsigned char* pixels, size_t stride,
                   TessarikPyramidError* error);
  void (*close_parts)(TessarikPyramidParts* parts);
};

typedef const TessarikPyramidApi* (*TessarikPyramidEntry)(void);

}  // extern "C"
