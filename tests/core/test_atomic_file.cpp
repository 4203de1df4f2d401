/*
 * Tests core::writeFileAtomically and the streamed writers built on core::AtomicFileWriter. In
 * every case the target ends up either with the new bytes or with its old ones, and nothing else
 * is left in its folder. Each test works in its own TempDir and compares the folder's entries
 * afterwards to catch a leftover temporary file. Checks that need process-wide limits or a dropped
 * privilege run in a forked child through runInChild or testing_support::runUnprivileged, and the
 * exit code carries the verdict back: 0 passes, other numbers tell which check failed. Failures
 * are matched by their message text, such as "Disk Full" or "Access denied".
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>

#include "core/atomic_file.h"
#include "core/errors.h"
#include "core/file_ops.h"
#include "core/grid.h"
#include "core/grid_xml.h"
#include "core/inventory_files.h"
#include "test_support.h"
#include "write_failure.h"

namespace {

using testing_support::readFile;
using testing_support::TempDir;
using testing_support::writeFile;

using testing_support::devFullIntact;
using testing_support::entries;
using testing_support::failureOf;

mode_t modeOf(const std::string& path) {
  struct stat st;
  // lstat reports a symbolic link as itself, not its target. A missing path gives 0, which has no
  // file-type bits, so the S_ISLNK and S_ISFIFO checks fail on it.
  if (lstat(path.c_str(), &st) != 0) return 0;
  return st.st_mode;
}

// Runs fn in a child that may set limits of its own; returns its result or -1.
int runInChild(const std::function<int()>& fn) {
  const pid_t pid = fork();
  // The child leaves through _exit so that it never returns into the test framework. An exit
  // status keeps only eight bits, hence the mask.
  if (pid == 0) _exit(fn() & 0xff);
  int status = 0;
  waitpid(pid, &status, 0);
  // A child killed by a signal, such as SIGXFSZ when it is not ignored, reports -1, which never
  // equals a verdict.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(WriteFileAtomically, ReplacesTheContentAndLeavesOnlyTheTarget) {
  TempDir dir;
  const std::string path = dir / "a.333";
  // The writes go from longer to shorter to empty, so old bytes left past the new end would show
  // up in the reads.
  core::writeFileAtomically(path, "first, longer content\n");
  EXPECT_EQ(readFile(path), "first, longer content\n");
  core::writeFileAtomically(path, "short");
  EXPECT_EQ(readFile(path), "short");
  core::writeFileAtomically(path, "");
  EXPECT_EQ(readFile(path), "");
  EXPECT_EQ(entries(dir.path()), std::set<std::string>{"a.333"});
}

TEST(WriteFileAtomically, KeepsThePermissionBitsOfTheOldFile) {
  TempDir dir;
  // 0444 must still be replaced, since the read shows "new". 02755 carries the set-group-ID bit,
  // which the 07777 mask keeps in the comparison.
  for (mode_t mode : {0600, 0640, 0664, 0705, 0444, 02755}) {
    SCOPED_TRACE(mode);
    const std::string path = dir / "f";
    writeFile(path, "old");
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
    core::writeFileAtomically(path, "new");
    EXPECT_EQ(readFile(path), "new");
    EXPECT_EQ(modeOf(path) & 07777, mode);
    unlink(path.c_str());
  }
}

TEST(WriteFileAtomically, NewFileGetsTheUmaskBits) {
  TempDir dir;
  // The default 0666 with umask 027 gives 0640. The old mask is restored before the check so later
  // tests are unaffected.
  const mode_t saved = umask(027);
  core::writeFileAtomically(dir / "new", "x");
  umask(saved);
  EXPECT_EQ(modeOf(dir / "new") & 07777, 0640u);
}

TEST(WriteFileAtomically, KeepsTheOwnerWhereItCan) {
  // Giving a file to another owner needs root, so other users skip this test.
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a file away";
  TempDir dir;
  const std::string path = dir / "f";
  writeFile(path, "old");
  ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
  core::writeFileAtomically(path, "new");
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, 65534u);
}

TEST(WriteFileAtomically, WritesThroughSymbolicLinks) {
  TempDir dir;
  ASSERT_EQ(mkdir((dir / "real").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((dir / "links").c_str(), 0755), 0);
  struct Case {
    const char* link;
    const char* target;  // as stored in the link
    const char* file;    // what it names, from the temp folder
    bool fileExists;
  };
  const std::string abs = dir / "real/abs";
  const Case cases[] = {
      {"links/abs", abs.c_str(), "real/abs", true},
      {"links/rel", "../real/rel", "real/rel", true},
      {"links/chain", "rel", "real/rel", true},  // a link to the link above
      {"links/dangling", "../real/created", "real/created", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    if (c.fileExists) writeFile(dir / c.file, "old content");
    ASSERT_EQ(symlink(c.target, (dir / c.link).c_str()), 0);
    // Each link must stay a link with its stored target unchanged, while the content lands in the
    // file it finally resolves to. This includes the chain and the dangling link, which creates
    // the file it names.
    core::writeFileAtomically(dir / c.link, c.link);
    EXPECT_EQ(readFile(dir / c.file), c.link);
    EXPECT_TRUE(S_ISLNK(modeOf(dir / c.link)));
    EXPECT_EQ(std::filesystem::read_symlink(dir / c.link).string(), c.target);
  }
  // The resolved folder holds exactly the three files, so no temporary file is left beside the
  // real target either.
  EXPECT_EQ(entries(dir / "real"), (std::set<std::string>{"abs", "rel", "created"}));
}

TEST(WriteFileAtomically, FailuresGiveTheirMessageAndLeaveNoTemporaryFile) {
  TempDir dir;
  ASSERT_EQ(mkdir((dir / "a.333").c_str(), 0755), 0);
  ASSERT_EQ(symlink("/dev/full", (dir / "full.333").c_str()), 0);
  writeFile(dir / "plain", "x");
  struct Case {
    std::string path;
    const char* message;
  };
  const Case cases[] = {
      {dir / "a.333", "Access denied"},
      {dir / "no-such-folder/a.333", "File not found"},
      {dir / "plain/a.333", "File not found"},
      {dir / "full.333", "Disk Full"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(failureOf(c.path, "data"), c.message);
  }
  EXPECT_EQ(entries(dir.path()), (std::set<std::string>{"a.333", "full.333", "plain"}));
  EXPECT_TRUE(devFullIntact());
  // The folder standing at the target's name stays empty.
  EXPECT_TRUE(entries(dir / "a.333").empty());
}

TEST(WriteFileAtomically, FailedWriteKeepsTheOldFileAndRemovesTheTemporaryFile) {
  TempDir dir;
  const std::string path = dir / "a.333";
  writeFile(path, "previous content\n");
  const int rc = runInChild([&] {
    // RLIMIT_FSIZE makes writes past 100 bytes fail with EFBIG instead of killing the child,
    // because SIGXFSZ is ignored. Exit 3 means the limit could not be set.
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{100, 100};  // writes past 100 bytes fail with EFBIG
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 3;
    return failureOf(path, std::string(100000, 'x')) == "Disk Full" ? 0 : 1;
  });
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(readFile(path), "previous content\n");
  EXPECT_EQ(entries(dir.path()), std::set<std::string>{"a.333"});
}

TEST(WriteFileAtomically, TargetThatCannotBeWrittenIsAccessDenied) {
  TempDir dir;
  const std::string path = dir / "a.333";
  writeFile(path, "previous");
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  // The folder allows a new file, so only a check of the target itself can refuse.
  const int rc = testing_support::runUnprivileged(
      [&] { return failureOf(path, "new") == "Access denied" ? 0 : 1; });
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(readFile(path), "previous");
  EXPECT_EQ(entries(dir.path()), std::set<std::string>{"a.333"});
}

TEST(WriteFileAtomically, ReadOnlyFolderWithWritableTargetIsWrittenDirectly) {
  TempDir dir;
  const std::string folder = dir / "ro";
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  writeFile(folder + "/a.333", "previous, longer");
  ASSERT_EQ(chmod((folder + "/a.333").c_str(), 0666), 0);
  // Mode 0555 forbids any new name in the folder, yet the writable target is overwritten in place.
  // The shorter "new" must not keep the old tail. Exits 1 and 2 tell which of the two writes went
  // wrong.
  ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
  const int rc = testing_support::runUnprivileged([&] {
    if (!failureOf(folder + "/a.333", "new").empty()) return 1;
    // A file the folder does not hold yet cannot be made at all.
    return failureOf(folder + "/b.333", "new") == "Access denied" ? 0 : 2;
  });
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(readFile(folder + "/a.333"), "new");
  EXPECT_EQ(entries(folder), std::set<std::string>{"a.333"});
}

TEST(WriteFileAtomically, FifoIsWrittenDirectly) {
  TempDir dir;
  const std::string path = dir / "pipe";
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  std::string received;
  // Opening a FIFO for writing waits for a reader, so the reader thread must be running first. The
  // FIFO must stay a FIFO afterwards.
  std::thread reader([&] { received = readFile(path); });
  core::writeFileAtomically(path, "through the pipe");
  reader.join();
  EXPECT_EQ(received, "through the pipe");
  EXPECT_TRUE(S_ISFIFO(modeOf(path)));
  EXPECT_EQ(entries(dir.path()), std::set<std::string>{"pipe"});
}

TEST(WriteFileAtomically, LongNamesAndLongPathsAreKeptWhole) {
  TempDir dir;
  std::string folder = dir.path();
  for (int i = 0; i < 3; ++i) {
    folder += std::string(120, 'd' + i) + "/";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  }
  // 255 bytes is the longest single name on common Linux file systems. The second write covers
  // replacing such a file, not only creating it.
  const std::string name = std::string(255 - 4, 'n') + ".333";  // the longest name allowed
  core::writeFileAtomically(folder + name, "x");
  core::writeFileAtomically(folder + name, "y");
  EXPECT_EQ(readFile(folder + name), "y");
  EXPECT_EQ(entries(folder), std::set<std::string>{name});
}

// Each of its files is well over the writer's buffer, so a failure near the end comes after
// bytes went to the temporary file.
core::Grid bigGrid(const std::string& lastCell) {
  // 20000 rows of about 15 + 12 + 100 bytes come to roughly 2.5 MB, well past the 1 MiB that
  // limitFileSize allows.
  core::Grid grid(20000);
  for (core::GridRow& row : grid.mutableRows())
    row = {"00000-00000.jpg", "Москва", std::string(100, 'd')};
  // The last cell goes at the very end, so an illegal character there is found only after most
  // bytes are written.
  grid.mutableRows().back()[2] = lastCell;
  return grid;
}

// Makes writes past one megabyte fail with EFBIG ("Disk Full"); for a child only.
bool limitFileSize() {
  signal(SIGXFSZ, SIG_IGN);
  // 1 << 20 is 1048576 bytes.
  const rlimit limit{1 << 20, 1 << 20};
  return setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

TEST(StreamedWrite, FailureMidwayKeepsTheOldFileAndRemovesTheTemporaryFile) {
  struct Case {
    const char* name;
    bool sizeLimit;
    std::function<void(const std::string& folder)> write;  // writes folder + "t.333"
    std::string message;                                   // "%" stands for the folder
  };
  const Case cases[] = {
      {"writer dropped before its commit", false,
       [](const std::string& folder) {
         // 3 << 20 bytes is 3 MiB, appended with no commit. The throw destroys the writer, which
         // must then drop the temporary file.
         core::AtomicFileWriter out(folder + "t.333");
         out.append(std::string(3 << 20, 'n'));
         throw std::runtime_error("dropped");
       },
       "dropped"},
      {"illegal character in the grid XML", false,
       [](const std::string& folder) { core::writeGridXml(bigGrid("\x01"), folder + "t.333"); },
       "Illegal character"},
      {"copy from a source that fails to read", false,
       [](const std::string& folder) { core::copyFile("/proc/self/mem", folder + "t.333"); },
       "Cannot read file \"/proc/self/mem\": " + core::ioMessage(EIO)},
      {"copy", true,
       [](const std::string& folder) { core::copyFile(folder + "big", folder + "t.333"); },
       "Cannot create file \"%t.333\": Disk Full"},
      {"inventory", true,
       [](const std::string& folder) { core::saveInventory(bigGrid(""), folder + "t"); },
       "Disk Full"},
      {"grid XML", true,
       [](const std::string& folder) { core::writeGridXml(bigGrid(""), folder + "t.333"); },
       "Cannot create file \"%t.333\": Disk Full"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    // "big" is 3 MiB, three times the size limit, and serves as the source of the copy case.
    writeFile(dir / "big", std::string(3 << 20, 'b'));
    writeFile(dir / "t.333", "previous content\n");
    const int rc = runInChild([&] {
      // Exit 3 means the limit could not be set, 1 a wrong message and 2 no exception at all.
      if (c.sizeLimit && !limitFileSize()) return 3;
      try {
        c.write(dir.path());
      } catch (const std::exception& e) {
        std::string expected = c.message;
        if (const size_t at = expected.find('%'); at != std::string::npos)
          expected.replace(at, 1, dir.path());
        return e.what() == expected ? 0 : 1;
      }
      return 2;
    });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(readFile(dir / "t.333"), "previous content\n");
    // Only the two files written before the child ran may remain.
    EXPECT_EQ(entries(dir.path()), (std::set<std::string>{"big", "t.333"}));
  }
}

// The document used to be built whole before any file was touched.
TEST(StreamedWrite, IllegalCharacterWinsOverAFailureOfTheFile) {
  TempDir dir;
  ASSERT_EQ(mkdir((dir / "folder.xml").c_str(), 0755), 0);
  const struct {
    std::string path;
    bool sizeLimit;
  } cases[] = {
      {dir / "folder.xml", false},
      {dir / "no-such-folder/t.xml", false},
      {dir / "t.xml", true},  // full before the illegal character is reached
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // Whatever the target's own failure (a folder at the name, a missing folder, or the size limit
    // reached before the bad cell), the XmlError must be what comes out; any other exception gives
    // 1.
    const int rc = runInChild([&] {
      if (c.sizeLimit && !limitFileSize()) return 3;
      try {
        core::writeGridXml(bigGrid("\x01"), c.path);
      } catch (const core::XmlError&) {
        return 0;
      } catch (const std::exception&) {
        return 1;
      }
      return 2;
    });
    EXPECT_EQ(rc, 0);
  }
  // No case leaves a file behind, and the folder at the target's name stays empty.
  EXPECT_EQ(entries(dir.path()), std::set<std::string>{"folder.xml"});
  EXPECT_TRUE(entries(dir / "folder.xml").empty());
}

TEST(StreamedWrite, StickyFolderRefusingTheRenameGetsTheBytesWrittenDirectly) {
  if (geteuid() != 0) GTEST_SKIP() << "needs a file of another user";
  TempDir dir;
  const std::string folder = dir / "shared";
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  // Mode 01777 sets the sticky bit, so an unprivileged user may write root's 0666 file but not
  // rename over it.
  ASSERT_EQ(chmod(folder.c_str(), 01777), 0);
  const std::string path = folder + "/a.333";
  writeFile(path, "root's previous content");
  ASSERT_EQ(chmod(path.c_str(), 0666), 0);
  const std::string bytes = core::format333(bigGrid("last"));
  const int rc = testing_support::runUnprivileged([&] {
    core::AtomicFileWriter out(path);
    // Pieces of 1000 bytes make the roughly 2.5 MB arrive through many small appends.
    for (size_t at = 0; at < bytes.size(); at += 1000) out.append(bytes.substr(at, 1000));
    out.commit();
    return 0;
  });
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(readFile(path), bytes);
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // The owner stays 0, which shows the file was overwritten in place rather than replaced by one
  // of the unprivileged user.
  EXPECT_EQ(st.st_uid, 0u);
  EXPECT_EQ(entries(folder), std::set<std::string>{"a.333"});
}

}  // namespace
