/*
 * Checks renamePhotos, which renames the photos of a PhotoList in list order. Each new name is the
 * given string, a dash and a number counting up from the start, with a lower-case ".jpg". It
 * reports how many renames failed and the last number used, written with at least five digits. The
 * fixture writes each photo with its own name as contents, so a test can trace where every file
 * ended up by comparing the folder's regular files by name and contents. FakeMoveCalls makes the
 * move calls act as on systems where the no-replace flag or hard links fail with given errors.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/photo_list.h"
#include "core/photo_renaming.h"
#include "fake_move_calls.h"
#include "test_support.h"

namespace {

using testing_support::entries;
using testing_support::readFile;
using testing_support::TempDir;
using testing_support::writeFile;

using Contents = std::map<std::string, std::string>;  // file name -> bytes

class PhotoRenaming : public ::testing::Test {
 protected:
  // Each photo holds its first name, so a test can follow it.
  void photos(const std::vector<std::string>& names) {
    for (const auto& name : names) writeFile(dir / name, name);
    list.setDirectory(dir.path());
  }
  // Only regular files are compared, so a folder holding a photo's new name drops out; stat
  // follows links.
  Contents contents() const {
    Contents out;
    for (const auto& name : entries(dir.path())) {
      struct stat st;
      if (stat((dir / name).c_str(), &st) == 0 && S_ISREG(st.st_mode))
        out[name] = readFile(dir / name);
    }
    return out;
  }
  std::vector<std::string> reread() {
    list.reread();
    std::vector<std::string> names;
    for (int i = 0; i < list.count(); ++i) names.push_back(list.name(i));
    return names;
  }

  TempDir dir;
  core::PhotoList list;
};

TEST_F(PhotoRenaming, WorkedExample) {
  photos({"a.jpg", "b.JPG", "c.jpg"});
  // Start 7 with three photos gives 7, 8 and 9, each padded to five digits, and b.JPG's extension
  // becomes lower case.
  const core::PhotoRenaming r = core::renamePhotos(list, "00012", 7);
  EXPECT_EQ(r.failures, 0);
  EXPECT_EQ(r.lastNumber, "00009");
  EXPECT_EQ(contents(), (Contents{{"00012-00007.jpg", "a.jpg"},
                                  {"00012-00008.jpg", "b.JPG"},
                                  {"00012-00009.jpg", "c.jpg"}}));
  EXPECT_EQ(reread(),
            (std::vector<std::string>{"00012-00007.jpg", "00012-00008.jpg", "00012-00009.jpg"}));
}

TEST_F(PhotoRenaming, AFailedRenameStillUsesUpItsNumber) {
  photos({"a.jpg", "b.JPG", "c.jpg"});
  // A folder bears b.JPG's new name; the photo list never shows folders.
  ASSERT_EQ(mkdir((dir / "00012-00008.jpg").c_str(), 0755), 0);
  // c.jpg still gets 9 after b.JPG fails at 8, so numbers follow list positions, not successful
  // renames.
  const core::PhotoRenaming r = core::renamePhotos(list, "00012", 7);
  EXPECT_EQ(r.failures, 1);
  EXPECT_EQ(r.lastNumber, "00009");
  EXPECT_EQ(
      contents(),
      (Contents{{"00012-00007.jpg", "a.jpg"}, {"00012-00009.jpg", "c.jpg"}, {"b.JPG", "b.JPG"}}));
  EXPECT_EQ(reread(), (std::vector<std::string>{"00012-00007.jpg", "00012-00009.jpg", "b.JPG"}));
}

TEST_F(PhotoRenaming, PhotoRemovedSinceTheListWasReadFailsAndAnAddedOneIsLeft) {
  photos({"a.jpg", "b.JPG", "c.jpg"});
  ASSERT_EQ(unlink((dir / "b.JPG").c_str()), 0);
  writeFile(dir / "added.jpg", "added.jpg");
  // b.JPG, gone since the list was read, is the one failure. added.jpg is not in the list, so it
  // keeps its name.
  const core::PhotoRenaming r = core::renamePhotos(list, "00012", 7);
  EXPECT_EQ(r.failures, 1);
  EXPECT_EQ(contents(), (Contents{{"00012-00007.jpg", "a.jpg"},
                                  {"00012-00009.jpg", "c.jpg"},
                                  {"added.jpg", "added.jpg"}}));
}

TEST_F(PhotoRenaming, NumbersPastFiveDigitsKeepAllTheirDigits) {
  photos({"a.jpg", "b.jpg", "c.jpg"});
  // The numbers run 99998, 99999, then 100000: five digits is a minimum width, not a limit.
  const core::PhotoRenaming r = core::renamePhotos(list, "00000", 99998);
  EXPECT_EQ(r.failures, 0);
  EXPECT_EQ(r.lastNumber, "100000");
  EXPECT_EQ(contents(), (Contents{{"00000-99998.jpg", "a.jpg"},
                                  {"00000-99999.jpg", "b.jpg"},
                                  {"00000-100000.jpg", "c.jpg"}}));
}

TEST_F(PhotoRenaming, NumbersPastTheSigned32BitRangeGoOn) {
  photos({"a.jpg", "b.jpg"});
  // INT32_MAX is 2147483647, so the second photo's 2147483648 shows the count does not wrap.
  const core::PhotoRenaming r = core::renamePhotos(list, "00001", INT32_MAX);
  EXPECT_EQ(r.failures, 0);
  EXPECT_EQ(r.lastNumber, "2147483648");
  EXPECT_EQ(contents(),
            (Contents{{"00001-2147483647.jpg", "a.jpg"}, {"00001-2147483648.jpg", "b.jpg"}}));
}

TEST_F(PhotoRenaming, EveryFormOfMoveCountsATakenNameAsAFailure) {
  for (const auto& form : testing_support::kMoveForms) {
    SCOPED_TRACE(form.what);
    // Each form starts from an emptied folder, since the previous form left renamed files behind.
    for (const auto& name : entries(dir.path())) unlink((dir / name).c_str());
    photos({"a.jpg", "b.JPG", "c.jpg"});
    // Taken after the list was read, so the list does not hold it.
    writeFile(dir / "00012-00008.jpg", "other");
    testing_support::FakeMoveCalls fake(form.noReplaceError, form.linkError);
    const core::PhotoRenaming r = core::renamePhotos(list, "00012", 7);
    EXPECT_EQ(r.failures, 1);
    EXPECT_EQ(contents(), (Contents{{"00012-00007.jpg", "a.jpg"},
                                    {"00012-00008.jpg", "other"},
                                    {"00012-00009.jpg", "c.jpg"},
                                    {"b.JPG", "b.JPG"}}));
  }
}

// Where hard links work but the no-replace flag does not, a shared sticky folder of another
// user's photos lets a photo be linked under its new name and its old name not be unlinked.
TEST_F(PhotoRenaming, APhotoThatKeepsItsOldNameCountsAsAFailure) {
  const struct {
    const char* what;
    std::vector<std::string> unlinksRefused;
    Contents after;
  } cases[] = {
      {"the new name removed again",
       {"b.JPG"},
       {{"00012-00007.jpg", "a.jpg"}, {"00012-00009.jpg", "c.jpg"}, {"b.JPG", "b.JPG"}}},
      // Nothing can take the new name away: the photo bears both.
      {"the new name kept",
       {"b.JPG", "00012-00008.jpg"},
       {{"00012-00007.jpg", "a.jpg"},
        {"00012-00008.jpg", "b.JPG"},
        {"00012-00009.jpg", "c.jpg"},
        {"b.JPG", "b.JPG"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& name : entries(dir.path())) unlink((dir / name).c_str());
    photos({"a.jpg", "b.JPG", "c.jpg"});
    // EINVAL makes the no-replace call fail and 0 lets hard links work, so each move links the new
    // name and unlinks the old. refuseUnlinks takes full paths.
    testing_support::FakeMoveCalls fake(EINVAL, 0);
    std::vector<std::string> refused;
    for (const auto& name : c.unlinksRefused) refused.push_back(dir / name);
    fake.refuseUnlinks(refused);
    const core::PhotoRenaming r = core::renamePhotos(list, "00012", 7);
    EXPECT_EQ(r.failures, 1);
    EXPECT_EQ(contents(), c.after);
  }
}

TEST_F(PhotoRenaming, SameNumbersAgainSucceedAndChangeNothing) {
  photos({"a.jpg", "b.JPG"});
  ASSERT_EQ(core::renamePhotos(list, "00003", 1).failures, 0);
  const Contents before = contents();
  reread();
  // The earlier reread put the new names into the list. Renaming a photo to the name it already
  // bears counts as success.
  const core::PhotoRenaming r = core::renamePhotos(list, "00003", 1);
  EXPECT_EQ(r.failures, 0);
  EXPECT_EQ(r.lastNumber, "00002");
  EXPECT_EQ(contents(), before);
}

TEST_F(PhotoRenaming, ShiftedNumbersNeverReplaceAnotherPhoto) {
  photos({"00012-00001.jpg", "00012-00002.jpg", "00012-00003.jpg"});
  const core::PhotoRenaming r = core::renamePhotos(list, "00012", 2);
  // Start 2: the first photo's target 00012-00002 is the second photo, and the second's target
  // 00012-00003 is the third, so both fail. The third moves to 00012-00004, giving two failures
  // and last number 00004.
  EXPECT_EQ(r.failures, 2);
  EXPECT_EQ(r.lastNumber, "00004");
  EXPECT_EQ(contents(), (Contents{{"00012-00001.jpg", "00012-00001.jpg"},
                                  {"00012-00002.jpg", "00012-00002.jpg"},
                                  {"00012-00004.jpg", "00012-00003.jpg"}}));
}

TEST_F(PhotoRenaming, EmptyListRenamesNothing) {
  photos({});
  writeFile(dir / "notes.txt", "x");
  const core::PhotoRenaming r = core::renamePhotos(list, "00012", 7);
  EXPECT_EQ(r.failures, 0);
  // An empty list gives no failures and an empty lastNumber, and non-photo files are not touched.
  EXPECT_EQ(r.lastNumber, "");
  EXPECT_EQ(contents(), (Contents{{"notes.txt", "x"}}));
}

TEST(NewPhotoPath, FolderGetsOneSlashAndTheExtensionIsLowerCase) {
  // A slash is added only when the folder lacks one, and the given string is used as is, a dash
  // included.
  EXPECT_EQ(core::newPhotoPath("/photos/", "00000", "00001"), "/photos/00000-00001.jpg");
  EXPECT_EQ(core::newPhotoPath("/photos", "00012", "100000"), "/photos/00012-100000.jpg");
  EXPECT_EQ(core::newPhotoPath("/", "0000-5", "00001"), "/0000-5-00001.jpg");
}

}  // namespace
