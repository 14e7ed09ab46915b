// Library files: the list file (".lst", one picture path per line) and the data file (".dat", the
// block signatures and the luminance index) of a tile library, the block measurement and the
// luminance index. Loading a library into the program with its progress window and status texts is
// job/LibraryLoad.h.
//
// Both files are plain text with CR LF line ends; the data file's fields are "%5d". A library's
// files live in the Libraries folder; its name is the list file's name without ".lst".
//
// Loading is all or nothing: the new library is read (or computed) into a record of its own and
// becomes `program.library` only when it is complete. A list that cannot be read, a data file that
// is short, holds a field that is not a number or a value out of its range, a library of more than
// kMaxLibraryTiles pictures, or a cancelled computation leave the previous library current, as it
// was. Files are replaced by writing a temporary file beside them and renaming it, so a crash never
// leaves a half-written list or data file.
//
// Every function here runs on the user-interface thread; computing the data may decode and measure
// pictures on worker threads, which touch no program state and call no host function.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/Result.h"
#include "imaging/Bitmap32.h"
#include "library/TileLibrary.h"

namespace tessarik {

struct Folders;

// ---- Measurement and index ----------------------------------------------------------------------

// The block measurement of one picture (24-bit): blocks of Round((W - 3) / 3) × Round((H - 3) / 3)
// sampled on a grid of at most 8 × 8 pixels. False when the picture's pixels cannot be read (a
// picture too small for a block); `result` then keeps what was measured before the failure.
bool MeasureBlocks(const Bitmap24& picture, BlockMeasurement& result);
// The same of the w × h part of `picture` at (left, top), which must lie inside it, read in place.
bool MeasureBlocks(const Bitmap32& picture, int left, int top, int w, int h, BlockMeasurement& result);

// Builds SortedLum, SortedTile and LumStart from the luminances `luminance[1..N]` (entry 0
// unused) with the Shell sort of gaps 1, 4, 13, 40, ...
void BuildLumIndex(TileLibrary& library, const std::vector<int>& luminance);

// LumStart[0..255] from SortedLum[1..N] already sorted: each level's first position, 255 -> N, and
// levels without tiles halfway between their neighbours.
void BuildLumStart(TileLibrary& library);

// Ascending Shell sort of keys[1..n] carrying companion[1..n] along (gaps 1, 4, 13, 40, ...; an
// element moves down only past strictly greater keys). Matching uses it too.
void SortPairs(std::vector<int>& keys, std::vector<int>& companion, int n);

// ---- Files --------------------------------------------------------------------------------------

// The longest library name, in bytes: the files made from it (".NAME.lock", the temporary files
// ".NAME.lst.tmp-PID-N" written beside the list) stay within the 255 bytes of a file name.
inline constexpr size_t kMaxLibraryNameBytes = 200;

// Whether `name` ("Name" or "Name.lst") can name a library: not empty, no leading ".", no "/", "\\"
// or "..", no control character, at most kMaxLibraryNameBytes long, so that the library's files stay in the Libraries folder and are
// neither hidden nor ambiguous. The error names the rule broken. Every name, whether from the
// command line, a menu, a dialog, a project or the store, passes this check before a library file
// is read or written.
Status CheckLibraryName(const std::string& name);

// Whether two names ("Name" or "Name.lst") name the same library: library names are compared
// without regard to letter case (ASCII letters), by every command that looks a library up.
bool SameLibraryName(const std::string& a, const std::string& b);

// The list file name ("Name.lst") of the library of the Libraries folder whose name equals `name`
// without regard to letter case (the exact spelling first); empty when there is none.
std::string FindLibraryIgnoringCase(const Folders& folders, const std::string& name);

// "Name" or "Name.lst" -> "Name.lst"; the library's name is the part before ".lst".
std::string ListFileName(const std::string& name);
std::string LibraryName(const std::string& listFileName);
std::filesystem::path ListFilePath(const Folders& folders, const std::string& listFileName);
std::filesystem::path DataFilePath(const Folders& folders, const std::string& listFileName);

// The lines of a list file (CR LF or LF ends; a last line without an end counts). Errors: the file
// cannot be opened or read, or names more than kMaxLibraryTiles pictures.
Result<std::vector<std::string>> ReadListFile(const std::filesystem::path& path);
// One path per line, CR LF, written atomically.
Status WriteListFile(const std::filesystem::path& path, const std::vector<std::string>& paths);

// The data file's text of a complete record: 10 × N + 256 lines.
std::string FormatLibraryData(const TileLibrary& library);
// Fills the luminance index and the block arrays of `library` (whose TileCount comes from its list)
// from a data file's text. On any error `library` is left exactly as it was.
Status ParseLibraryData(const std::string& text, TileLibrary& library);

// Reads `library`'s data file (the list file's name with ".dat"): true when read, false when there
// is none; an error when it cannot be read or is damaged (the record is then left as it was).
Result<bool> ReadLibraryData(const Folders& folders, TileLibrary& library);
// Writes the data file from the record, atomically, unless a file of that name exists already (to
// replace a data file, delete it first).
Status WriteLibraryData(const Folders& folders, const TileLibrary& library);
// Writes the record's data file and, with `withList`, its list file (the record's paths) as one
// set: both are replaced, or on any failure (a full disk) neither is and no temporary file stays.
// The data file is renamed into place first, so a list never names a library without its data.
Status WriteLibraryFiles(const Folders& folders, const TileLibrary& library, bool withList);

// ---- Loading ------------------------------------------------------------------------------------

// One pixel per tile (tile t at x = t − 1): the tile's mean colour, per channel the rounded mean of
// its nine block means.
Bitmap32 TileMeanColours(const TileLibrary& library);

// ---- Libraries of the Libraries folder ----------------------------------------------------------

// The exclusive lock of one library: an flock on ".NAME.lock" in the Libraries folder, held while
// the library's files are created, replaced or computed, so that two programs never write one
// library at once (the list of one with the data of the other). Released when destroyed.
class LibraryLock {
 public:
  enum class Attempt { Taken, Busy };

  LibraryLock() = default;
  LibraryLock(LibraryLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  LibraryLock& operator=(LibraryLock&& other) noexcept;
  ~LibraryLock();

  // Tries to take the lock of the named library without waiting: Taken, or Busy while another
  // program (or another lock of this one) holds it. An error when the name is not a library name
  // or the lock file cannot be opened.
  Result<Attempt> TryLock(const Folders& folders, const std::string& name);
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// The lock file of a library: ".NAME.lock" in the Libraries folder.
std::filesystem::path LockFilePath(const Folders& folders, const std::string& name);

struct LibraryInfo {
  std::string name;                  // without ".lst"
  int tileCount = 0;                 // lines of the list file
  bool dataFilePresent = false;
  std::filesystem::path listFile, dataFile;
};

// The ".jpg", ".jpeg" and ".bmp" pictures of a folder (extensions in any case, names as the file
// system spells them, hidden files left out), and with `subfolders` those of every folder below,
// as a library list names them (ScanPictureFolder).
Result<std::vector<std::string>> FolderPictures(const std::filesystem::path& folder, bool subfolders);

// The list file names ("Name.lst") of the Libraries folder, sorted.
std::vector<std::string> ListLibraries(const Folders& folders);

// What the files of one library hold, the library found by name in any letter case (its own
// spelling in the result); an error when its list file cannot be read.
Result<LibraryInfo> GetLibraryInfo(const Folders& folders, const std::string& name);

}  // namespace tessarik
