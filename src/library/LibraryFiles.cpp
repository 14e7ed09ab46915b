// The list file and the data file of a library: their text, reading them and writing them whole.
#include <algorithm>
#include <cstring>

#include "core/Arith.h"
#include "core/AtomicFile.h"
#include "core/FileSet.h"
#include "core/FileReading.h"
#include "core/Format.h"
#include "library/LibraryMgt.h"
#include "persistence/Folders.h"

namespace tessarik {

namespace {

// Compared byte for byte by EndsWith, so a name ending in ".LST" is not taken as having the
// extension: ListFileName("a.LST") gives "a.LST.lst".
constexpr const char* kListExtension = ".lst";
constexpr const char* kDataExtension = ".dat";
// Each data-file field is exactly this many characters: AppendFields writes "%5d" and DataReader
// cuts each line at multiples of it, so the two must stay equal.
constexpr int kFieldWidth = 5;

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Missing and unreadable files share one message built from errno. A folder or a pipe/device gets
// its own message. Each error carries the path.
Result<std::string> ReadWholeFile(const std::filesystem::path& path, const char* what) {
  std::string bytes;
  const FileRead read = ReadRegularFile(path, bytes);
  const std::string library = std::string("The library's ") + what;
  switch (read.problem) {
    case ReadProblem::None: return bytes;
    case ReadProblem::Folder: return Error{library + " is a folder", path.string()};
    case ReadProblem::NotAFile: return Error{library + " is a named pipe or a device, not a file", path.string()};
    case ReadProblem::Missing:
    case ReadProblem::Unreadable: break;
  }
  return Error{library + " cannot be opened: " + std::strerror(read.errorNumber), path.string()};
}

// One line of the data file: its fields, each "%5d", then CR LF.
void AppendFields(std::string& text, std::initializer_list<int> values) {
  char field[16];
  for (int v : values) {
    std::snprintf(field, sizeof field, "%5d", v);
    text += field;
  }
  text += "\r\n";
}

// Reads the data file's lines in order, each as fields of five characters taken by position.
class DataReader {
 public:
  // Only a reference to the text is kept, so the string must outlive the reader, as the caller's
  // text does in ParseLibraryData.
  explicit DataReader(const std::string& text) : text_(text) {}

  // The next line's `count` fields, each checked against [lo, hi] and named by `names` in a
  // message; false with `error` set otherwise.
  bool Next(int count, const int* lo, const int* hi, int* values, const char* const* names) {
    // line_ counts the lines already read, so line_ + 1 is the line that was wanted.
    if (pos_ >= text_.size()) return Fail(Format("The library's data file ends early, at line %d", line_ + 1));
    size_t end = text_.find('\n', pos_);
    const bool lastLine = end == std::string::npos;
    if (lastLine) end = text_.size();
    size_t length = end - pos_;
    if (length > 0 && text_[pos_ + length - 1] == '\r') --length;
    const char* begin = text_.data() + pos_;
    // On the last line without a line feed this moves pos_ past the text's size, so the next call
    // reports that the file ends early.
    pos_ = end + 1;
    ++line_;
    // Field f is the characters [5f, 5f + 5) of the line. Characters beyond the last wanted field
    // are ignored. Example: "  128   42\r\n" read with count 2 gives 128 and 42.
    for (int f = 0; f < count; ++f) {
      const size_t offset = static_cast<size_t>(f) * kFieldWidth;
      if (length < offset + kFieldWidth) {
        // A last line cut short is what a file that was not written to its end looks like.
        if (lastLine) return Fail(Format("The library's data file ends early, within line %d", line_));
        return Fail(Format("Line %d of the library's data file is too short", line_));
      }
      const char* c = begin + offset;
      const char* stop = c + kFieldWidth;
      while (c < stop && *c == ' ') ++c;
      // Leading spaces are skipped, but a space after a digit is not a digit: "12 3 " fails as not
      // a number rather than reading 12.
      if (c == stop) return Fail(Format("Line %d of the library's data file holds an empty field", line_));
      int value = 0;
      for (; c < stop; ++c) {
        if (*c < '0' || *c > '9')
          return Fail(Format("Line %d of the library's data file holds a field that is not a number", line_));
        value = value * 10 + (*c - '0');
      }
      // Five digits at most, so value never exceeds 99999 before this range check.
      if (value < lo[f] || value > hi[f])
        return Fail(Format("Line %d of the library's data file holds %s %d, outside %d..%d", line_, names[f], value,
                           lo[f], hi[f]));
      values[f] = value;
    }
    return true;
  }

