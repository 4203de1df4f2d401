#include "core/disk_flush.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "core/errors.h"
#include "core/flush_calls.h"
#include "core/unique_fd.h"

namespace core {

FlushCalls flushCalls = {::fsync};

namespace {

thread_local FolderFlushBatch* openBatch = nullptr;

// 0 or the error. Only EINTR is retried: after any other failure the kernel may already have
// dropped the dirty pages, and a second fsync would report success for bytes it lost.
int syncRetrying(int fd) {
  while (flushCalls.fsync(fd) != 0)
    if (errno != EINTR) return errno;
  return 0;
}

// What a FIFO, a device, or a folder on some FUSE and network file systems answer.
bool flushUnsupported(int err) {
  return err == EINVAL || err == ENOTSUP || err == EOPNOTSUPP || err == ENOSYS;
}

// The failure names the folder: the files in it are already renamed, so no file is to blame.
[[noreturn]] void folderFailed(const std::string& folder, int err) {
  throw namingFile(kCannotFlushFolder, folder, IoError(ioMessage(err)));
}

void flushFolderNow(const std::string& folder) {
  const UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd) {
    // A folder that lets us add names but not list them cannot be opened to be flushed; the
    // save that it allows is not refused for that.
    if (errno == EACCES) return;
    folderFailed(folder, errno);
  }
  const int err = syncRetrying(fd.get());
  if (err != 0 && !flushUnsupported(err)) folderFailed(folder, err);
}

}  // namespace

int flushFile(int fd) {
  const int err = syncRetrying(fd);
  if (err == 0 || !flushUnsupported(err)) return err;
  struct stat st;
  return ::fstat(fd, &st) == 0 && !S_ISREG(st.st_mode) ? 0 : err;
}

void flushFolderAfterRename(const std::string& folder) {
  if (!openBatch) return flushFolderNow(folder);
  auto& noted = openBatch->folders_;
  if (std::find(noted.begin(), noted.end(), folder) == noted.end()) noted.push_back(folder);
}

FolderFlushBatch::FolderFlushBatch() : outer_(openBatch) { openBatch = this; }

FolderFlushBatch::~FolderFlushBatch() { close(); }

void FolderFlushBatch::close() {
  if (!open_) return;
  open_ = false;
  openBatch = outer_;
}

void FolderFlushBatch::finish() {
  close();
  for (const std::string& folder : folders_) flushFolderNow(folder);
}

}  // namespace core
