#pragma once
// A disk for the tests of flushing, put in place of the system call of core/flush_calls.h for
// the life of the object: it records each flush with what the file held at that moment, and
// fails the flushes it is told to; every other flush goes to the system.
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "core/flush_calls.h"

namespace testing_support {

class FakeFlushCalls {
 public:
  struct Flush {
    std::string path;  // where the descriptor leads: a temporary file's own name before its rename
    bool folder = false;
    std::string bytes;  // a regular file's whole content
  };

  FakeFlushCalls() : saved_(core::flushCalls) {
    current_ = this;
    core::flushCalls = {fsync};
  }
  ~FakeFlushCalls() {
    core::flushCalls = saved_;
    current_ = nullptr;
  }
  FakeFlushCalls(const FakeFlushCalls&) = delete;
  FakeFlushCalls& operator=(const FakeFlushCalls&) = delete;

  // Flushes of files whose path holds `name` fail with `error`, the first `times` ones (-1: all).
  void failFiles(const std::string& name, int error, int times = -1) {
    failures_.push_back({false, name, error, times});
  }
  void failFolders(int error, int times = -1) { failures_.push_back({true, "", error, times}); }

  std::vector<Flush> files() const { return only(false); }
  std::vector<Flush> folders() const { return only(true); }

  std::function<void(const Flush&)> onFlush;  // at the moment of each flush, before it is done
  std::vector<Flush> flushes;                 // in order

 private:
  struct Failure {
    bool folder;
    std::string name;
    int error;
    int times;
  };

  static int fsync(int fd) {
    FakeFlushCalls& self = *current_;
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    Flush flush;
    std::string path(PATH_MAX, '\0');
    const ssize_t n = ::readlink(link.c_str(), path.data(), path.size());
    flush.path = path.substr(0, n > 0 ? static_cast<size_t>(n) : 0);
    struct stat st;
    if (::fstat(fd, &st) == 0) {
      flush.folder = S_ISDIR(st.st_mode);
      // Opened anew for reading: the writer's descriptor is write-only.
      if (S_ISREG(st.st_mode)) {
        std::ifstream in(link, std::ios::binary);
        flush.bytes.assign(std::istreambuf_iterator<char>(in), {});
      }
    }
    if (self.onFlush) self.onFlush(flush);
    self.flushes.push_back(flush);
    for (Failure& f : self.failures_) {
      if (f.times == 0 || f.folder != flush.folder) continue;
      if (!f.folder && flush.path.find(f.name) == std::string::npos) continue;
      if (f.times > 0) --f.times;
      errno = f.error;
      return -1;
    }
    return self.saved_.fsync(fd);
  }

  std::vector<Flush> only(bool folder) const {
    std::vector<Flush> out;
    for (const Flush& f : flushes)
      if (f.folder == folder) out.push_back(f);
    return out;
  }

  static inline FakeFlushCalls* current_ = nullptr;
  core::FlushCalls saved_;
  std::vector<Failure> failures_;
};

}  // namespace testing_support
