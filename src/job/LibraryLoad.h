// Loading a tile library into the program: its list, its data file or the measurement of its
// pictures with the progress window, the status texts and the library panel; and a library made
// from a folder.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/Result.h"
#include "library/LibraryMgt.h"
#include "library/TileLibrary.h"

namespace tessarik {

struct Program;

// How computing the data of a library runs: `threads` workers decode and measure the pictures
// (0: one per processor core; 1: everything on the calling thread). The result does not depend on it.
struct ComputeOptions {
  int threads = 0;
};

enum class LibraryLoad { Loaded, Cancelled };

struct CreateOptions {
  bool subfolders = false;  // also the pictures of every folder below
  bool replace = false;     // an existing library of that name is replaced
  ComputeOptions compute;
};

// Reads the named library's list file into a new record (name, TileCount, TilePaths, arrays sized
// for N tiles), with the status texts and the LibPanel caption of a load. The current library is
// not touched; LoadLibraryData makes the record current. A name that is not a library name
// (CheckLibraryName) is refused before any file is read.
Result<TileLibrary> LoadLibraryList(Program& program, const std::string& listFileName);

// Fills `incoming`'s arrays from its data file, or computes them from its pictures and writes the
// data file; then `incoming` becomes program.library. Computing holds the library's lock (waiting,
// with the progress window, while another program holds it) and shows the progress window;
// rejected pictures leave the list file, which is rewritten, and the run log names each and why.
// The list is left as it is, and the load fails, when no picture can be used, or when more than
// half of them are not found and the user does not agree to leave them out (a question whose
// default answer is No). On an error or a cancel the previous library stays current and LibPanel
// names it again.
Result<LibraryLoad> LoadLibraryData(Program& program, TileLibrary&& incoming, const ComputeOptions& options = {});

// window.libraryChart := the colour chart of the current library's tiles (after every change of
// library).
void UpdateLibraryChart(Program& program);

// LoadLibraryList then LoadLibraryData, as every caller does; a failure is also shown in an error
// message box (a cancel is not).
Result<LibraryLoad> LoadLibrary(Program& program, const std::string& listFileName,
                                const ComputeOptions& options = {});

// A library from a folder's ".jpg", ".jpeg" and ".bmp" pictures (FolderPictures: extensions in any
// case, names as spelled, hidden files left out): CreateLibraryFromList with them.
Result<LibraryInfo> CreateLibraryFromFolder(Program& program, const std::filesystem::path& folder,
                                            const std::string& name, const CreateOptions& options = {});

// A library of the given pictures, made current: computes its data and then writes its list and
// data files together (replacing an old library's only then), all under the library's lock. A
// library whose name differs only in letter case is the same one and keeps its spelling. Refuses a
// name that is not a library name (CheckLibraryName) or exists already (unless `replace`). A stop,
// a failure or a full disk writes nothing: an old library of that name stays as it was.
Result<LibraryInfo> CreateLibraryFromList(Program& program, const std::string& name,
                                          const std::vector<std::string>& pictures, const CreateOptions& options = {});

}  // namespace tessarik
