/*
 * Checks distributeByPlace. It reads a grid whose data rows start at row 2, with a file name in
 * column 0 and a place in column 1. It makes the place's folder below the photo folder, moves the
 * named photo into it, and returns how many rows failed. Place builds a photo folder one level
 * inside a temporary folder from a Tree and reads the whole result back as a Tree, so each case
 * checks both the failure count and every file, folder and link left behind. The cases cover
 * nested and repeated places, places and names that leave the folder or pass through links, and
 * moves onto taken names under each move form. They also cover folders that cannot be made, which
 * throw IoError and stop the run, as well as folder rights and the locale's narrow encoding.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/errors.h"
#include "core/grid.h"
#include "core/place_distribution.h"
#include "fake_move_calls.h"
#include "test_support.h"

namespace {

using testing_support::readFile;
using testing_support::runUnprivileged;
using testing_support::TempDir;
using testing_support::writeFile;

using Rows = std::vector<std::pair<std::string, std::string>>;  // file name, place
// Path below the root -> contents; a folder's path ends in "/", a symbolic link's contents are
// "-> " and its target.
using Tree = std::map<std::string, std::string>;
// Marks a Tree value as a symbolic link; the text after it is the link target, not file contents.
constexpr std::string_view kLink = "-> ";

// Rows 0 and 1 are headers with a label in cell (1, 1), and entry i of rows goes to grid row i +
// 2. The first setCell argument is 0 for the file name and 1 for the place.
core::Grid gridOf(const Rows& rows) {
  core::Grid grid(static_cast<int>(rows.size()) + 2);
  grid.setCell(1, 1, "Информация:");
  for (size_t i = 0; i < rows.size(); ++i) {
    grid.setCell(0, static_cast<int>(i) + 2, rows[i].first);
    grid.setCell(1, static_cast<int>(i) + 2, rows[i].second);
  }
  return grid;
}

// A photo folder one level down in a fresh folder, so that a way out of it shows in the tree.
class Place {
 public:
  // std::map keys sort a folder's path before the paths below it, as "photos/P/" before
  // "photos/P/a.jpg", so a listed folder is made before its contents. The photo folder is made
  // before the loop, so a Tree need not name it.
  explicit Place(const Tree& before = {}) {
    mkdir(photos().c_str(), 0755);
    for (const auto& [path, contents] : before) {
      if (path.back() == '/')
        mkdir((dir / path).c_str(), 0755);
      else if (contents.starts_with(kLink))
        std::filesystem::create_symlink(contents.substr(kLink.size()), dir / path);
      else
        writeFile(dir / path, contents);
    }
  }
  std::string photos() const { return dir / "photos/"; }
  std::string operator/(const std::string& path) const { return dir / path; }

  // Everything below the fresh folder.
  Tree tree() const {
    Tree out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir.path())) {
      // The temporary folder's path ends in a slash, so rel has no leading one.
      const std::string rel = e.path().string().substr(dir.path().size());
      // is_symlink is tested first because is_directory follows links. The iterator does not
      // descend through directory links by default, so only a link's target is recorded.
      if (e.is_symlink())
        out[rel] = std::string(kLink) + std::filesystem::read_symlink(e.path()).string();
      else if (e.is_directory())
        out[rel + "/"] = "";
      else
        out[rel] = readFile(e.path());
    }
    return out;
  }
  // through is the photo folder's path relative to the temporary folder, so a test can reach the
  // folder through a link.
  int distribute(const Rows& rows, const std::string& through = "photos/") const {
    return core::distributeByPlace(gridOf(rows), dir / through);
  }

 private:
  TempDir dir;
};

TEST(Distribution, MovesEachPhotoIntoItsPlaceAndCountsWhatFailed) {
  const struct {
    const char* what;
    Tree before;
    Rows rows;
    int failed;
    Tree after;
  } cases[] = {
      {"no data rows", {{"photos/a.jpg", "a"}}, {}, 0, {{"photos/", ""}, {"photos/a.jpg", "a"}}},
      {"no places",
       {{"photos/a.jpg", "a"}},
       {{"a.jpg", ""}, {"", ""}},
       0,
       {{"photos/", ""}, {"photos/a.jpg", "a"}}},
      {"one place spread over the grid",
       {{"photos/a.jpg", "a"}, {"photos/b.jpg", "b"}, {"photos/c.jpg", "c"}},
       {{"a.jpg", "Дача"}, {"b.jpg", ""}, {"c.jpg", "Дача"}},
       0,
       {{"photos/", ""},
        {"photos/b.jpg", "b"},
        {"photos/Дача/", ""},
        {"photos/Дача/a.jpg", "a"},
        {"photos/Дача/c.jpg", "c"}}},
      {"letter case and a trailing blank make other places",
       {{"photos/a.jpg", "a"}, {"photos/b.jpg", "b"}, {"photos/c.jpg", "c"}},
       {{"a.jpg", "Москва"}, {"b.jpg", "москва"}, {"c.jpg", "Москва "}},
       0,
       {{"photos/", ""},
        {"photos/Москва/", ""},
        {"photos/Москва/a.jpg", "a"},
        {"photos/москва/", ""},
        {"photos/москва/b.jpg", "b"},
        {"photos/Москва /", ""},
        {"photos/Москва /c.jpg", "c"}}},
      {"a photo gone from the folder still makes its place folder",
       {},
       {{"gone.jpg", "P"}},
       1,
       {{"photos/", ""}, {"photos/P/", ""}}},
      {"an empty file name makes the folder and moves nothing",
       {{"photos/a.jpg", "a"}},
       {{"", "P"}},
       0,
       {{"photos/", ""}, {"photos/a.jpg", "a"}, {"photos/P/", ""}}},
      {"an existing target is not replaced",
       {{"photos/a.jpg", "new"}, {"photos/P/", ""}, {"photos/P/a.jpg", "old"}},
       {{"a.jpg", "P"}},
       1,
       {{"photos/", ""}, {"photos/a.jpg", "new"}, {"photos/P/", ""}, {"photos/P/a.jpg", "old"}}},
      {"a second run uses the folders of the first and counts its moves as done",
       {{"photos/P/", ""}, {"photos/P/a.jpg", "a"}, {"photos/b.jpg", "b"}},
       {{"a.jpg", "P"}, {"b.jpg", "P"}},
       0,
       {{"photos/", ""}, {"photos/P/", ""}, {"photos/P/a.jpg", "a"}, {"photos/P/b.jpg", "b"}}},
      {"a place further down, below a place folder made above it",
       {{"photos/a.jpg", "a"}, {"photos/b.jpg", "b"}},
       {{"a.jpg", "Город"}, {"b.jpg", "Город/Парк"}},
       0,
       {{"photos/", ""},
        {"photos/Город/", ""},
        {"photos/Город/a.jpg", "a"},
        {"photos/Город/Парк/", ""},
        {"photos/Город/Парк/b.jpg", "b"}}},
      {"a leading slash still leads down",
       {{"photos/a.jpg", "a"}},
       {{"a.jpg", "/P"}},
       0,
       {{"photos/", ""}, {"photos/P/", ""}, {"photos/P/a.jpg", "a"}}},
      {"places that climb out are refused, their rows counted unless nameless",
       {{"photos/a.jpg", "a"}, {"photos/b.jpg", "b"}},
       {{"a.jpg", ".."}, {"b.jpg", "a/../.."}, {"", ".."}, {"a.jpg", "x/.."}},
       3,
       {{"photos/", ""}, {"photos/a.jpg", "a"}, {"photos/b.jpg", "b"}}},
      {"names that are no bare file in the folder are refused",
       {{"x", "outside"}, {"photos/sub/", ""}, {"photos/sub/s.jpg", "s"}, {"photos/d.jpg/", ""}},
       {{"../x", "P"}, {"sub/s.jpg", "P"}, {".", "P"}, {"..", "P"}, {"d.jpg", "P"}},
       5,
       {{"x", "outside"},
        {"photos/", ""},
        {"photos/sub/", ""},
        {"photos/sub/s.jpg", "s"},
        {"photos/d.jpg/", ""},
        {"photos/P/", ""}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Place place(c.before);
    // The cases show that rows with an empty place are skipped and that a place folder is made
    // even when its row's photo is missing or nameless. A photo already in its place folder counts
    // as moved, and a place is split at '/' with a leading slash ignored. In the climbing case
    // three rows fail: the nameless row is not counted, and "x/.." fails too although it leads
    // back to the photo folder.
    EXPECT_EQ(place.distribute(c.rows), c.failed);
    EXPECT_EQ(place.tree(), c.after);
  }
}

TEST(Distribution, APlaceThroughASymbolicLinkIsRefusedAndTheRunGoesOn) {
  const Tree before{{"outside/", ""},
                    {"outside/odir/", ""},
                    {"outside/odir/old.jpg", "old"},
                    {"outside/f.jpg", "f"},
                    {"photos/a.jpg", "a"},
                    {"photos/b.jpg", "b"},
                    {"photos/c.jpg", "c"},
                    {"photos/d.jpg", "d"},
                    {"photos/e.jpg", "e"},
                    {"photos/f.jpg", "-> ../outside/f.jpg"},
                    {"photos/L", "-> ../outside/odir"},
                    {"photos/U", "-> .."},
                    {"photos/D", "-> ../outside/nowhere"},
                    {"photos/sub/", ""},
                    {"photos/S", "-> sub"}};
  const Place place(before);
  const int failed = place.distribute({{"a.jpg", "L"},
                                       {"b.jpg", "L/new"},
                                       {"c.jpg", "D"},
                                       {"d.jpg", "U"},
                                       {"e.jpg", "S/P"},
                                       {"e.jpg", "P"},
                                       {"f.jpg", "P"},
                                       {"a.jpg", "L"}});
  // Six rows fail: a.jpg twice and b.jpg through L, c.jpg through the dangling D, d.jpg through U,
  // and e.jpg through S. The later row e.jpg P still moves e, f.jpg moves though it is itself a
  // link, and nothing appears in outside/ or sub/.
  EXPECT_EQ(failed, 6);
  Tree after = before;
  after.erase("photos/e.jpg");
  after.erase("photos/f.jpg");
  after.insert({{"photos/", ""},
                {"photos/P/", ""},
                {"photos/P/e.jpg", "e"},
                // A photo that is itself a link moves as the link.
                {"photos/P/f.jpg", "-> ../outside/f.jpg"}});
  EXPECT_EQ(place.tree(), after);
}

TEST(Distribution, ThePhotoFolderMayBeReachedThroughALink) {
  const Place place(Tree{{"photos/a.jpg", "a"}, {"via", "-> photos"}});
  // A link in the path handed over as the photo folder is followed, unlike a link inside a place.
  EXPECT_EQ(place.distribute({{"a.jpg", "P"}}, "via/"), 0);
  EXPECT_EQ(
      place.tree(),
      (Tree{{"via", "-> photos"}, {"photos/", ""}, {"photos/P/", ""}, {"photos/P/a.jpg", "a"}}));
}

TEST(Distribution, EveryFormOfMoveCountsATakenNameAsAFailure) {
  for (const auto& form : testing_support::kMoveForms) {
    SCOPED_TRACE(form.what);
    const Tree before{{"photos/a.jpg", "new"},   {"photos/b.jpg", "b"},
                      {"photos/c.jpg", "c"},     {"photos/P/", ""},
                      {"photos/P/a.jpg", "old"}, {"photos/P/c.jpg", "-> nowhere"}};
    const Place place(before);
    testing_support::FakeMoveCalls fake(form.noReplaceError, form.linkError);
    // a.jpg fails on the file P/a.jpg, and c.jpg on P/c.jpg, a link to nothing that still counts
    // as taken. b.jpg moves, giving 2.
    EXPECT_EQ(place.distribute({{"a.jpg", "P"}, {"b.jpg", "P"}, {"c.jpg", "P"}}), 2);
    Tree after = before;
    after.erase("photos/b.jpg");
    after.insert({{"photos/", ""}, {"photos/P/b.jpg", "b"}});
    EXPECT_EQ(place.tree(), after);
  }
}

// Where hard links work but the no-replace flag does not, a shared sticky folder of another
// user's photos lets a photo be linked into its place folder and not be unlinked from its own.
TEST(Distribution, APhotoLeftInThePhotoFolderCountsAsAFailure) {
  const struct {
    const char* what;
    std::vector<std::string> unlinksRefused;
    Tree after;
  } cases[] = {
      {"the link in the place folder removed again",
       {"photos/b.jpg"},
       {{"photos/", ""},
        {"photos/b.jpg", "b"},
        {"photos/P/", ""},
        {"photos/P/a.jpg", "a"},
        {"photos/P/c.jpg", "c"}}},
      // Nothing can take the link away: the photo lies in both folders.
      {"the link in the place folder kept",
       {"photos/b.jpg", "photos/P/b.jpg"},
       {{"photos/", ""},
        {"photos/b.jpg", "b"},
        {"photos/P/", ""},
        {"photos/P/a.jpg", "a"},
        {"photos/P/b.jpg", "b"},
        {"photos/P/c.jpg", "c"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Place place(Tree{
        {"photos/a.jpg", "a"}, {"photos/b.jpg", "b"}, {"photos/c.jpg", "c"}, {"photos/P/", ""}});
    testing_support::FakeMoveCalls fake(EINVAL, 0);
    std::vector<std::string> refused;
    for (const auto& path : c.unlinksRefused) refused.push_back(place / path);
    fake.refuseUnlinks(refused);
    // EINVAL makes the no-replace call fail and 0 lets hard links work, so a move links into P and
    // then unlinks from photos/. Only b.jpg's unlink is refused, so a.jpg and c.jpg move and one
    // row fails.
    EXPECT_EQ(place.distribute({{"a.jpg", "P"}, {"b.jpg", "P"}, {"c.jpg", "P"}}), 1);
    EXPECT_EQ(place.tree(), c.after);
  }
}

TEST(Distribution, AFolderThatCannotBeMadeEndsTheRunAtItsRow) {
  const struct {
    const char* what;
    Tree before;
    std::string place;
    const char* message;
  } cases[] = {
      {"parent missing", {}, "Нет/Такого", "File not found"},
      {"a file of that name", {{"photos/P", "file"}}, "P", "Access denied"},
      {"the folder of another place made in this run", {}, "Top/", "Access denied"},
      {"name too long", {}, std::string(300, 'x'), "Invalid filename"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Tree before = c.before;
    before.insert({{"photos/a.jpg", "a"}, {"photos/b.jpg", "b"}, {"photos/c.jpg", "c"}});
    const Place place(before);
    try {
      // Row a.jpg makes Top and moves a before row b.jpg throws, and c.jpg's row is never reached,
      // so no Below folder appears. "Top/" names the folder made for "Top" in this same run, which
      // the cases expect as "Access denied"; a 300-character name gives "Invalid filename".
      place.distribute({{"a.jpg", "Top"}, {"b.jpg", c.place}, {"c.jpg", "Below"}});
      ADD_FAILURE() << "no error";
    } catch (const core::IoError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    Tree after = before;
    after.erase("photos/a.jpg");
    after.insert({{"photos/", ""}, {"photos/Top/", ""}, {"photos/Top/a.jpg", "a"}});
    EXPECT_EQ(place.tree(), after);
  }
}

TEST(Distribution, APhotoFolderWithoutRightsRefusesTheFolder) {
  const Place place(Tree{{"photos/a.jpg", "a"}});
  chmod(place.photos().c_str(), 0555);
  // This runs unprivileged because root ignores permission bits. With mode 0555 the photo folder
  // can be read but P cannot be made in it. The lambda returns 0 only for "Access denied", and
  // a.jpg stays.
  const int result = runUnprivileged([&] {
    try {
      place.distribute({{"a.jpg", "P"}});
      return 1;
    } catch (const core::IoError& e) {
      return std::string(e.what()) == "Access denied" ? 0 : 2;
    }
  });
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(testing_support::exists(place / "photos/a.jpg"));
}

TEST(Distribution, PlaceFoldersGetFullRightsLessTheMask) {
  const Place place;
  const mode_t previous = umask(027);
  // The nameless row only makes the folder; with mask 027, full rights 0777 become 0777 & ~027 =
  // 0750.
  place.distribute({{"", "P"}});
  umask(previous);
  struct stat st;
  ASSERT_EQ(stat((place / "photos/P").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0750u);
}

TEST(Distribution, PathsTheLocaleCannotSpellAreLeftAlone) {
  // In the C locale "Фото.jpg" would become "????.jpg", a name of another file here.
  const Place place(
      Tree{{"photos/????.jpg", "other"}, {"photos/a.jpg", "a"}, {"photos/b.jpg", "b"}});
  const std::string previous = std::setlocale(LC_ALL, nullptr);
  ASSERT_TRUE(std::setlocale(LC_ALL, "C"));
  const int failed = place.distribute({{"Фото.jpg", "P"}, {"a.jpg", "Москва"}, {"b.jpg", "P"}});
  std::setlocale(LC_ALL, previous.c_str());
  EXPECT_EQ(failed, 2);
  EXPECT_EQ(place.tree(), (Tree{{"photos/", ""},
                                {"photos/????.jpg", "other"},
                                {"photos/a.jpg", "a"},
                                {"photos/P/", ""},
                                {"photos/P/b.jpg", "b"}}));
}

}  // namespace
