#pragma once
// Text files as the program reads them: a line ends at LF, CR or CR LF; a last line without a
// line end is still a line; a line end at the very end starts no further line.
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "core/unique_fd.h"

namespace core {

// The whole file; failures throw IoError ("File not found", "Access denied", ...).
// A folder of that name fails with "Access denied".
std::string readWholeFile(const std::string& path);
// For reading a file piece by piece: opened and refused as readWholeFile does it; the caller
// closes the descriptor.
int openFileForReading(const std::string& path);
// Up to `room` bytes, 0 at the end of the file; failures throw IoError.
size_t readSome(int fd, char* to, size_t room);

class LineSplitter {
 public:
  explicit LineSplitter(std::string_view data) : data_(data) {}
  bool atEnd() const { return pos_ >= data_.size(); }
  // The next line without its line end; an empty line once the data is used up.
  std::string_view next();

 private:
  static constexpr size_t kUnknown = static_cast<size_t>(-1);
  std::string_view data_;
  size_t pos_ = 0;
  size_t nextCr_ = kUnknown;  // the next CR at or after pos_, or the size
};

// A file read line by line through a buffer of modest size, so a large file is never held
// whole. Opening and reading throw IoError as readWholeFile does.
class LineReader {
 public:
  explicit LineReader(const std::string& path);
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  bool atEnd();
  // The next line without its line end, valid until the next call; an empty line once the
  // file is used up.
  std::string_view next() {
    // Inline for the common case, an LF before the next CR within the bytes at hand.
    if (begin_ < end_ && nextCr_ != kUnknown && nextCr_ >= begin_) {
      const char* data = buf_.get();
      if (const void* lf = std::memchr(data + begin_, '\n', nextCr_ - begin_)) {
        const size_t end = static_cast<size_t>(static_cast<const char*>(lf) - data);
        const std::string_view line(data + begin_, end - begin_);
        begin_ = end + 1;
        return line;
      }
    }
    return nextSlow();
  }
  // Whether any byte read so far is NUL; lets callers skip searching each line for one.
  bool sawNul() const { return sawNul_; }

 private:
  static constexpr size_t kUnknown = static_cast<size_t>(-1);
  std::string_view nextSlow();
  void fill();
  UniqueFd fd_;
  std::unique_ptr<char[]> buf_;
  size_t capacity_ = 0;
  size_t begin_ = 0;  // the unread bytes are [begin_, end_)
  size_t end_ = 0;
  size_t nextCr_ = kUnknown;  // as in LineSplitter, within the buffer
  bool eof_ = false;
  bool sawNul_ = false;
};

}  // namespace core
