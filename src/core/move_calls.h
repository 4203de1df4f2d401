#pragma once
// The system calls that the no-replace rename of file_ops is made of. The program always uses
// the system's own; a test puts others in to play a file system that lacks a no-replace form or
// ignores letter case, as no file system of the test machine may, or a shared folder that lets a
// name be added but not removed.
struct stat;

namespace core {

struct MoveCalls {
  int (*renameat2)(int fromDir, const char* from, int toDir, const char* to, unsigned flags);
  int (*linkat)(int fromDir, const char* from, int toDir, const char* to, int flags);
  int (*renameat)(int fromDir, const char* from, int toDir, const char* to);
  int (*fstatat)(int dir, const char* name, struct stat* st, int flags);
  int (*unlinkat)(int dir, const char* name, int flags);
};

extern MoveCalls moveCalls;

}  // namespace core
