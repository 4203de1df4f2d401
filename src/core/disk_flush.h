#pragma once
// What puts a saved file on the medium before the save counts as done: a file's bytes before
// its rename, the folder's new entry after it.
#include <string>
#include <vector>

namespace core {

// Flushes a written file; 0, or the error that fails the write. A FIFO or a device, which has
// nothing of its own to keep, is no failure.
int flushFile(int fd);

// After a rename in `folder`, flushes the folder: at once, or at the end of the batch open on
// this thread. A file system that cannot flush a folder is no failure. Throws IoError.
void flushFolderAfterRename(const std::string& folder);

// While it is open on its thread, renames note their folder instead of flushing it; finish()
// flushes each noted folder once, so that several files saved into one folder wait for it only
// once. A batch that ends without finish(), as when a step of the save failed, flushes nothing.
class FolderFlushBatch {
 public:
  FolderFlushBatch();
  ~FolderFlushBatch();
  FolderFlushBatch(const FolderFlushBatch&) = delete;
  FolderFlushBatch& operator=(const FolderFlushBatch&) = delete;

  // Closes the batch; throws IoError for the first folder that fails.
  void finish();

 private:
  friend void flushFolderAfterRename(const std::string& folder);
  void close();

  std::vector<std::string> folders_;
  FolderFlushBatch* outer_;
  bool open_ = true;
};

}  // namespace core
