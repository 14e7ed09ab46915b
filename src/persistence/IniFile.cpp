/*
 * Parses INI text into a list of sections, each holding its lines with the raw text and line end
 * kept beside the parsed key and value, so that Text() can rebuild what was read and only edited
 * lines change. Once a document is parsed or written to, sections_[0] is the headerless block
 * before the first header. Every lookup walks the lists in order and stops at the first case-blind
 * match, which is how the first of two duplicates wins. Load and LoadOrEmpty read bytes and pass
 * them to Parse, and Save writes Text() through an atomic file write.
 */
#include "persistence/IniFile.h"

#include <charconv>
#include <system_error>
#include <unordered_set>

#include "core/AtomicFile.h"
#include "core/FileReading.h"

namespace tessarik {
namespace {

// The UTF-8 byte order mark. Parse strips it only at the very start of the text and records it, so
// Text() writes it back first.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Only the ends are cleared of spaces, tabs and CRs; inner blanks stay, so " a b " gives "a b".
std::string_view Trim(std::string_view s) {
  // A stray CR (one before the line's end, or at the end of the last line) is blank too: kept in a
  // value it would be lost at the next save, and the value would change.
  const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Only A to Z change. The bytes of UTF-8 multibyte characters are all 0x80 or above and pass
// unchanged, so non-ASCII names match only when spelled identically.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Case-blind equality, with no trimming: "Main" matches "MAIN" but not "Main ", so callers trim
// before comparing.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

// The form of a name that SameName compares: ASCII letters in lower case.
std::string LowerName(std::string_view name) {
  std::string lower(name);
  for (char& c : lower) c = LowerAscii(c);
  return lower;
}

// A CR or LF inside a name or value would end the line early and corrupt the file.
std::string OneLine(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return out;
}

// std::from_chars accepts a leading minus but not a plus, so a plus is stripped here and must be
// followed by a digit, which stops "+-5" from reading as -5. The whole string must be consumed and
// must fit an int: "+12" gives 12 and "-7" gives -7, while "12px" stops early and "99999999999" is
// out of range, both giving nullopt.
std::optional<int> ParseDecimal(std::string_view s) {
  if (!s.empty() && s.front() == '+') {
    s.remove_prefix(1);
    if (s.empty() || s.front() < '0' || s.front() > '9') return std::nullopt;
  }
  int value = 0;
  const char* end = s.data() + s.size();
  const auto [ptr, ec] = std::from_chars(s.data(), end, value, 10);
  if (ec != std::errc() || ptr != end || s.empty()) return std::nullopt;
  return value;
}

}  // namespace

Result<IniFile> IniFile::Load(const std::filesystem::path& path) {
  std::string bytes;
  // A failed read becomes an Error carrying the reader's message and the path; only bytes from a
  // successful read reach Parse.
  if (const FileRead read = ReadRegularFile(path, bytes); !read.ok()) return Error{read.Message(), path.string()};
  return Parse(bytes);
}

Result<IniFile> IniFile::LoadOrEmpty(const std::filesystem::path& path) {
  std::string bytes;
  if (const FileRead read = ReadRegularFile(path, bytes); !read.ok()) {
    // Only a Missing problem gives an empty document; any other read problem is still returned, so
    // an unreadable file is not mistaken for an absent one.
    if (read.problem == ReadProblem::Missing) return IniFile();
    return Error{read.Message(), path.string()};
  }
  return Parse(bytes);
}

IniFile IniFile::Parse(std::string_view text) {
  IniFile ini;
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    ini.byteOrderMark_ = true;
    text.remove_prefix(kByteOrderMark.size());
  }
  // The headerless leading section is made first, so lines before any header have a home and
  // sections_.back() always exists.
  ini.sections_.emplace_back();
  bool firstLine = true;
  while (!text.empty()) {
    const size_t lf = text.find('\n');
    std::string_view raw = text.substr(0, lf);
    text.remove_prefix(lf == std::string_view::npos ? text.size() : lf + 1);
    std::string end;
    // end stays empty for a last line with no LF. Text() then writes lineEnd_ after that line, so
    // such a file gains a final line end when saved.
    if (lf != std::string_view::npos) end = "\n";
    // A CR before the LF makes the end "\r\n". A CR ending text that has no LF is dropped, and end
    // stays empty.
    if (!raw.empty() && raw.back() == '\r') {
      raw.remove_suffix(1);
      if (!end.empty()) end = "\r\n";
    }
    // Only the first line's end counts, and only if it has one: "a=1\r\nb=2\n" gives lineEnd_
    // "\r\n" for every line added later.
    if (firstLine && !end.empty()) ini.lineEnd_ = end;
    firstLine = false;

    const std::string_view trimmed = Trim(raw);
    // A header needs '[' as the first non-blank character and a ']' somewhere after it. The name
    // is the trimmed text up to the first ']', so "  [ Main ] ;x" is named "Main" and keeps its
    // whole raw line. A '[' with no ']' falls through as an ordinary line.
    if (!trimmed.empty() && trimmed.front() == '[') {
      const size_t close = trimmed.find(']');
      if (close != std::string_view::npos) {
        Section section;
        section.name = std::string(Trim(trimmed.substr(1, close - 1)));
        section.hasHeader = true;
        section.header = std::string(raw);
        section.headerEnd = end;
        ini.sections_.push_back(std::move(section));
        continue;
      }
    }
    Line line{std::string(raw), {}, {}, end};
    const size_t eq = trimmed.find('=');
    // Key and value are filled only for lines that do not start with ';' and hold an '='. The key
    // is the text before the first '=', so "a=b=c" has key "a" and value "b=c". "=x" gets an empty
    // key, which every lookup skips.
    if (!trimmed.empty() && trimmed.front() != ';' && eq != std::string_view::npos) {
      line.key = std::string(Trim(trimmed.substr(0, eq)));
      line.value = std::string(Trim(trimmed.substr(eq + 1)));
    }
    ini.sections_.back().lines.push_back(std::move(line));
  }
  return ini;
}

// Each header and line is followed by its own end or, when that is empty, by lineEnd_; the byte
// order mark comes first.
std::string IniFile::Text() const {
  std::string out;
  if (byteOrderMark_) out += kByteOrderMark;
  for (const Section& section : sections_) {
    if (section.hasHeader) {
      out += section.header;
      out += section.headerEnd.empty() ? lineEnd_ : section.headerEnd;
    }
    for (const Line& line : section.lines) {
      out += line.raw;
      out += line.end.empty() ? lineEnd_ : line.end;
    }
  }
  return out;
}

Status IniFile::Save(const std::filesystem::path& path, Durability durability, PathOrigin origin) const {
  return WriteFileAtomically(path, Text(), "Could not save the file", durability, origin);
}

IniFile::Section* IniFile::FindSection(std::string_view name) {
  // Reuses the const lookup; the cast removes only the const that as_const added to this non-const
  // object.
  return const_cast<Section*>(std::as_const(*this).FindSection(name));
}

const IniFile::Section* IniFile::FindSection(std::string_view name) const {
  // The headerless leading section is skipped, so no name, not even an empty one, reaches the
  // lines before the first header.
  name = Trim(name);
  for (const Section& section : sections_) {
    if (section.hasHeader && SameName(section.name, name)) return &section;
  }
  return nullptr;
}

const IniFile::Line* IniFile::FindLine(const Section& section, std::string_view key) {
  // Comments and blank lines have empty keys and never match; the first matching key line is
  // returned.
  key = Trim(key);
  for (const Line& line : section.lines) {
    if (!line.key.empty() && SameName(line.key, key)) return &line;
  }
  return nullptr;
}

bool IniFile::IsBlank() const {
  // Any header, even one over an empty section, makes the document non-blank. Only leading lines
  // that trim to nothing count as blank.
  for (const Section& section : sections_) {
    if (section.hasHeader) return false;
    for (const Line& line : section.lines)
      if (!Trim(line.raw).empty()) return false;
  }
  return true;
}

bool IniFile::SectionExists(std::string_view section) const { return FindSection(section) != nullptr; }

bool IniFile::ValueExists(std::string_view section, std::string_view key) const {
  const Section* s = FindSection(section);
  return s != nullptr && FindLine(*s, key) != nullptr;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view fallback) const {
  const Section* s = FindSection(section);
  const Line* line = s != nullptr ? FindLine(*s, key) : nullptr;
  // An existing key with an empty value gives "", not the fallback.
  return line != nullptr ? line->value : std::string(fallback);
}

std::optional<int> IniFile::FindInteger(std::string_view section, std::string_view key) const {
  const Section* s = FindSection(section);
  const Line* line = s != nullptr ? FindLine(*s, key) : nullptr;
  if (line == nullptr) return std::nullopt;
  // A missing key and an unparsable value both give nullopt; ReadInteger folds either into its
  // fallback.
  return ParseDecimal(line->value);
}

int IniFile::ReadInteger(std::string_view section, std::string_view key, int fallback) const {
  return FindInteger(section, key).value_or(fallback);
}

void IniFile::WriteString(std::string_view sectionName, std::string_view key,
                          std::string_view value) {
  // The value is not trimmed here, so the raw line keeps it as given, while the stored value is
  // trimmed just as Parse would trim it on reload.
  const std::string cleanKey = OneLine(Trim(key));
  const std::string cleanValue = OneLine(value);

  // AddSection does nothing when the section exists, so the FindSection that follows always finds
  // it.
  AddSection(sectionName);
  Section* section = FindSection(sectionName);

  for (Line& line : section->lines) {
    if (!line.key.empty() && SameName(line.key, cleanKey)) {
      // The first matching line is rebuilt from the file's key spelling, "=" and the new value, so
      // "Key = 1" becomes "Key=2". Its line end is kept. Later duplicates are left in place and
      // stay shadowed.
      line.raw = line.key + "=" + cleanValue;
      line.value = std::string(Trim(cleanValue));
      return;
    }
  }
  // After the last non-blank line, so that blank lines separating sections stay where they are.
  size_t at = section->lines.size();
  while (at > 0 && Trim(section->lines[at - 1].raw).empty()) --at;
  // For lines "a=1", "", "" the scan stops at 1, so the new key lands between "a=1" and the blank
  // lines. Its empty end takes the document's line end.
  section->lines.insert(section->lines.begin() + static_cast<std::ptrdiff_t>(at),
                        Line{cleanKey + "=" + cleanValue, cleanKey, std::string(Trim(cleanValue)), {}});
}

bool IniFile::AddSection(std::string_view name) {
  // An existing name, matched case-blind after trimming, gives false and changes nothing.
  if (FindSection(name) != nullptr) return false;
  // A default-constructed IniFile has no sections; this restores the headerless leading one before
  // the new header.
  if (sections_.empty()) sections_.emplace_back();
  // Keep a blank line between the previous content and the new section.
  bool anyContent = false;
  for (const Section& s : sections_) anyContent = anyContent || s.hasHeader || !s.lines.empty();
  Section& last = sections_.back();
  const bool endsBlank = !last.lines.empty() && Trim(last.lines.back().raw).empty();
  // The blank line is added to the last section so that it is written before the new header. A
  // new, empty document gets none, so its first line is the header.
  if (anyContent && !endsBlank) last.lines.push_back(Line{});
  Section created;
  created.name = OneLine(Trim(name));
  created.hasHeader = true;
  created.header = "[" + created.name + "]";
  sections_.push_back(std::move(created));
  return true;
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, int value) {
  WriteString(section, key, std::to_string(value));
}

bool IniFile::DeleteKey(std::string_view sectionName, std::string_view key) {
  Section* section = FindSection(sectionName);
  if (section == nullptr) return false;
  key = Trim(key);
  const size_t before = section->lines.size();
  // Every matching line is removed, not only the first, so a duplicate further down cannot surface
  // after the delete; true when any line went.
  std::erase_if(section->lines,
                [&](const Line& line) { return !line.key.empty() && SameName(line.key, key); });
  return section->lines.size() != before;
}

bool IniFile::EraseSection(std::string_view name) {
  name = Trim(name);
  const size_t before = sections_.size();
  // Every headed section with that name goes, with its lines; the leading headerless section is
  // never removed.
  std::erase_if(sections_, [&](const Section& s) { return s.hasHeader && SameName(s.name, name); });
  return sections_.size() != before;
}

std::vector<std::string> IniFile::Sections() const {
  // One pass with the names seen so far: a store may hold tens of thousands of sections.
  std::vector<std::string> names;
  std::unordered_set<std::string> seen;
  for (const Section& section : sections_) {
    // Names are compared in lower case, and the first spelling is kept: "Main" then "MAIN" lists
    // only "Main".
    if (section.hasHeader && seen.insert(LowerName(section.name)).second) names.push_back(section.name);
  }
  return names;
}

std::vector<std::string> IniFile::Keys(std::string_view sectionName) const {
  std::vector<std::string> keys;
  const Section* section = FindSection(sectionName);
  if (section == nullptr) return keys;
  std::unordered_set<std::string> seen;
  for (const Line& line : section->lines) {
    if (!line.key.empty() && seen.insert(LowerName(line.key)).second) keys.push_back(line.key);
  }
  return keys;
}

}  // namespace tessarik
