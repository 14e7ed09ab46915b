// The zoomable web page of the finished mosaic (output/WebPage.h): its cell table taken from the
// run, and the page written from the result view or, for a macro mosaic, from its part files.
#pragma once

#include <filesystem>

#include "core/Result.h"
#include "output/WebPage.h"

namespace tessarik {

struct Program;
struct Control;
struct MacroGeometry;

// The cells of the finished mosaic in the result view's pixels, each with its tile, rank and
// whether it was changed by hand; `names` puts the tiles' file names (without folders) in.
WebPageContent MosaicWebContent(const Program& program, bool names);

// The cells of the macro mosaic of `geometry` in the pixels of its parts joined side by side
// (cells that fall into no part are left out; a cell cut by a part's bottom edge keeps what is left).
WebPageContent MacroWebContent(const Program& program, const MacroGeometry& geometry, bool names);

// The page of the result view into `dir`; `stop` can end it early (see WriteWebPage).
Status ExportMosaicWebPage(const Program& program, const std::filesystem::path& dir, bool names,
                           const WebPageStop& stop = {});

// The page of the saved parts `base`_ I_ J.jpg of the current macro geometry into `dir`.
Status ExportMacroWebPage(const Program& program, const std::filesystem::path& base, const std::filesystem::path& dir,
                          bool names, const WebPageStop& stop = {});

// File > Export zoomable web page... (`ExportWebpage1`): after a complete run, asks for the page's
// folder (a new or empty one, or an earlier page to replace) and writes the page there.
void ExportWebPageClick(Program& program, Control* sender);

}  // namespace tessarik
