#pragma once
#include <cstddef>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace core {

// Replaces the content of `path` with `data` so that a failure leaves the old file whole:
// the bytes go to a hidden temporary file in the same folder, renamed over the target once
// complete. A power cut or a pulled drive finds the old file or the new one, whole, and once
// this returns the new one: the temporary file is flushed to the medium before the rename and
// the folder after it, at once or, within an open FolderFlushBatch (disk_flush.h), when that
// batch finishes. A target that exists but cannot be written fails with "Access denied"; the
// old file's permission bits are kept; a symbolic link is written through to the file it
// names; the temporary file is removed on failure, a failed flush of it included, and the old
// file stays. Where the folder allows no new file but the target itself is writable, and for
// targets that are not regular files, the target is written directly and flushed before this
// returns; so is another user's file that a sticky folder does not let the rename replace. A
// failure part-way through a direct write can leave the target torn. A FIFO or a device, which cannot be flushed, is no failure, nor is a file system
// that cannot flush a folder. Failures throw IoError.
void writeFileAtomically(const std::string& path, std::string_view data);

// The same replacement with the bytes streamed, so a large file is never held whole: the
// constructor makes the checks and the temporary file, the bytes appended go through a buffer
// into it, and commit() flushes it and puts it in place. Where writeFileAtomically writes the
// target directly, the bytes are held until commit(), so a failure before it still touches
// nothing. Destroyed without a commit, the writer removes the temporary file and leaves the
// target as it was. Failures throw IoError; a writer that failed only cleans up.
class AtomicFileWriter {
 public:
  explicit AtomicFileWriter(const std::string& path);
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  // Named as std::string's, so that one formatting template serves a string and a file.
  void append(const char* data, size_t size) {
    if (size <= static_cast<size_t>(end_ - pos_)) {
      std::memcpy(pos_, data, size);
      pos_ += size;
    } else {
      appendSlow(data, size);
    }
  }
  void append(std::string_view data) { append(data.data(), data.size()); }
  void push_back(char c) {
    if (pos_ == end_) flush();
    *pos_++ = c;
  }

  // Free buffer space, never empty, for bytes filled in place and then handed over with
  // advance(); lets a copy read straight into the buffer.
  std::span<char> room() {
    if (pos_ == end_) flush();
    return {pos_, static_cast<size_t>(end_ - pos_)};
  }
  void advance(size_t n) { pos_ += n; }

  void commit();

 private:
  void appendSlow(const char* data, size_t size);
  void flush();
  void writeOut(const char* data, size_t size);
  [[noreturn]] void fail(int err);
  void replaceDirectlyFromTemp();

  std::string target_;
  std::string temp_;  // empty once renamed or removed, and when writing directly
  int fd_ = -1;
  bool existed_ = false;
  bool direct_ = false;
  int error_ = 0;     // the failure that ended the writer, repeated to any later use
  std::string held_;  // the bytes for a direct write
  std::unique_ptr<char[]> buffer_;
  char* pos_ = nullptr;
  char* end_ = nullptr;
};

}  // namespace core
