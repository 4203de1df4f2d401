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
#include "core/move_calls.h"
#include "core/text_file.h"
#include "core/unique_fd.h"

namespace core {

bool fileExists(const std::string& path) {
  struct stat st;
  // lstat as well: a dangling link is still an entry that a new file would collide with.
  return stat(path.c_str(), &st) == 0 || lstat(path.c_str(), &st) == 0;
}

namespace {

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
  const UniqueFd closer(source);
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

MoveCalls moveCalls = {::renameat2, ::linkat, ::renameat, ::fstatat, ::unlinkat};

namespace {

// The flag is missing where the file system or the kernel lacks it.
bool noReplaceRefused(int err) { return err == EINVAL || err == ENOSYS || err == EOPNOTSUPP; }

// Hard links are missing on exFAT and on many FUSE and network shares.
bool linkRefused(int err) { return err == EPERM || err == EOPNOTSUPP || err == ENOSYS; }

enum class Moved {
  yes,
  no,  // nothing changed; errno tells why
  // Linked, but the old name could not be removed. Both names may lead to the file then, so
  // this must never pass for a refusal of the file's own name.
  halfway,
};

// Moves to a name that must be free.
Moved moveToFreeName(int fromDir, const char* from, int toDir, const char* to) {
  if (moveCalls.renameat2(fromDir, from, toDir, to, RENAME_NOREPLACE) == 0) return Moved::yes;
  if (!noReplaceRefused(errno)) return Moved::no;
  // A link refuses an existing name just the same.
  if (moveCalls.linkat(fromDir, from, toDir, to, 0) == 0) {
    if (moveCalls.unlinkat(fromDir, from, 0) == 0) return Moved::yes;
    // A sticky folder lets anyone link another user's file but unlink neither name: where the
    // new name cannot be removed again either, the file keeps both.
    moveCalls.unlinkat(toDir, to, 0);
    return Moved::halfway;
  }
  if (!linkRefused(errno)) return Moved::no;
  // Neither form here. A file that appears under the name between the test and the rename is
  // replaced: that window is accepted.
  struct stat st;
  if (moveCalls.fstatat(toDir, to, &st, AT_SYMLINK_NOFOLLOW) == 0) {
    errno = EEXIST;
    return Moved::no;
  }
  return errno == ENOENT && moveCalls.renameat(fromDir, from, toDir, to) == 0 ? Moved::yes
                                                                              : Moved::no;
}

bool sameFile(int aDir, const char* a, int bDir, const char* b) {
  struct stat x, y;
  return moveCalls.fstatat(aDir, a, &x, AT_SYMLINK_NOFOLLOW) == 0 &&
         moveCalls.fstatat(bDir, b, &y, AT_SYMLINK_NOFOLLOW) == 0 && x.st_dev == y.st_dev &&
         x.st_ino == y.st_ino;
}

size_t nameStart(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? 0 : slash + 1;
}

// How a file system refuses a name it takes for the file's own: as taken, or on a read-only
// medium, as read-only.
bool refusedAsTaken(int err) { return err == EEXIST || err == EROFS; }

// `to` names the file `from` itself. Where the file system ignores letter case it can be the
// same entry spelled otherwise: passing through a free hidden name gives the file that spelling.
// Another hard link of the file keeps both names.
bool renameOntoItself(int fromDir, const std::string& from, int toDir, const std::string& to) {
  const size_t fromName = nameStart(from), toName = nameStart(to);
  if (from.compare(fromName, std::string::npos, to, toName) == 0) return true;
  const std::string aside = from.substr(0, fromName) + ".renaming-" + std::to_string(getpid());
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = aside + "-" + std::to_string(attempt);
    const Moved out = moveToFreeName(fromDir, from.c_str(), fromDir, name.c_str());
    if (out == Moved::no && errno == EEXIST) continue;
    // Refused so, the file stays as it is, under its own name. Any other refusal has failed, and
    // so has a move halfway, whose hidden name is gone again wherever it could be removed.
    if (out != Moved::yes) return out == Moved::no && refusedAsTaken(errno);
    const Moved there = moveToFreeName(fromDir, name.c_str(), toDir, to.c_str());
    if (there == Moved::yes) return true;
    const bool ownName = there == Moved::no && refusedAsTaken(errno);
    // Back to the old name, which mends only a refusal of the name.
    return moveToFreeName(fromDir, name.c_str(), fromDir, from.c_str()) == Moved::yes && ownName;
  }
  // Every hidden name is taken: the file stays as it is, under its own name.
  return true;
}

}  // namespace

bool renameNoReplaceAt(int fromDir, const std::string& from, int toDir, const std::string& to) {
  const Moved moved = moveToFreeName(fromDir, from.c_str(), toDir, to.c_str());
  if (moved != Moved::no) return moved == Moved::yes;
  // The file's own name is refused too; any other refusal is a failure whatever the names.
  return refusedAsTaken(errno) && sameFile(fromDir, from.c_str(), toDir, to.c_str()) &&
         renameOntoItself(fromDir, from, toDir, to);
}

bool renameNoReplace(const std::string& from, const std::string& to) {
  return renameNoReplaceAt(AT_FDCWD, from, AT_FDCWD, to);
}

}  // namespace core
