#pragma once
// The system call that puts a file's or a folder's bytes on the medium. The program always uses
// the system's own; a test puts another in to see what was flushed and when, and to play a disk
// that fails the flush, as no disk of the test machine does on request.
namespace core {

struct FlushCalls {
  int (*fsync)(int fd);
};

extern FlushCalls flushCalls;

}  // namespace core
