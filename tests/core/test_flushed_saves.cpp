// A written file is on the medium before it replaces the old one, and its folder after that.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "../fake_flush_calls.h"
#include "core/atomic_file.h"
#include "core/disk_flush.h"
#include "core/errors.h"
#include "test_support.h"
#include "write_failure.h"

namespace {

using testing_support::entries;
using testing_support::failureOf;
using testing_support::FakeFlushCalls;
using testing_support::readFile;
using testing_support::TempDir;
using testing_support::writeFile;

// Drops the last character, because folders are recorded without the slash that TempDir paths end
// with ("/tmp/d/" becomes "/tmp/d").
std::string withoutSlash(const std::string& folder) { return folder.substr(0, folder.size() - 1); }

TEST(FlushedSaves, FileIsFlushedWholeBeforeItsRenameAndTheFolderAfterIt) {
  TempDir dir;
  const std::string path = dir / "a.333";
  writeFile(path, "old bytes");
  // 3 << 20 is 3145728 bytes, followed by "end" so that a flush cut short would differ at the
  // tail.
  const std::string bytes = std::string(3 << 20, 'n') + "end";  // well past the writer's buffer
  FakeFlushCalls disk;
  std::vector<std::string> targetAtFlush;
  // Reads the target at each flush. Old bytes at the first show the file is flushed before it
  // replaces the target; new bytes at the second show the folder is flushed after.
  disk.onFlush = [&](const FakeFlushCalls::Flush&) { targetAtFlush.push_back(readFile(path)); };

  core::AtomicFileWriter out(path);
  for (size_t at = 0; at < bytes.size(); at += 4096) out.append(bytes.substr(at, 4096));
  out.commit();

  ASSERT_EQ(disk.flushes.size(), 2u);
  EXPECT_FALSE(disk.flushes[0].folder);
  // The flushed file is the temporary one, not the target.
  EXPECT_NE(disk.flushes[0].path, path);
  EXPECT_EQ(disk.flushes[0].bytes, bytes);
  EXPECT_EQ(targetAtFlush[0], "old bytes");
  EXPECT_TRUE(disk.flushes[1].folder);
  EXPECT_EQ(disk.flushes[1].path, withoutSlash(dir.path()));
  EXPECT_EQ(targetAtFlush[1], bytes);
}

TEST(FlushedSaves, BatchFlushesEachFolderOnceAtItsEnd) {
  TempDir a, b;
  FakeFlushCalls disk;
  {
    // A batch destroyed without finish flushes no folder at all.
    core::FolderFlushBatch unfinished;
    core::writeFileAtomically(a / "dropped", "0");
  }
  EXPECT_TRUE(disk.folders().empty());
  {
    core::FolderFlushBatch batch;
    core::writeFileAtomically(a / "x", "1");
    core::writeFileAtomically(b / "y", "2");
    core::writeFileAtomically(a / "z", "3");
    // Inside a batch, no folder is flushed yet.
    EXPECT_TRUE(disk.folders().empty());
    batch.finish();
  }
  // Two folder flushes for three writes, in the order the folders were first written. The four
  // file flushes include the one from the unfinished batch.
  ASSERT_EQ(disk.folders().size(), 2u);
  EXPECT_EQ(disk.folders()[0].path, withoutSlash(a.path()));
  EXPECT_EQ(disk.folders()[1].path, withoutSlash(b.path()));
  EXPECT_EQ(disk.files().size(), 4u);

  // With the batches gone, a write flushes its folder itself.
  core::writeFileAtomically(b / "y", "4");
  ASSERT_EQ(disk.folders().size(), 3u);
  EXPECT_EQ(disk.flushes.back().path, withoutSlash(b.path()));
}

TEST(FlushedSaves, FailedFlushesFailTheWriteAndUnsupportedFolderFlushesDoNot) {
  enum Kind { File, Folder };
  // A failed file flush fails the save and keeps the old file. Unsupported folder flushes (EINVAL,
  // EOPNOTSUPP, ENOSYS) are ignored, and a single EINTR of either kind is retried. A folder EIO
  // fails the save after the rename.
  const struct {
    Kind kind;
    int error;
    int times;            // -1: every flush
    const char* message;  // "": the write succeeds; a folder's failure names the folder
    bool replaced;
  } cases[] = {
      {File, EIO, -1, "Input/output error", false},
      {File, ENOSPC, -1, "Disk Full", false},
      {File, EDQUOT, -1, "Disk Full", false},
      {File, EINVAL, -1, "Invalid filename", false},  // a regular file must be flushable
      {File, EINTR, 1, "", true},
      {Folder, EINVAL, -1, "", true},
      {Folder, EOPNOTSUPP, -1, "", true},
      {Folder, ENOSYS, -1, "", true},
      {Folder, EINTR, 1, "", true},
      // Renamed by then: the save says it failed, though the new file took the old one's place.
      {Folder, EIO, -1, "Input/output error", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.kind == File ? "file " : "folder ") + std::strerror(c.error));
    TempDir dir;
    const std::string path = dir / "a.333";
    writeFile(path, "previous content\n");
    FakeFlushCalls disk;
    if (c.kind == File)
      disk.failFiles("a.333", c.error, c.times);
    else
      disk.failFolders(c.error, c.times);

    // A folder's message gets a prefix naming the folder without its slash; a file's message and
    // the empty success string are used as they are.
    const std::string expected =
        c.kind == Folder && *c.message
            ? "Cannot flush folder \"" + withoutSlash(dir.path()) + "\": " + c.message
            : c.message;
    EXPECT_EQ(failureOf(path, "new content\n"), expected);

    EXPECT_EQ(readFile(path), c.replaced ? "new content\n" : "previous content\n");
    // No temporary file is left behind in any case.
    EXPECT_EQ(entries(dir.path()), std::set<std::string>{"a.333"});
  }
}

