// The error model of file, codec and format work: a function returns either its value or an
// `Error` with a user-readable message and the path it concerns. Front ends only display the
// message; they never parse it.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace tessarik {

// What kind of failure an error reports, for front ends whose answer differs (the command line's
// exit status): a file or folder that could not be written (or made, replaced, deleted, locked),
// or anything else (what was asked for cannot be done with this input).
enum class ErrorKind { Other, Write };

struct Error {
  std::string message;  // a sentence a user understands, without the path
  std::string path;     // the file or folder concerned, empty when none
  ErrorKind kind = ErrorKind::Other;

  // "message: path" or just the message; what a front end shows.
  std::string Describe() const { return path.empty() ? message : message + ": " + path; }
};

template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::move(value)) {}
  Result(Error error) : state_(std::move(error)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() { return std::get<0>(state_); }
  const T& value() const { return std::get<0>(state_); }
  T& operator*() { return value(); }
  const T& operator*() const { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  const Error& error() const { return std::get<1>(state_); }

 private:
  std::variant<T, Error> state_;
};

// For operations that return nothing but may fail.
struct Done {};
using Status = Result<Done>;
inline Status Ok() { return Done{}; }

}  // namespace tessarik
