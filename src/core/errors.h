#pragma once
// The failures the program shows to the user. Each carries the exact message of the error box.
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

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

// A text that is not a signed 32-bit integer: "\"<text>\" is an invalid integer", the text as
// fitForMessage gives it.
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

// A failure of a named file, worded as the platform words it: the action, the file's full path
// in double quotes, then the reason, e.g. `Cannot create file "/photos/opis.xml": Access denied`.
// The path is given in the locale's encoding and shown as UTF-8, as fitForMessage gives it: a
// name may hold line ends or other control bytes, and a path may be longer than a box can show.
// A written file is made whole in one step (see atomic_file.h), so every failure of it counts as
// its creation.
inline constexpr const char* kCannotOpen = "Unable to open file";
inline constexpr const char* kCannotRead = "Cannot read file";
inline constexpr const char* kCannotCreate = "Cannot create file";
// A folder whose new entries could not be put on the medium after its files were renamed.
inline constexpr const char* kCannotFlushFolder = "Cannot flush folder";
IoError namingFile(const char* action, const std::string& path, const IoError& reason);

// A text read from a file or the system, made fit to quote in a message: what() ends at a NUL
// byte, and the box must fit the screen. Each byte of code 0 to 31 becomes its control picture
// (U+2400 plus the code); a text of more than maxChars characters keeps its start and its end
// around "…", maxChars characters in all, cut between UTF-8 characters. Any other text comes
// back byte for byte.
inline constexpr size_t kMaxQuotedChars = 200;
std::string fitForMessage(std::string_view text, size_t maxChars = kMaxQuotedChars);
// Room enough for any message built around a quoted text.
inline constexpr size_t kMaxMessageChars = 2 * kMaxQuotedChars;

// The one place where operating-system errors become the messages the user sees.
std::string ioMessage(int errnum);
[[noreturn]] void throwIoError(int errnum);

}  // namespace core
