#include "core/file_ops.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <span>

#include "core/atomic_file.h"
#include "core/errors.h"
#include "core/text_file.h"

namespace core {

bool fileExists(const std::string& path) {
  struct stat st;
  // lstat as well: a dangling link is still an entry that a new file would collide with.
  return stat(path.c_str(), &st) == 0 || lstat(path.c_str(), &st) == 0;
}

namespace {

class ClosedOnExit {
 public:
  explicit ClosedOnExit(int fd) : fd_(fd) {}
  ~ClosedOnExit() { ::close(fd_); }
  ClosedOnExit(const ClosedOnExit&) = delete;
  ClosedOnExit& operator=(const ClosedOnExit&) = delete;

 private:
  int fd_;
};

// Reads the rest of a source only so that a failure of it is thrown.
void readToEnd(int fd) {
  constexpr size_t kScratch = 64 * 1024;
  const std::unique_ptr<char[]> scratch(new char[kScratch]);
  while (readSome(fd, scratch.get(), kScratch) != 0) {
  }
}

}  // namespace

void copyFile(const std::string& from, const std::string& to) {
  int source = -1;
  try {
    source = openFileForReading(from);
  } catch (const IoError& e) {
    throw namingFile(kCannotOpen, from, e);
  }
  ClosedOnExit closer(source);
  bool reading = false;  // which file failed, for the message
  try {
    AtomicFileWriter out(to);
    for (;;) {
      const std::span<char> room = out.room();
      reading = true;
      const size_t n = readSome(source, room.data(), room.size());
      reading = false;
      if (n == 0) break;
      out.advance(n);
    }
    out.commit();  // a failed read never gets here: the writer leaves the target untouched
  } catch (const IoError& e) {
    if (reading) throw namingFile(kCannotRead, from, e);
    // As when the source was read whole before the target was touched: its failure wins.
    try {
      readToEnd(source);
    } catch (const IoError& readError) {
      throw namingFile(kCannotRead, from, readError);
    }
    throw namingFile(kCannotCreate, to, e);
  }
}

bool deleteFile(const std::string& path) { return unlink(path.c_str()) == 0; }

bool renameNoReplace(const std::string& from, const std::string& to) {
  struct stat a, b;
  if (lstat(from.c_str(), &a) != 0) return false;
  // Tested first: RENAME_NOREPLACE refuses a name that is the file's own with EEXIST.
  if (lstat(to.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino) return true;
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the flag: link() refuses an existing name just the same.
  if (link(from.c_str(), to.c_str()) != 0) return false;
  if (unlink(from.c_str()) != 0) {
    unlink(to.c_str());
    return false;
  }
  return true;
}

}  // namespace core
