#include "core/errors.h"

#include <cerrno>
#include <cstring>

#include "core/narrow_encoding.h"

namespace core {

namespace {

bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Where the character at s[i] ends: after its first byte and the continuation bytes that follow,
// at most three, so that in damaged text no long run of bytes counts as one character.
size_t charEnd(std::string_view s, size_t i) {
  size_t j = i + 1;
  while (j < s.size() && j - i < 4 && isContinuation(s[j])) ++j;
  return j;
}

void appendShown(std::string& out, std::string_view bytes) {
  for (const char c : bytes) {
    const auto code = static_cast<unsigned char>(c);
    if (code < 0x20) {
      out += "\xE2\x90";  // U+2400 + code is E2 90 followed by 80 + code
      out += static_cast<char>(0x80 + code);
    } else {
      out += c;
    }
  }
}

// Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on the chain of operator+.
std::string quoted(std::string_view text) {
  std::string out = "\"";
  out += fitForMessage(text);
  out += '"';
  return out;
}

}  // namespace

std::string fitForMessage(std::string_view text, size_t maxChars) {
  const size_t headChars = maxChars / 2;
  const size_t tailChars = maxChars > headChars ? maxChars - headChars - 1 : 0;  // "…" between
  size_t chars = 0, headEnd = 0;
  for (size_t i = 0; i < text.size(); i = charEnd(text, i)) {
    if (chars == headChars) headEnd = i;
    ++chars;
  }
  std::string out;
  if (chars <= maxChars) {
    appendShown(out, text);
    return out;
  }
  size_t tailStart = headEnd;
  for (size_t n = headChars; n < chars - tailChars; ++n) tailStart = charEnd(text, tailStart);
  appendShown(out, text.substr(0, headEnd));
  out += "\xE2\x80\xA6";  // …
  appendShown(out, text.substr(tailStart));
  return out;
}

ConvertError::ConvertError(const std::string& text)
    : Error(quoted(text) + " is an invalid integer") {}

ListIndexError::ListIndexError(int index)
    : Error("List index (" + std::to_string(index) + ") out of bounds") {}

GridIndexError::GridIndexError(int col, int row)
    : Error("Index Out of range Cell[Col=" + std::to_string(col) + " Row=" + std::to_string(row) +
            "]") {}

XmlError::XmlError() : Error("Illegal character") {}

std::string ioMessage(int errnum) {
  switch (errnum) {
    case ENOENT:
    case ENOTDIR:
      return "File not found";
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case EEXIST:
    case ETXTBSY:
      return "Access denied";
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return "Disk Full";
    case ENAMETOOLONG:
    case EINVAL:
      return "Invalid filename";
    default:
      return std::strerror(errnum);
  }
}

IoError namingFile(const char* action, const std::string& path, const IoError& reason) {
  return IoError(std::string(action) + " " + quoted(narrowToUtf8(path)) + ": " + reason.what());
}

void throwIoError(int errnum) { throw IoError(ioMessage(errnum)); }

}  // namespace core