TEST(FlushedSaves, TargetsWrittenInPlaceAreFlushedBeforeTheWriteReturns) {
  const struct {
    const char* name;
    bool sticky;  // else a read-only folder
    int error;
    const char* message;
  } cases[] = {
      {"read-only folder", false, 0, ""},
      {"read-only folder, failing disk", false, EIO, "Input/output error"},
      {"sticky folder refusing the rename", true, 0, ""},
      {"sticky folder refusing the rename, full disk", true, ENOSPC, "Disk Full"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The sticky case needs root to leave a file owned by someone other than the unprivileged
    // user.
    if (c.sticky && geteuid() != 0) continue;  // needs a file of another user
    TempDir dir;
    const std::string folder = dir / "f";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    const std::string path = folder + "/a.333";
    writeFile(path, "previous, longer content");
    // 0666 lets the unprivileged run write the file itself.
    ASSERT_EQ(chmod(path.c_str(), 0666), 0);
    // 0555 stops any new entry in the folder. 01777 lets one be made, but the sticky folder
    // refuses the rename over another user's file, so either way the target is written in place.
    ASSERT_EQ(chmod(folder.c_str(), c.sticky ? 01777 : 0555), 0);
    // 2 << 20 is 2097152 bytes.
    const std::string bytes(2 << 20, 'b');  // the sticky fallback copies it in several reads
    const int rc = testing_support::runUnprivileged([&] {
      FakeFlushCalls disk;
      if (c.error != 0) disk.failFiles(path, c.error);
      // Returns 1 for a wrong message and 2 when no flush of the target held the full new bytes.
      if (failureOf(path, bytes) != c.message) return 1;
      for (const auto& flush : disk.files())
        if (flush.path == path && flush.bytes == bytes) return 0;
      return 2;
    });
    EXPECT_EQ(rc, 0);
    // Content is only checked where the disk did not fail.
    if (c.error == 0) {
      EXPECT_EQ(readFile(path), bytes);
    }
    EXPECT_EQ(entries(folder), std::set<std::string>{"a.333"});
  }
}

// It cannot be opened to be flushed; a save it allows is not refused for that.
TEST(FlushedSaves, FolderThatCannotBeListedStillTakesTheFile) {
  TempDir dir;
  const std::string folder = dir / "drop";
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  writeFile(folder + "/a.333", "old");
  ASSERT_EQ(chmod((folder + "/a.333").c_str(), 0666), 0);
  // 0333 allows creating and renaming entries but not reading the folder.
  ASSERT_EQ(chmod(folder.c_str(), 0333), 0);
  const int rc = testing_support::runUnprivileged(
      [&] { return failureOf(folder + "/a.333", "new").empty() ? 0 : 1; });
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(readFile(folder + "/a.333"), "new");
}

TEST(FlushedSaves, FifosAndDevicesThatCannotBeFlushedAreStillWritten) {
  TempDir dir;
  const std::string pipe = dir / "pipe";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  FakeFlushCalls disk;  // hands each flush to the system, which refuses both
  std::string received;
  // Opening a FIFO for writing blocks until a reader opens it, so the reader runs on its own
  // thread.
  std::thread reader([&] { received = readFile(pipe); });

  EXPECT_EQ(failureOf(pipe, "through the pipe"), "");
  reader.join();
  EXPECT_EQ(failureOf("/dev/null", "into nothing"), "");

  EXPECT_EQ(received, "through the pipe");
  // Both refused flushes are still recorded, each under its own path.
  ASSERT_EQ(disk.flushes.size(), 2u);
  EXPECT_EQ(disk.flushes[0].path, pipe);
  EXPECT_EQ(disk.flushes[1].path, "/dev/null");
}

}  // namespace
