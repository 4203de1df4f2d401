/*
 * Exercises the core file operations against real entries in temporary folders: fileExists,
 * copyFile, deleteFile and renameNoReplace. Each test builds entries with TempDir and writeFile,
 * calls one operation, then inspects the folder through readFile, exists and entries. For
 * renameNoReplace, a FakeMoveCalls object made before the call records the move calls in `moves`.
 * It can fail the no-replace rename or the link with a chosen errno, refuse chosen targets or
 * unlinks, or play a file system that ignores letter case, so each fallback path can run whatever
 * the host supports. Tests that need another user's permissions run their check through
 * runUnprivileged and compare the number it returns.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <set>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/file_ops.h"
#include "fake_move_calls.h"
#include "test_support.h"

namespace {

using testing_support::entries;
using testing_support::exists;
using testing_support::FakeMoveCalls;
using testing_support::kMoveForms;
using testing_support::readFile;
using testing_support::TempDir;
using testing_support::writeFile;

// A dangling symlink counts as present, so the check looks at the entry itself, not at its target.
// A path through a regular file and the empty path both give false instead of throwing.
TEST(FileExists, AnyEntryCountsAndNothingElse) {
  TempDir dir;
  writeFile(dir / "file", "x");
  mkdir((dir / "folder").c_str(), 0755);
  // Asserted so that a failed symlink call cannot pass for fileExists missing the link.
  ASSERT_EQ(symlink((dir / "nowhere").c_str(), (dir / "dangling").c_str()), 0);
  EXPECT_TRUE(core::fileExists(dir / "file"));
  EXPECT_TRUE(core::fileExists(dir / "folder"));
  EXPECT_TRUE(core::fileExists(dir / "dangling"));
  EXPECT_FALSE(core::fileExists(dir / "missing"));
  EXPECT_FALSE(core::fileExists(dir / "file/below"));
  EXPECT_FALSE(core::fileExists(""));
}

TEST(CopyFile, CopiesEveryByteAndReplacesTheTargetWhole) {
  std::string big;
  // Byte i is i*7 mod 256; because 7 is odd, the first 256 bytes take every value once (i=37 gives
  // 259 mod 256 = 3).
  for (int i = 0; i < 300000; ++i) big += static_cast<char>(i * 7 % 256);
  // The explicit length 17 keeps the NUL and every byte after it, which a C string would cut off.
  const std::string contents[] = {
      "",
      std::string("\xff\xfe\0\r\n\x80 not UTF-8\r", 17),
      "Имя;Место\n",
      big,
  };
  TempDir dir;
  for (const auto& bytes : contents) {
    writeFile(dir / "a.333", bytes);
    // At 400000 bytes the target outlasts the 300000-byte largest source. A copy that wrote over
    // the target without truncating it would leave a tail and fail the comparison; the empty
    // source checks the case where everything must go.
    writeFile(dir / "a.bkp", std::string(400000, 'o'));  // longer than any source
    core::copyFile(dir / "a.333", dir / "a.bkp");
    EXPECT_EQ(readFile(dir / "a.bkp"), bytes) << bytes.size();
    // The source must come through unchanged.
    EXPECT_EQ(readFile(dir / "a.333"), bytes);
  }
  // A target that does not exist yet is created.
  writeFile(dir / "b.333", "new target");
  core::copyFile(dir / "b.333", dir / "b.bkp");
  EXPECT_EQ(readFile(dir / "b.bkp"), "new target");
}

TEST(CopyFile, MissingSourceFailsAndLeavesTheTarget) {
  TempDir dir;
  writeFile(dir / "a.bkp", "previous copy");
  try {
    // The IoError names the source and is raised before the existing target is touched, so its old
    // content stays.
    core::copyFile(dir / "a.333", dir / "a.bkp");
    FAIL() << "no error";
  } catch (const core::IoError& e) {
    EXPECT_EQ(e.what(), "Unable to open file \"" + dir / "a.333" + "\": File not found");
  }
  EXPECT_EQ(readFile(dir / "a.bkp"), "previous copy");

  // With no previous target, a failed copy leaves no empty or partial file behind.
  EXPECT_THROW(core::copyFile(dir / "a.333", dir / "b.bkp"), core::IoError);
  EXPECT_FALSE(exists(dir / "b.bkp"));
}

TEST(CopyFile, UnwritableTargetFolderIsAccessDenied) {
  TempDir dir;
  writeFile(dir / "a.333", "data");
  // The source readable by anyone, so that only the target folder refuses.
  chmod(dir.path().c_str(), 0755);
  chmod((dir / "a.333").c_str(), 0644);
  // 0555 lets the unprivileged user enter the folder but not create entries in it.
  mkdir((dir / "ro").c_str(), 0555);
  // The lambda returns 0 for the expected message, 2 for any other IoError and 1 when nothing is
  // thrown. A root process would pass the permission check, hence the unprivileged run.
  const int rc = testing_support::runUnprivileged([&] {
    try {
      core::copyFile(dir / "a.333", dir / "ro/a.bkp");
    } catch (const core::IoError& e) {
      return e.what() == "Cannot create file \"" + dir / "ro/a.bkp" + "\": Access denied" ? 0 : 2;
    }
    return 1;
  });
  EXPECT_EQ(rc, 0);
  // No partial target remains in the read-only folder.
  EXPECT_FALSE(exists(dir / "ro/a.bkp"));
}

TEST(DeleteFile, RemovesAFileAndReportsFailure) {
  TempDir dir;
  writeFile(dir / "f", "x");
  EXPECT_TRUE(core::deleteFile(dir / "f"));
  EXPECT_FALSE(exists(dir / "f"));
  // A second delete of the same name reports failure by returning false, not by throwing.
  EXPECT_FALSE(core::deleteFile(dir / "f"));
}

TEST(RenameNoReplace, MovesAFileToAFreeName) {
  TempDir dir;
  writeFile(dir / "img-vantorel.ini", "settings");
  EXPECT_TRUE(core::renameNoReplace(dir / "img-vantorel.ini", dir / "img-vantorel_5-3-13.ini"));
  EXPECT_FALSE(exists(dir / "img-vantorel.ini"));
  EXPECT_EQ(readFile(dir / "img-vantorel_5-3-13.ini"), "settings");
}

// The link points to a name that does not exist, so only a check on the entry itself sees the name
// as taken. The link must still exist afterwards.
TEST(RenameNoReplace, NeverReplacesAnotherEntry) {
  TempDir dir;
  writeFile(dir / "from", "mine");
  writeFile(dir / "to", "theirs");
  ASSERT_EQ(symlink((dir / "nowhere").c_str(), (dir / "link").c_str()), 0);
  EXPECT_FALSE(core::renameNoReplace(dir / "from", dir / "to"));
  EXPECT_FALSE(core::renameNoReplace(dir / "from", dir / "link"));
  EXPECT_EQ(readFile(dir / "from"), "mine");
  EXPECT_EQ(readFile(dir / "to"), "theirs");
  EXPECT_TRUE(exists(dir / "link"));
}

TEST(RenameNoReplace, OwnNameSucceedsAndChangesNothing) {
  TempDir dir;
  writeFile(dir / "f", "same");
  EXPECT_TRUE(core::renameNoReplace(dir / "f", dir / "f"));
  // dir.path() ends with a slash, so this spells the same file through "./"; a differently written
  // path to the same entry is still a no-op.
  EXPECT_TRUE(core::renameNoReplace(dir / "f", dir.path() + "./f"));
  EXPECT_EQ(readFile(dir / "f"), "same");
}

TEST(RenameNoReplace, AnotherLinkOfTheSameFileKeepsBothNames) {
  TempDir dir;
  writeFile(dir / "a.jpg", "photo");
  ASSERT_EQ(link((dir / "a.jpg").c_str(), (dir / "b.jpg").c_str()), 0);
  // Both names are hard links of one file, so the move counts as done while both names remain.
  EXPECT_TRUE(core::renameNoReplace(dir / "a.jpg", dir / "b.jpg"));
  EXPECT_EQ(testing_support::entries(dir.path()), (std::set<std::string>{"a.jpg", "b.jpg"}));
  EXPECT_EQ(readFile(dir / "a.jpg"), "photo");
}

TEST(RenameNoReplace, FailuresReturnFalse) {
  TempDir dir;
  writeFile(dir / "f", "x");
  // Failures come back as false, not as exceptions: a missing source and a target folder that does
  // not exist.
  EXPECT_FALSE(core::renameNoReplace(dir / "missing", dir / "g"));
  EXPECT_FALSE(core::renameNoReplace(dir / "f", dir / "no-folder/g"));
  EXPECT_EQ(readFile(dir / "f"), "x");
}

// Any other refusal is a failure, even where both names lead to one file.
TEST(RenameNoReplace, OnlyANameRefusedAsTakenCanBeTheFileItself) {
  // The fake gives each errno to every move onto b.jpg; `moved` is what renameNoReplace must
  // return for it.
  const struct {
    int error;
    bool moved;
  } cases[] = {{EEXIST, true}, {EROFS, true}, {EIO, false}, {EACCES, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    TempDir dir;
    writeFile(dir / "a.jpg", "photo");
    ASSERT_EQ(link((dir / "a.jpg").c_str(), (dir / "b.jpg").c_str()), 0);
    FakeMoveCalls fake;
    fake.refuseMovesTo(dir / "b.jpg", c.error);
    EXPECT_EQ(core::renameNoReplace(dir / "a.jpg", dir / "b.jpg"), c.moved);
    // Whatever is returned, both links survive.
    EXPECT_EQ(testing_support::entries(dir.path()), (std::set<std::string>{"a.jpg", "b.jpg"}));
  }
}

using Calls = std::vector<std::string>;

// Each form is tried only where the one before it is missing from the file system.
TEST(RenameNoReplace, TakesTheFirstFormTheFileSystemOffers) {
  // noReplaceError and linkError are the errnos the fake gives the no-replace rename and the link
  // (0 lets them succeed), and `moves` is the exact call sequence expected. With {EINVAL, EPERM},
  // the flag is unsupported, so linkat is tried; links are unsupported too, so plain renameat
  // runs. {EXDEV, 0} and {EINVAL, EACCES} are real refusals and stop with false.
  const struct {
    int noReplaceError, linkError;
    bool moved;
    Calls moves;
  } cases[] = {
      {0, 0, true, {"renameat2"}},
      {EINVAL, 0, true, {"renameat2", "linkat"}},
      {ENOSYS, 0, true, {"renameat2", "linkat"}},
      {EOPNOTSUPP, 0, true, {"renameat2", "linkat"}},
      {EINVAL, EPERM, true, {"renameat2", "linkat", "renameat"}},
      {ENOSYS, EOPNOTSUPP, true, {"renameat2", "linkat", "renameat"}},
      {EINVAL, ENOSYS, true, {"renameat2", "linkat", "renameat"}},
      {EXDEV, 0, false, {"renameat2"}},
      {EACCES, 0, false, {"renameat2"}},
      {EINVAL, EACCES, false, {"renameat2", "linkat"}},
      {EINVAL, EXDEV, false, {"renameat2", "linkat"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.noReplaceError << " " << c.linkError);
    TempDir dir;
    writeFile(dir / "a.jpg", "photo");
    FakeMoveCalls fake(c.noReplaceError, c.linkError);
    EXPECT_EQ(core::renameNoReplace(dir / "a.jpg", dir / "b.jpg"), c.moved);
    EXPECT_EQ(fake.moves, c.moves);
    const std::string name = c.moved ? "b.jpg" : "a.jpg";
    // Exactly one name remains: b.jpg after a move and a.jpg otherwise, so the link form also
    // takes the old name away.
    EXPECT_EQ(testing_support::entries(dir.path()), (std::set<std::string>{name}));
    EXPECT_EQ(readFile(dir / name), "photo");
  }
}

TEST(RenameNoReplace, EachFormRefusesATakenName) {
  // kMoveForms lists the errno pairs that steer the call to each form in turn; form.what labels it
  // in the trace.
  for (const auto& form : kMoveForms) {
    SCOPED_TRACE(form.what);
    TempDir dir;
    writeFile(dir / "a.jpg", "mine");
    writeFile(dir / "b.jpg", "theirs");
    ASSERT_EQ(symlink((dir / "nowhere").c_str(), (dir / "link.jpg").c_str()), 0);
    FakeMoveCalls fake(form.noReplaceError, form.linkError);
    EXPECT_FALSE(core::renameNoReplace(dir / "a.jpg", dir / "b.jpg"));
    EXPECT_FALSE(core::renameNoReplace(dir / "a.jpg", dir / "link.jpg"));
    // A plain renameat would replace the target, so it must not be reached here. std::count
    // matches whole strings, so renameat2 and linkat entries are not counted.
    EXPECT_EQ(std::count(fake.moves.begin(), fake.moves.end(), "renameat"), 0);
    EXPECT_EQ(readFile(dir / "a.jpg"), "mine");
    EXPECT_EQ(readFile(dir / "b.jpg"), "theirs");
    // readlink does not end its result with a NUL; the zeroed buffer and the size minus one keep
    // one in place for the std::string below.
    char target[64] = {};
    EXPECT_GT(readlink((dir / "link.jpg").c_str(), target, sizeof target - 1), 0);
    // The dangling link still points where it did, so it was neither replaced nor rewritten.
    EXPECT_EQ(std::string(target), dir / "nowhere");
  }
}

// Whether the folder's file system takes "X" for "x".
bool ignoresLetterCase(const TempDir& dir) {
  // Writes a lower-case name, looks it up in upper case, then removes the probe so it never shows
  // in the folder listings the tests compare.
  writeFile(dir / "case-probe", "");
  const bool ignores = exists(dir / "CASE-PROBE");
  unlink((dir / "case-probe").c_str());
  return ignores;
}

TEST(RenameNoReplace, AChangeOfLetterCaseAloneGivesTheNewSpelling) {
  for (const auto& form : kMoveForms) {
    SCOPED_TRACE(form.what);
    TempDir dir;
    writeFile(dir / "img_0001.jpg", "photo");
    FakeMoveCalls fake(form.noReplaceError, form.linkError);
    // Played where the file system keeps letter case apart.
    if (!ignoresLetterCase(dir)) fake.spelling(dir / "IMG_0001.jpg", dir / "img_0001.jpg");
    // On a case-ignoring file system both spellings name one entry, yet the move must succeed and
    // leave only the new spelling listed.
    EXPECT_TRUE(core::renameNoReplace(dir / "img_0001.jpg", dir / "IMG_0001.jpg"));
    EXPECT_EQ(testing_support::entries(dir.path()), (std::set<std::string>{"IMG_0001.jpg"}));
    EXPECT_EQ(readFile(dir / "IMG_0001.jpg"), "photo");
  }
}

// Whichever of its two steps fails, the photo keeps its old spelling; that counts as done only
// where the name was refused as taken or read-only, as the file's own name is.
TEST(RenameNoReplace, ASpellingThatCannotChangeIsDoneOnlyWhereTheNameIsRefused) {
  // Each errno is tried on the step that moves the file aside to a hidden ".renaming-" name and,
  // separately, on the final move to the new spelling.
  const struct {
    int error;
    bool done;
  } errors[] = {{EIO, false}, {ENOSPC, false}, {EACCES, false}, {EEXIST, true}, {EROFS, true}};
  for (const auto& form : kMoveForms) {
    for (const bool aside : {true, false}) {
      for (const auto& e : errors) {
        SCOPED_TRACE(testing::Message()
                     << form.what << (aside ? ", aside: " : ", final: ") << e.error);
        TempDir dir;
        writeFile(dir / "img_0001.jpg", "photo");
        FakeMoveCalls fake(form.noReplaceError, form.linkError);
        if (!ignoresLetterCase(dir)) fake.spelling(dir / "IMG_0001.jpg", dir / "img_0001.jpg");
        if (aside)
          fake.refuseMovesToNamesStartingWith(dir / ".renaming-", e.error);
        else
          fake.refuseMovesTo(dir / "IMG_0001.jpg", e.error);
        EXPECT_EQ(core::renameNoReplace(dir / "img_0001.jpg", dir / "IMG_0001.jpg"), e.done);
        // In every case the old spelling stays alone, so no hidden name is left behind.
        EXPECT_EQ(testing_support::entries(dir.path()), (std::set<std::string>{"img_0001.jpg"}));
        EXPECT_EQ(readFile(dir / "img_0001.jpg"), "photo");
      }
    }
  }
}

// The names in a folder, the hidden name of a rename onto the file itself as ".renaming-".
std::set<std::string> namesIn(const TempDir& dir) {
  // Each name starting with ".renaming-" is folded to that prefix, so expected sets need not know
  // what follows it; other names pass through as they are.
  std::set<std::string> names;
  for (const auto& name : entries(dir.path()))
    names.insert(name.starts_with(".renaming-") ? ".renaming-" : name);
  return names;
}

// Where hard links work but the no-replace flag does not, a shared sticky folder of another
// user's photos lets a photo be linked under its new name and neither name be unlinked.
TEST(RenameNoReplace, AMoveThatCannotRemoveTheOldNameFails) {
  // Each case runs twice. When only the old name's unlink is refused, the name the move made is
  // removed again; when every unlink is refused, it stays too. For "a free name", a.jpg is linked
  // as b.jpg and a.jpg cannot be unlinked, leaving {a.jpg} or {a.jpg, b.jpg}.
  const struct {
    const char* what;
    const char* to;
    bool otherLink;             // `to` is another hard link of the file
    bool otherSpelling;         // `to` names the file on a file system that ignores letter case
    const char* leftByCleanUp;  // the name the move made, where it cannot be removed again
  } cases[] = {
      {"a free name", "b.jpg", false, false, "b.jpg"},
      {"another link of the file", "b.jpg", true, false, ".renaming-"},
      {"another spelling of the file", "A.jpg", false, true, ".renaming-"},
  };
  for (const auto& c : cases) {
    for (const bool cleanUpRefused : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.what << (cleanUpRefused ? ", clean-up refused" : ""));
      TempDir dir;
      writeFile(dir / "a.jpg", "photo");
      std::set<std::string> left{"a.jpg"};
      if (c.otherLink) {
        // Made before the move, so the expected names already include it.
        ASSERT_EQ(link((dir / "a.jpg").c_str(), (dir / c.to).c_str()), 0);
        left.insert(c.to);
      }
      // EINVAL from the no-replace rename, with working links, selects the link-then-unlink form.
      FakeMoveCalls fake(EINVAL, 0);
      if (c.otherSpelling && !ignoresLetterCase(dir)) fake.spelling(dir / c.to, dir / "a.jpg");
      if (cleanUpRefused) {
        fake.refuseUnlinks();
        // Nothing can take away the name the move made: the file bears it as well.
        left.insert(c.leftByCleanUp);
      } else {
        fake.refuseUnlinks({dir / "a.jpg"});
      }
      // The move reports failure and the photo keeps its old name and content.
      EXPECT_FALSE(core::renameNoReplace(dir / "a.jpg", dir / c.to));
      EXPECT_EQ(namesIn(dir), left);
      EXPECT_EQ(readFile(dir / "a.jpg"), "photo");
    }
  }
}

// The same folder for real, the test acting as another user.
TEST(RenameNoReplace, EachFormFailsOnAnotherUsersPhotoInASharedStickyFolder) {
  // Only root can make a file that the unprivileged run sees as another user's.
  if (geteuid() != 0) GTEST_SKIP() << "needs a file of another user";
  for (const auto& form : kMoveForms) {
    SCOPED_TRACE(form.what);
    TempDir dir;
    ASSERT_EQ(mkdir((dir / "shared").c_str(), 0755), 0);
    // 01777 lets anyone create entries, while the sticky bit stops a user from removing entries
    // they do not own.
    chmod((dir / "shared").c_str(), 01777);
    writeFile(dir / "shared/a.jpg", "photo");
    // 0666 lets the unprivileged user read and write the photo.
    chmod((dir / "shared/a.jpg").c_str(), 0666);
    FakeMoveCalls fake(form.noReplaceError, form.linkError);
    // The lambda returns 1 when the rename claims success, so 0 means it reported failure.
    EXPECT_EQ(testing_support::runUnprivileged([&] {
                return core::renameNoReplace(dir / "shared/a.jpg", dir / "shared/b.jpg") ? 1 : 0;
              }),
              0);
    // The link, where made, cannot be removed again.
    std::set<std::string> left = entries(dir / "shared");
    // Whether b.jpg exists depends on the form, so it is dropped before comparing; nothing else
    // may be left beside a.jpg.
    left.erase("b.jpg");
    EXPECT_EQ(left, (std::set<std::string>{"a.jpg"}));
    EXPECT_EQ(readFile(dir / "shared/a.jpg"), "photo");
  }
}

}  // namespace