  // True when nothing but empty lines follows.
  bool AtEnd() const {
    // Blank lines and stray CR or LF bytes after the wanted lines are accepted; any other byte
    // counts as an extra line.
    for (size_t i = pos_; i < text_.size(); ++i)
      if (text_[i] != '\r' && text_[i] != '\n') return false;
    return true;
  }

  const std::string& error() const { return error_; }

 private:
  bool Fail(std::string message) {
    error_ = std::move(message);
    return false;
  }

  const std::string& text_;
  size_t pos_ = 0;
  int line_ = 0;
  std::string error_;
};

}  // namespace

// The rules apply to the name with one trailing ".lst" removed, so ".lst" alone fails as empty.
// The first rule that fails is reported, and the length is checked only after all the others pass.
Status CheckLibraryName(const std::string& name) {
  const std::string libraryName = LibraryName(name);
  const char* rule = nullptr;
  if (libraryName.empty())
    rule = "A library name must not be empty";
  else if (libraryName[0] == '.')
    rule = "A library name must not begin with \".\" (such files are hidden)";
  else if (libraryName.find_first_of("/\\") != std::string::npos)
    rule = "A library name must not hold \"/\" or \"\\\" (it is a file name in the Libraries folder)";
  else if (libraryName.find("..") != std::string::npos)
    rule = "A library name must not hold \"..\"";
  else if (std::any_of(libraryName.begin(), libraryName.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }))
    rule = "A library name must not hold control characters (tabs, line breaks and the like)";
  if (rule != nullptr) return Error{rule, name};
  // The limit is in bytes of the UTF-8 text, not in letters.
  if (libraryName.size() > kMaxLibraryNameBytes)
    return Error{Format("A library name is too long: %zu bytes, at most %zu (letters beyond a-z take two or more), "
                        "as the names of its files are made from it",
                        libraryName.size(), kMaxLibraryNameBytes),
                 name};
  return Ok();
}

std::string ListFileName(const std::string& name) { return EndsWith(name, kListExtension) ? name : name + kListExtension; }

std::string LibraryName(const std::string& listFileName) {
  // The 4 is the length of ".lst".
  return EndsWith(listFileName, kListExtension) ? listFileName.substr(0, listFileName.size() - 4) : listFileName;
}

std::filesystem::path ListFilePath(const Folders& folders, const std::string& listFileName) {
  return folders.libraries / ListFileName(listFileName);
}

std::filesystem::path DataFilePath(const Folders& folders, const std::string& listFileName) {
  // The name is first given ".lst" and then stripped of it, so "a" and "a.lst" both give "a.dat".
  return folders.libraries / (LibraryName(ListFileName(listFileName)) + kDataExtension);
}

// Lines are split at LF with one trailing CR removed. Empty lines stay as entries: "a\r\n\r\nb"
// gives "a", "", "b". A final line break adds no empty entry, because the loop stops when pos
// reaches the size.
Result<std::vector<std::string>> ReadListFile(const std::filesystem::path& path) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return Error{"The library's list file is a folder", path.string()};
  Result<std::string> bytes = ReadWholeFile(path, "list file");
  if (!bytes) return bytes.error();
  const std::string& text = *bytes;
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    size_t length = end - pos;
    if (length > 0 && text[pos + length - 1] == '\r') --length;
    lines.emplace_back(text, pos, length);
    // Checked as each line is added, so a huge file fails as soon as one entry too many is read,
    // without splitting the rest.
    if (static_cast<int>(lines.size()) > kMaxLibraryTiles)
      return Error{Format("The library names more than %d pictures, more than a library may hold", kMaxLibraryTiles),
                   path.string()};
    pos = end + 1;
  }
  return lines;
}

