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

namespace {

// Moves to a name that must be free; false, with errno set, when it could not.
bool moveToFreeName(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the flag: link() refuses an existing name just the same.
  if (link(from.c_str(), to.c_str()) != 0) return false;
  if (unlink(from.c_str()) != 0) {
    const int err = errno;
    unlink(to.c_str());
    errno = err;
    return false;
  }
  return true;
}

bool sameFile(const std::string& a, const std::string& b) {
  struct stat x, y;
  return lstat(a.c_str(), &x) == 0 && lstat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev &&
         x.st_ino == y.st_ino;
}

size_t nameStart(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? 0 : slash + 1;
}

// `to` names the file `from` itself. Where the file system ignores letter case it can be the
// same entry spelled otherwise: passing through a free hidden name gives the file that spelling.
// Another hard link of the file keeps both names.
bool renameOntoItself(const std::string& from, const std::string& to) {
  const size_t fromName = nameStart(from), toName = nameStart(to);
  if (from.compare(fromName, std::string::npos, to, toName) == 0) return true;
  const std::string aside = from.substr(0, fromName) + ".renaming-" + std::to_string(getpid());
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = aside + "-" + std::to_string(attempt);
    if (!moveToFreeName(from, name)) {
      if (errno == EEXIST) continue;
      return true;  // the file stays as it is, under its own name
    }
    return moveToFreeName(name, to) || moveToFreeName(name, from);
  }
  return true;
}

}  // namespace

bool renameNoReplace(const std::string& from, const std::string& to) {
  if (moveToFreeName(from, to)) return true;
  // The file's own name is refused too (EEXIST, or EROFS on a read-only medium).
  return sameFile(from, to) && renameOntoItself(from, to);
}

}  // namespace core
