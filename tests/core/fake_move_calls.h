#pragma once
// A file system for the move tests, put in place of the system calls of core/move_calls.h for
// the life of the object: it can lack the no-replace rename or hard links, take a name for
// another spelling of a file as a file system that ignores letter case does, refuse moves to a
// name or to names that begin alike, and refuse to unlink names as a shared sticky folder of
// another user's files does. It records the moves tried.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/move_calls.h"

namespace testing_support {

class FakeMoveCalls {
 public:
  // What renameat2 with RENAME_NOREPLACE and what linkat fail with; 0: they work.
  explicit FakeMoveCalls(int noReplaceError = 0, int linkError = 0)
      : saved_(core::moveCalls), noReplaceError_(noReplaceError), linkError_(linkError) {
    current_ = this;
    core::moveCalls = {renameat2, linkat, renameat, fstatat, unlinkat};
  }
  ~FakeMoveCalls() {
    core::moveCalls = saved_;
    current_ = nullptr;
  }
  FakeMoveCalls(const FakeMoveCalls&) = delete;
  FakeMoveCalls& operator=(const FakeMoveCalls&) = delete;

  // While `file` exists, `alias` names it as well.
  void spelling(const std::string& alias, const std::string& file) {
    alias_ = alias;
    aliasOf_ = file;
  }
  // Every move to `name` fails with `error`, but while `name` is another spelling of a file
  // that is there: that is refused as taken.
  void refuseMovesTo(const std::string& name, int error) {
    refused_ = name;
    refusedError_ = error;
    refusedPrefix_ = false;
  }
  // The same for every name that begins with `prefix`.
  void refuseMovesToNamesStartingWith(const std::string& prefix, int error) {
    refuseMovesTo(prefix, error);
    refusedPrefix_ = true;
  }
  // Unlinks of these paths fail with EPERM; with none given, unlinks of every name do.
  void refuseUnlinks(const std::vector<std::string>& paths = {}) {
    unlinkRefusedAll_ = paths.empty();
    for (const auto& path : paths) unlinkRefused_.insert(pathOf(AT_FDCWD, path.c_str()));
  }

  std::vector<std::string> moves;  // "renameat2", "linkat" or "renameat", in order

 private:
  static FakeMoveCalls& fake() { return *current_; }
  static int fail(int error) {
    errno = error;
    return -1;
  }
  bool aliasTaken(const char* name) const {
    struct stat st;
    return !alias_.empty() && name == alias_ && ::lstat(aliasOf_.c_str(), &st) == 0;
  }
  const char* resolve(const char* name) const { return aliasTaken(name) ? aliasOf_.c_str() : name; }
  bool refuses(const char* to) const {
    return !refused_.empty() &&
           (refusedPrefix_ ? std::string_view(to).starts_with(refused_) : to == refused_);
  }
  // The path of a name relative to a folder's descriptor, its folder without links, so that a
  // refused path matches however the program reached it.
  static std::string pathOf(int dir, const char* name) {
    namespace fs = std::filesystem;
    fs::path path = name;
    if (path.is_relative())
      path = (dir == AT_FDCWD ? fs::current_path()
                              : fs::read_symlink("/proc/self/fd/" + std::to_string(dir))) /
             path;
    return (fs::weakly_canonical(path.parent_path()) / path.filename()).string();
  }
  // The refusals that come before the real call; 0 for none.
  int refusal(const char* to, int formError) const {
    if (formError != 0) return formError;
    // A name taken by the file itself is refused as taken before anything else is tried.
    if (aliasTaken(to)) return EEXIST;
    return refuses(to) ? refusedError_ : 0;
  }

  static int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
    fake().moves.push_back("renameat2");
    if (const int e = fake().refusal(to, fake().noReplaceError_)) return fail(e);
    return ::renameat2(fromDir, from, toDir, to, flags);
  }
  static int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) {
    fake().moves.push_back("linkat");
    if (const int e = fake().refusal(to, fake().linkError_)) return fail(e);
    return ::linkat(fromDir, from, toDir, to, flags);
  }
  static int renameat(int fromDir, const char* from, int toDir, const char* to) {
    fake().moves.push_back("renameat");
    if (fake().refuses(to)) return fail(fake().refusedError_);
    return ::renameat(fromDir, from, toDir, fake().resolve(to));
  }
  static int fstatat(int dir, const char* name, struct stat* st, int flags) {
    return ::fstatat(dir, fake().resolve(name), st, flags);
  }
  static int unlinkat(int dir, const char* name, int flags) {
    const auto& refused = fake().unlinkRefused_;
    if (fake().unlinkRefusedAll_ || (!refused.empty() && refused.contains(pathOf(dir, name))))
      return fail(EPERM);
    return ::unlinkat(dir, fake().resolve(name), flags);
  }

  static inline FakeMoveCalls* current_ = nullptr;
  core::MoveCalls saved_;
  int noReplaceError_, linkError_;
  std::string alias_, aliasOf_;
  std::string refused_;
  int refusedError_ = 0;
  bool refusedPrefix_ = false;
  bool unlinkRefusedAll_ = false;
  std::set<std::string> unlinkRefused_;
};

// The three forms of a no-replace move, as a file system offers them.
struct MoveForm {
  const char* what;
  int noReplaceError, linkError;
};
inline constexpr MoveForm kMoveForms[] = {
    {"renameat2 with RENAME_NOREPLACE", 0, 0},
    {"link and unlink", EINVAL, 0},
    {"a test, then a plain rename", EINVAL, EPERM},
};

}  // namespace testing_support