namespace {

// Every path, the last included, is followed by CR LF; ReadListFile reads this back as the same
// entries.
std::string ListFileText(const std::vector<std::string>::const_iterator begin,
                         const std::vector<std::string>::const_iterator end) {
  std::string text;
  for (auto p = begin; p != end; ++p) {
    text += *p;
    text += "\r\n";
  }
  return text;
}

constexpr const char* kListNotSaved = "The library's list file could not be saved";
constexpr const char* kDataNotSaved = "The library's data file could not be saved";

}  // namespace

Status WriteListFile(const std::filesystem::path& path, const std::vector<std::string>& paths) {
  return WriteFileAtomically(path, ListFileText(paths.begin(), paths.end()), kListNotSaved);
}

// Three sections, in the order ParseLibraryData reads them: N lines of sorted luminance and tile
// number (positions 1..N, slot 0 unused), kLevels lines of level starts, then each tile's block
// means with x outer and y inner. The reserve counts 12 characters per index line, 17 per block
// line and 7 per level line.
std::string FormatLibraryData(const TileLibrary& library) {
  const int n = library.TileCount;
  std::string text;
  text.reserve(static_cast<size_t>(n) * (12 + 9 * 17) + kLevels * 7);
  for (int s = 1; s <= n; ++s) AppendFields(text, {library.SortedLum[s], library.SortedTile[s]});
  for (int v = 0; v < kLevels; ++v) AppendFields(text, {library.LumStart[v]});
  for (int t = 1; t <= n; ++t)
    for (int x = 1; x <= kBlockGrid; ++x)
      for (int y = 1; y <= kBlockGrid; ++y)
        AppendFields(text, {library.TileRed(t, x, y), library.TileGreen(t, x, y), library.TileBlue(t, x, y)});
  return text;
}

// library.TileCount must already be set, as it fixes every section's length. Everything is parsed
// into locals and stored only at the end, so a failure leaves the library unchanged. Errors carry
// no path; ReadLibraryData adds it.
Status ParseLibraryData(const std::string& text, TileLibrary& library) {
  const int n = library.TileCount;
  std::vector<int> sortedLum(n + 1, 0), sortedTile(n + 1, 0);
  std::array<int, kLevels> lumStart{};
  std::vector<BlockSignature> blocks(n + 1);
  DataReader reader(text);
  auto failed = [&]() { return Status(Error{reader.error(), ""}); };

  {
    // Tile numbers must lie in 1..N. With N = 0 this section reads no lines.
    const int lo[2] = {0, 1}, hi[2] = {kMaxLuminance, n};
    const char* const names[2] = {"the luminance", "the tile number"};
    int v[2];
    for (int s = 1; s <= n; ++s) {
      if (!reader.Next(2, lo, hi, v, names)) return failed();
      sortedLum[s] = v[0];
      sortedTile[s] = v[1];
    }
  }
  {
    // Level entries are sorted positions 1..N; an empty library holds 0 and 1.
    const int lo[1] = {n == 0 ? 0 : 1}, hi[1] = {std::max(n, 1)};
    const char* const names[1] = {"the level start"};
    for (int level = 0; level < kLevels; ++level)
      if (!reader.Next(1, lo, hi, &lumStart[level], names)) return failed();
  }
  {
    // The 0..255 range makes the uint8_t casts below exact.
    const int lo[3] = {0, 0, 0}, hi[3] = {255, 255, 255};
    const char* const names[3] = {"the red block mean", "the green block mean", "the blue block mean"};
    int v[3];
    for (int t = 1; t <= n; ++t) {
      for (int x = 1; x <= kBlockGrid; ++x) {
        for (int y = 1; y <= kBlockGrid; ++y) {
          if (!reader.Next(3, lo, hi, v, names)) return failed();
          const int i = BlockIndex(x, y);
          blocks[t].red[i] = static_cast<uint8_t>(v[0]);
          blocks[t].green[i] = static_cast<uint8_t>(v[1]);
          blocks[t].blue[i] = static_cast<uint8_t>(v[2]);
        }
      }
    }
  }
  // More lines than N pictures need: the data file was written for another list.
  if (!reader.AtEnd())
    return Error{Format("The library's data file holds more lines than its %d pictures need", n), ""};

  // Reached only when every line parsed and nothing followed, so the four members are replaced
  // together.
  library.SortedLum = std::move(sortedLum);
  library.SortedTile = std::move(sortedTile);
  library.LumStart = lumStart;
  library.blocks = std::move(blocks);
  return Ok();
}

