#include "core/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/errors.h"

namespace core {

namespace {

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

std::string readWholeFile(const std::string& path) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) throwIoError(errno);
  struct stat st;
  if (::fstat(fd.get(), &st) != 0) throwIoError(errno);
  if (S_ISDIR(st.st_mode)) throwIoError(EISDIR);

  std::string data;
  // The size is only a hint: devices and /proc files report 0 or change while read.
  size_t capacity = S_ISREG(st.st_mode) && st.st_size > 0 ? static_cast<size_t>(st.st_size) : 0;
  data.resize(capacity + 1);
  size_t used = 0;
  for (;;) {
    if (used == data.size()) data.resize(data.size() * 2 + 4096);
    const ssize_t n = ::read(fd.get(), data.data() + used, data.size() - used);
    if (n < 0) {
      if (errno == EINTR) continue;
      throwIoError(errno);
    }
    if (n == 0) break;
    used += static_cast<size_t>(n);
  }
  data.resize(used);
  return data;
}

std::string_view LineSplitter::next() {
  const size_t size = data_.size();
  if (pos_ >= size) return {};
  // Each cached position is found once and reused until the reader passes it, so a file
  // with only CR (or only LF) line ends is still scanned in linear time.
  auto find = [&](char c, size_t& cached) {
    if (cached == kUnknown || cached < pos_) {
      const void* hit = std::memchr(data_.data() + pos_, c, size - pos_);
      cached = hit ? static_cast<size_t>(static_cast<const char*>(hit) - data_.data()) : size;
    }
  };
  find('\n', nextLf_);
  find('\r', nextCr_);
  const size_t end = nextLf_ < nextCr_ ? nextLf_ : nextCr_;
  std::string_view line = data_.substr(pos_, end - pos_);
  if (end == size) {
    pos_ = size;
  } else if (data_[end] == '\r' && end + 1 < size && data_[end + 1] == '\n') {
    pos_ = end + 2;
  } else {
    pos_ = end + 1;
  }
  return line;
}

}  // namespace core
