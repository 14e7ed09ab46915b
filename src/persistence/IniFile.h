// An INI document: named sections of "key=value" lines, as used by the settings store, project
// files and language files.
//
// Conventions:
//  - Section and key names are matched without regard to ASCII case; the spelling found in the
//    file is kept when a value is overwritten.
//  - Names and values are trimmed of blanks and tabs; the bytes are otherwise kept as they are
//    (UTF-8 text passes through untouched).
//  - The first occurrence of a section or key wins when a name appears twice.
//  - Everything that is not a value being changed is kept on write: comments (";"), blank lines,
//    lines without "=", and the order of sections and keys. New keys go after the last key of
//    their section, new sections at the end.
//  - CR LF and LF line ends are read; each line read keeps its own end, and new lines take the end
//    of the document's first line (LF in a new document). A UTF-8 byte order mark is kept.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/AtomicFile.h"
#include "core/Result.h"

namespace tessarik {

class IniFile {
 public:
  IniFile() = default;

  // Reads a file; a missing file is an error.
  static Result<IniFile> Load(const std::filesystem::path& path);
  // Reads a file; a missing file gives an empty document, any other failure is an error.
  static Result<IniFile> LoadOrEmpty(const std::filesystem::path& path);
  // Parses text already in memory.
  static IniFile Parse(std::string_view text);

  // Writes the document atomically: a temporary file beside the target, flushed to disk (unless
  // Unsynced), then renamed over it. On failure the target is untouched and the message says why.
  Status Save(const std::filesystem::path& path, Durability durability = Durability::Synced,
              PathOrigin origin = PathOrigin::Program) const;
  // The document as it would be written.
  std::string Text() const;

  // True when the document holds nothing but blank lines (an empty file among them).
  bool IsBlank() const;
  bool SectionExists(std::string_view section) const;
  bool ValueExists(std::string_view section, std::string_view key) const;

  // The trimmed value, or `fallback` when the key does not exist.
  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view fallback = {}) const;
  // The value when the whole of it is a decimal integer (optional sign) that fits an int,
  // else `fallback`.
  int ReadInteger(std::string_view section, std::string_view key, int fallback) const;
  // The value as an integer, nullopt when missing or not a decimal integer.
  std::optional<int> FindInteger(std::string_view section, std::string_view key) const;

  // Sets a value, creating the section and key as needed. Line breaks in a value would split the
  // line, so each CR or LF is written as a blank.
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void WriteInteger(std::string_view section, std::string_view key, int value);

  // Adds an empty section at the end unless one of that name exists; returns whether it added.
  bool AddSection(std::string_view section);

  // Removes one key; returns whether it existed.
  bool DeleteKey(std::string_view section, std::string_view key);
  // Removes a section with all its lines; returns whether it existed.
  bool EraseSection(std::string_view section);

  // Section names in file order (as spelled in the file), each once.
  std::vector<std::string> Sections() const;
  // Key names of a section in file order, each once; empty when the section does not exist.
  std::vector<std::string> Keys(std::string_view section) const;

 private:
  struct Line {
    std::string raw;    // the line as read (without its line end) or as written
    std::string key;    // trimmed key name; empty for comments, blank and other lines
    std::string value;  // trimmed value of a key line
    std::string end;    // "\r\n" or "\n" as read; empty: the document's line end
  };
  struct Section {
    std::string name;         // trimmed name; empty for the lines before the first header
    bool hasHeader = false;   // false only for those leading lines
    std::string header;       // the header line as read
    std::string headerEnd;    // its line end as read; empty: the document's line end
    std::vector<Line> lines;
  };

  Section* FindSection(std::string_view name);
  const Section* FindSection(std::string_view name) const;
  static const Line* FindLine(const Section& section, std::string_view key);

  bool byteOrderMark_ = false;
  std::string lineEnd_ = "\n";  // the end of the first line read, for new lines
  std::vector<Section> sections_;  // sections_[0] holds the lines before the first header
};

}  // namespace tessarik