// Gives false when no data file exists (also when existence cannot be determined), an error when
// it exists but cannot be read or parsed, and true when the library's index and block means were
// loaded.
Result<bool> ReadLibraryData(const Folders& folders, TileLibrary& library) {
  const std::filesystem::path path = DataFilePath(folders, library.name);
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return false;
  Result<std::string> bytes = ReadWholeFile(path, "data file");
  if (!bytes) return bytes.error();
  Status parsed = ParseLibraryData(*bytes, library);
  // The parse message gains the data file's path here.
  if (!parsed) return Error{parsed.error().message, path.string()};
  return true;
}

Status WriteLibraryData(const Folders& folders, const TileLibrary& library) {
  const std::filesystem::path path = DataFilePath(folders, library.name);
  std::error_code ec;
  // An existing data file is kept as it is and counts as success; only a missing one is written.
  if (std::filesystem::exists(path, ec)) return Ok();
  return WriteFileAtomically(path, FormatLibraryData(library), kDataNotSaved);
}

Status WriteLibraryFiles(const Folders& folders, const TileLibrary& library, bool withList) {
  FileSet files;
  // Both files are handed to one FileSet and committed by a single Commit call.
  files.Add(DataFilePath(folders, library.name), FormatLibraryData(library), kDataNotSaved);
  if (withList) {
    // TilePaths slot 0 is not a picture and is left out, so the list holds entries 1..end. An
    // empty TilePaths writes an empty list.
    const auto first = library.TilePaths.empty() ? library.TilePaths.end() : library.TilePaths.begin() + 1;
    files.Add(ListFilePath(folders, library.name), ListFileText(first, library.TilePaths.end()), kListNotSaved);
  }
  return files.Commit();
}

// A one-row picture with pixel t − 1 for tile t, each channel the rounded mean of the tile's
// kBlocks block means; the arguments go blue, green, red, then alpha 255. An empty library gives a
// 0 × 0 picture.
Bitmap32 TileMeanColours(const TileLibrary& library) {
  Bitmap32 colours(library.TileCount, library.TileCount > 0 ? 1 : 0);
  for (int t = 1; t <= library.TileCount; ++t) {
    int sums[3] = {0, 0, 0};
    for (int b = 0; b < kBlocks; ++b) {
      sums[0] += library.blocks[t].red[b];
      sums[1] += library.blocks[t].green[b];
      sums[2] += library.blocks[t].blue[b];
    }
    colours.At(t - 1, 0) = Pixel32{static_cast<uint8_t>(Round(sums[2] / static_cast<double>(kBlocks))),
                                   static_cast<uint8_t>(Round(sums[1] / static_cast<double>(kBlocks))),
                                   static_cast<uint8_t>(Round(sums[0] / static_cast<double>(kBlocks))), 255};
  }
  return colours;
}

}  // namespace tessarik
