// Just enough JSON for the command line's --json output: strings escaped, numbers as they are,
// objects and arrays written in order with a comma before every member but the first.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace tessarik::json {

inline std::string Quoted(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (c == '\n') {
      quoted += "\\n";
    } else if (c == '\r') {
      quoted += "\\r";
    } else if (c == '\t') {
      quoted += "\\t";
    } else if (byte < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      quoted += escaped;
    } else {
      quoted += c;  // UTF-8 passes through
    }
  }
  return quoted + "\"";
}

// A number when the whole text is one (as the derived quantities print), else a string.
inline std::string NumberOrString(const std::string& text) {
  char* end = nullptr;
  std::strtod(text.c_str(), &end);
  const bool number = !text.empty() && end == text.c_str() + text.size() && text.find_first_of("xXnN") == std::string::npos;
  return number ? text : Quoted(text);
}

// Members of an object or items of an array, separated by commas.
class List {
 public:
  // A compact list stays on one line ("[1, 2]"), as the lists inside an object do.
  List(char open, char close, bool compact = false) : text_(1, open), close_(close), compact_(compact) {}
  void Item(const std::string& value) { Next() += value; }
  void Member(std::string_view name, const std::string& value) { Next() += Quoted(name) + ": " + value; }
  std::string Close() const { return text_ + (first_ || compact_ ? "" : "\n") + close_; }

 private:
  std::string& Next() {
    if (compact_) text_ += first_ ? "" : ", ";
    else text_ += first_ ? "\n  " : ",\n  ";
    first_ = false;
    return text_;
  }
  std::string text_;
  char close_;
  bool compact_;
  bool first_ = true;
};

}  // namespace tessarik::json
