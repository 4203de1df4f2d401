#include "core/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/errors.h"
#include "core/unique_fd.h"

namespace core {

namespace {

// Opens for reading; a folder opens on Linux but is refused as the program's files refuse it.
int openForReading(const std::string& path, struct stat& st) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throwIoError(errno);
  int err = ::fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
  if (err != 0) {
    ::close(fd);
    throwIoError(err);
  }
  return fd;
}

}  // namespace

size_t readSome(int fd, char* to, size_t room) {
  for (;;) {
    const ssize_t n = ::read(fd, to, room);
    if (n >= 0) return static_cast<size_t>(n);
    if (errno != EINTR) throwIoError(errno);
  }
}

int openFileForReading(const std::string& path) {
  struct stat st;
  return openForReading(path, st);
}

std::string readWholeFile(const std::string& path) {
  struct stat st;
  const UniqueFd fd(openForReading(path, st));

  std::string data;
  // The size is only a hint: devices and /proc files report 0 or change while read.
  size_t capacity = S_ISREG(st.st_mode) && st.st_size > 0 ? static_cast<size_t>(st.st_size) : 0;
  data.resize(capacity + 1);
  size_t used = 0;
  for (;;) {
    if (used == data.size()) data.resize(data.size() * 2 + 4096);
    const size_t n = readSome(fd.get(), data.data() + used, data.size() - used);
    if (n == 0) break;
    used += n;
  }
  data.resize(used);
  return data;
}

namespace {

size_t findFrom(const char* data, size_t from, size_t to, char c) {
  const void* hit = std::memchr(data + from, c, to - from);
  return hit ? static_cast<size_t>(static_cast<const char*>(hit) - data) : to;
}

}  // namespace

// The next CR is found once and kept until passed, and each LF search stops at it, so every
// byte is searched about once whether the line ends are LF, CR or CR LF.
std::string_view LineSplitter::next() {
  const size_t size = data_.size();
  if (pos_ >= size) return {};
  const char* data = data_.data();
  if (nextCr_ == kUnknown || nextCr_ < pos_) nextCr_ = findFrom(data, pos_, size, '\r');
  const size_t end = findFrom(data, pos_, nextCr_, '\n');
  const std::string_view line(data + pos_, end - pos_);
  if (end == size)
    pos_ = size;
  else
    pos_ = end + 1 + (data[end] == '\r' && end + 1 < size && data[end + 1] == '\n' ? 1 : 0);
  return line;
}

LineReader::LineReader(const std::string& path) {
  constexpr size_t kBuffer = 256 * 1024;
  struct stat st;
  fd_.reset(openForReading(path, st));
  // A small file needs little more than its size; a larger one is read piece by piece.
  capacity_ = S_ISREG(st.st_mode) && static_cast<size_t>(st.st_size) < kBuffer
                  ? static_cast<size_t>(st.st_size) + 64
                  : kBuffer;
  buf_.reset(new char[capacity_]);
}

void LineReader::fill() {
  if (begin_ > 0) {
    std::memmove(buf_.get(), buf_.get() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  if (end_ == capacity_) {  // one line fills the buffer
    std::unique_ptr<char[]> bigger(new char[capacity_ * 2]);
    std::memcpy(bigger.get(), buf_.get(), end_);
    buf_ = std::move(bigger);
    capacity_ *= 2;
  }
  nextCr_ = kUnknown;
  const size_t n = readSome(fd_.get(), buf_.get() + end_, capacity_ - end_);
  if (n == 0) {
    eof_ = true;
    return;
  }
  if (!sawNul_ && std::memchr(buf_.get() + end_, '\0', n)) sawNul_ = true;
  end_ += n;
}

bool LineReader::atEnd() {
  while (begin_ >= end_ && !eof_) fill();
  return begin_ >= end_;
}

std::string_view LineReader::nextSlow() {
  for (;;) {
    if (begin_ < end_) {
      const char* data = buf_.get();
      if (nextCr_ == kUnknown || nextCr_ < begin_) nextCr_ = findFrom(data, begin_, end_, '\r');
      const size_t end = findFrom(data, begin_, nextCr_, '\n');
      const std::string_view line(data + begin_, end - begin_);
      if (end < end_ && data[end] == '\n') {
        begin_ = end + 1;
        return line;
      }
      if (end + 1 < end_) {  // a CR with the byte after it at hand
        begin_ = end + 1 + (data[end + 1] == '\n' ? 1 : 0);
        return line;
      }
      if (eof_) {  // the last line, with or without a CR
        begin_ = end_;
        return line;
      }
      // Either no line end yet or a CR as the last byte read: the next bytes decide.
    } else if (eof_) {
      return {};
    }
    fill();
  }
}

}  // namespace core
