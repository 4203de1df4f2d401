#pragma once
// The failures the program shows to the user. Each carries the exact message of the error box.
#include <stdexcept>
#include <string>

namespace core {

class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A failed file operation: "File not found", "Access denied", "Disk Full", "Invalid filename".
class IoError : public Error {
 public:
  using Error::Error;
};

// A text that is not a signed 32-bit integer: "\"<text>\" is an invalid integer".
class ConvertError : public Error {
 public:
  explicit ConvertError(const std::string& text);
};

// "List index (%d) out of bounds".
class ListIndexError : public Error {
 public:
  explicit ListIndexError(int index);
};

// "Index Out of range Cell[Col=%d Row=%d]".
class GridIndexError : public Error {
 public:
  GridIndexError(int col, int row);
};

// A character the grid XML file cannot hold: "Illegal character".
class XmlError : public Error {
 public:
  XmlError();
};

// An operation the window refuses, e.g. "Cannot focus a disabled or invisible window".
class InvalidOperation : public Error {
 public:
  using Error::Error;
};

// The one place where operating-system errors become the messages the user sees.
std::string ioMessage(int errnum);
[[noreturn]] void throwIoError(int errnum);

}  // namespace core
