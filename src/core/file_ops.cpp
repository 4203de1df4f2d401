#include "core/file_ops.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "core/atomic_file.h"
#include "core/text_file.h"

namespace core {

bool fileExists(const std::string& path) {
  struct stat st;
  // lstat as well: a dangling link is still an entry that a new file would collide with.
  return stat(path.c_str(), &st) == 0 || lstat(path.c_str(), &st) == 0;
}

void copyFile(const std::string& from, const std::string& to) {
  // The source is read in full first, so a failed read never touches the target.
  writeFileAtomically(to, readWholeFile(from));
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
