#include "core/errors.h"

#include <cerrno>
#include <cstring>

#include "core/narrow_encoding.h"

namespace core {

ConvertError::ConvertError(const std::string& text)
    : Error("\"" + text + "\" is an invalid integer") {}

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
  return IoError(std::string(action) + " \"" + narrowToUtf8(path) + "\": " + reason.what());
}

void throwIoError(int errnum) { throw IoError(ioMessage(errnum)); }

}  // namespace core
