/*
 * Checks how readPhotoNames picks and orders the photos of a folder, and how PhotoList keeps that
 * list. The cases expect a name ending in ".jpg" in any letter case that names a regular file,
 * directly or through symbolic links. Folders, broken links and names hidden by a single leading
 * dot are left out. Order is by upper-cased bytes in C and C.UTF-8 and by collation in a Russian
 * locale, with equal keys kept in byte order. PhotoList reads again only for a new directory
 * string or on reread, and name throws ListIndexError outside the list.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/photo_list.h"
#include "test_support.h"

using core::PhotoList;
using core::readPhotoNames;
using testing_support::TempDir;
using testing_support::writeFile;
using Names = std::vector<std::string>;

namespace {

// Sets the process locale for one test and puts the previous one back.
class LocaleScope {
 public:
  // The locale in force at construction is saved. A set that fails returns false, and the
  // destructor still restores the saved locale.
  LocaleScope() : saved_(std::setlocale(LC_ALL, nullptr)) {}
  ~LocaleScope() { std::setlocale(LC_ALL, saved_.c_str()); }
  bool set(const char* name) { return std::setlocale(LC_ALL, name) != nullptr; }

 private:
  std::string saved_;
};

void touch(const TempDir& dir, const std::string& name) { writeFile(dir / name, "x"); }

}  // namespace

TEST(PhotoList, TakesOnlyVisibleJpgFilesInCaseInsensitiveOrder) {
  TempDir dir;
  for (const char* n : {"B.JPG", "a.jpg", "c.Jpg", ".hidden.jpg", "x.jpeg"}) touch(dir, n);
  ASSERT_EQ(mkdir((dir / "d.jpg").c_str(), 0755), 0);
  EXPECT_EQ(readPhotoNames(dir.path()), (Names{"a.jpg", "B.JPG", "c.Jpg"}));
}

TEST(PhotoList, NameRules) {
  struct Case {
    const char* name;
    bool taken;
  };
  // Per these cases a leading "..", unlike a single leading dot, does not hide a name, and ".jpg"
  // must end the name exactly.
  const Case cases[] = {
      {"..x.jpg", true}, {"..jpg", true},      {".x.jpg", false},  {".jpg", false},
      {"X.jPg", true},   {"x.jpg.bak", false}, {"x.jpeg", false},  {"jpg", false},
      {"x_jpg", false},  {"x.jpg ", false},    {"фото.JPG", true}, {"x.gpj", false},
  };
  TempDir dir;
  for (const Case& c : cases) touch(dir, c.name);
  Names taken = readPhotoNames(dir.path());
  for (const Case& c : cases) {
    bool found = std::find(taken.begin(), taken.end(), c.name) != taken.end();
    EXPECT_EQ(found, c.taken) << '"' << c.name << '"';
  }
}

TEST(PhotoList, FollowsLinksToRegularFilesOnly) {
  TempDir dir;
  touch(dir, "real.txt");
  ASSERT_EQ(mkdir((dir / "sub").c_str(), 0755), 0);
  ASSERT_EQ(symlink("real.txt", (dir / "tofile.jpg").c_str()), 0);
  ASSERT_EQ(symlink("sub", (dir / "tofolder.jpg").c_str()), 0);
  ASSERT_EQ(symlink("missing", (dir / "broken.jpg").c_str()), 0);
  ASSERT_EQ(symlink("tofile.jpg", (dir / "chain.JPG").c_str()), 0);
  // chain.JPG reaches a regular file through two links, while the links to a folder or to nothing
  // are left out; real.txt fails on its extension.
  EXPECT_EQ(readPhotoNames(dir.path()), (Names{"chain.JPG", "tofile.jpg"}));
}

TEST(PhotoList, SortsByUpperCasedBytesInTheCLocale) {
  // "_" after the letters shows upper-casing (lower-casing would put it first); "[" after "B"
  // shows the case is ignored; Cyrillic letters are bytes here and are not case-folded.
  const Names expected = {"a.jpg",   "B.jpg",   "DSC_0010.JPG", "DSC_009.jpg", "dsc_1.jpg",
                          "img.jpg", "imz.jpg", "im_.jpg",      "z.jpg",       "[.jpg",
                          "Я.jpg",   "а.jpg",   "я.jpg"};
  for (const char* locale : {"C", "C.UTF-8"}) {
    LocaleScope scope;
    ASSERT_TRUE(scope.set(locale));
    TempDir dir;
    // Files are made in reverse so creation order cannot give the expected order. "DSC_0010" sorts
    // before "DSC_009" since '1' (0x31) is below '9' (0x39), and "imz" before "im_" since 'Z' is
    // 0x5A and '_' is 0x5F.
    for (auto it = expected.rbegin(); it != expected.rend(); ++it) touch(dir, *it);
    EXPECT_EQ(readPhotoNames(dir.path()), expected) << locale;
  }
}

TEST(PhotoList, KeepsNamesThatCompareEqualInByteOrder) {
  TempDir dir;
  for (const char* n : {"img_1.jpg", "b.jpg", "IMG_1.JPG", "Img_1.Jpg"}) touch(dir, n);
  // The three spellings of img_1 share one upper-cased key, so raw bytes break the tie: 'I' (0x49)
  // comes before 'i' (0x69), and 'M' (0x4D) before 'm' (0x6D).
  EXPECT_EQ(readPhotoNames(dir.path()), (Names{"b.jpg", "IMG_1.JPG", "Img_1.Jpg", "img_1.jpg"}));
}

TEST(PhotoList, FollowsTheLocaleCollation) {
  LocaleScope scope;
  TempDir locales;
  // Without an installed ru_RU.UTF-8, the locale is built with localedef into a temporary folder.
  // LOCPATH points there only for the setlocale call and is then restored or removed, so other
  // tests see the old environment.
  if (!scope.set("ru_RU.UTF-8")) {
    std::string cmd =
        "localedef -i ru_RU -f UTF-8 '" + locales.path() + "ru_RU.UTF-8' >/dev/null 2>&1";
    const char* old = std::getenv("LOCPATH");
    std::string saved = old ? old : "";
    if (std::system(cmd.c_str()) == 0) {
      setenv("LOCPATH", locales.path().c_str(), 1);
      bool ok = scope.set("ru_RU.UTF-8");
      if (old)
        setenv("LOCPATH", saved.c_str(), 1);
      else
        unsetenv("LOCPATH");
      if (!ok) GTEST_SKIP() << "ru_RU.UTF-8 cannot be loaded";
    } else {
      GTEST_SKIP() << "ru_RU.UTF-8 is not available";
    }
  }
  TempDir dir;
  // By bytes "Б" would come before "а"; "\xff" is not UTF-8 and goes last.
  for (const char* n : {"\xff.jpg", "в.jpg", "Б.jpg", "яблоко.jpg", "а.jpg", "Яблоко.jpg"})
    touch(dir, n);
  EXPECT_EQ(readPhotoNames(dir.path()),
            (Names{"а.jpg", "Б.jpg", "в.jpg", "Яблоко.jpg", "яблоко.jpg", "\xff.jpg"}));
}

TEST(PhotoList, FolderThatCannotBeReadGivesEmptyList) {
  TempDir dir;
  touch(dir, "a.jpg");
  EXPECT_TRUE(readPhotoNames(dir / "missing/").empty());
  EXPECT_TRUE(readPhotoNames(dir / "a.jpg").empty());
  EXPECT_TRUE(readPhotoNames("").empty());
  ASSERT_EQ(chmod(dir.path().c_str(), 0), 0);
  // Mode 0 is checked from an unprivileged process, since root reads past permission bits. The
  // lambda's true is expected back as 1.
  EXPECT_EQ(testing_support::runUnprivileged([&] { return readPhotoNames(dir.path()).empty(); }),
            1);
}

TEST(PhotoList, SameFolderStringReadsOnce) {
  TempDir dir;
  touch(dir, "a.jpg");
  PhotoList list;
  list.setDirectory(dir.path());
  ASSERT_EQ(list.count(), 1);
  touch(dir, "b.jpg");
  list.setDirectory(dir.path());
  // dir.path() is the same string as before, so the list stays at one entry although b.jpg now
  // exists.
  EXPECT_EQ(list.count(), 1);

  // The same folder spelled otherwise is another string, so it is read.
  std::string bare = dir.path().substr(0, dir.path().size() - 1);
  list.setDirectory(bare);
  EXPECT_EQ(list.directory(), bare);
  ASSERT_EQ(list.count(), 2);
  EXPECT_EQ(list.name(1), "b.jpg");

  touch(dir, "c.jpg");
  list.reread();
  EXPECT_EQ(list.count(), 3);
  EXPECT_EQ(list.directory(), bare);
}

TEST(PhotoList, FirstFolderIsAlwaysRead) {
  PhotoList list;
  list.setDirectory("");
  EXPECT_EQ(list.count(), 0);
  EXPECT_EQ(list.directory(), "");
}

TEST(PhotoList, NameOutsideTheListThrows) {
  TempDir dir;
  touch(dir, "a.jpg");
  touch(dir, "b.jpg");
  PhotoList list;
  list.setDirectory(dir.path());
  for (int index : {-1, 2}) {
    try {
      list.name(index);
      ADD_FAILURE() << index;
    } catch (const core::ListIndexError& e) {
      EXPECT_EQ(std::string(e.what()), "List index (" + std::to_string(index) + ") out of bounds");
    }
  }
  list.clear();
  // After clear the list is empty, so even index 0 lies outside it.
  EXPECT_THROW(list.name(0), core::ListIndexError);
}
