// The distribution into place folders from a double click on the file-name field.
#include <sys/stat.h>

#include <QTest>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "window_fixture.h"

namespace {

QString qstr(const std::string& s) { return QString::fromStdString(s); }

const char* const kQuestion = "Действительно переместить файлы фотографий?!";
const char* const kSuccess = "Фотографии успешно распределены по каталогам";
const char* const kInfo = "Архив семьи, 1950-1990";

// Also lets a test look at the window while the error box is up.
class WatchedPrompts : public ScriptedPrompts {
 public:
  bool error(const QString& text) override {
    if (onError) onError(text);
    return ScriptedPrompts::error(text);
  }
  std::function<void(const QString&)> onError;
};

using Rows = std::vector<std::pair<std::string, std::string>>;  // file name, place

class Distribution : public WindowTest {
 protected:
  TForm1& start() {
    form = std::make_unique<TForm1>(boxes, env);
    f().show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&f()));
    return *form;
  }
  // The photo folder opened with one photograph per row, whose places are then typed in, and
  // an info text; the fade of the opening is over.
  void openWithPlaces(const Rows& rows) {
    if (!form) start();
    for (const auto& [name, place] : rows) writeText(photos / name, "photo " + name);
    boxes.dialogAnswers.push_back(qstr(photos.path()));
    f().Button1->click();
    ASSERT_EQ(grid().rowCount(), static_cast<int>(rows.size()) + 2);
    for (size_t i = 0; i < rows.size(); ++i)
      grid().setCell(1, static_cast<int>(i) + 2, rows[i].second);
    grid().setCell(2, 1, kInfo);
    f().Memo1->setText(kInfo);
    finishFade();
    boxes.clear();
  }
  void distribute() { doubleClick(f().Edit3); }
  // Where a photograph lies now: "." for the photo folder, else its place, "" when in neither.
  std::string whereIs(const std::string& name, const std::string& place) {
    if (pathExists(photos / name)) return ".";
    return !place.empty() && pathExists(photos / place + "/" + name) ? place : "";
  }
  // What the window looked like while the closing box was up.
  void watchClosingBox() {
    boxes.onInformation = [this](const QString&) {
      memoInBox = f().Memo1->text();
      fadeInBox = f().Timer1->isActive();
    };
  }

  WatchedPrompts boxes;
  std::string memoInBox;
  bool fadeInBox = true;
};

TEST_F(Distribution, NoOrABoxPutAwayMovesNothingAndSaysSo) {
  openWithPlaces({{"a.jpg", "Дача"}});
  for (Answer answer : {Answer::No, Answer::Closed}) {
    SCOPED_TRACE(answer == Answer::No ? "No" : "closed");
    boxes.clear();
    boxes.confirmAnswers.push_back(answer);

    distribute();

    EXPECT_EQ(boxes.texts("confirm"), QStringList{u(kQuestion)});
    EXPECT_EQ(boxes.informations(), QStringList{u("Ничего не произошло.")});
    EXPECT_EQ(whereIs("a.jpg", "Дача"), ".");
    EXPECT_FALSE(pathExists(photos / "Дача"));
    EXPECT_EQ(f().Memo1->text(), kInfo);
    EXPECT_FALSE(f().Timer1->isActive());
  }
}

struct DistributionCase {
  const char* what;
  Rows rows;
  void (*meanwhile)(const TempFolder& photos);  // after the grid was built, or null
  const char* box;
  std::vector<std::string> after;  // where each row's photograph lies then, as whereIs says
};

void oneGoneOneTaken(const TempFolder& photos) {
  std::remove((photos / "a.jpg").c_str());
  mkdir((photos / "Дача").c_str(), 0755);
  writeText(photos / "Дача/b.jpg", "older");
}

const DistributionCase kRuns[] = {
    {"AllMoved",
     {{"a.jpg", "Дача"}, {"b.jpg", ""}, {"c.jpg", "Дача"}},
     nullptr,
     kSuccess,
     {"Дача", ".", "Дача"}},
    {"NoPlaceAtAll", {{"a.jpg", ""}}, nullptr, kSuccess, {"."}},
    {"GoneTakenAndRefused",
     {{"a.jpg", "Дача"}, {"b.jpg", "Дача"}, {"c.jpg", ".."}, {"d.jpg", "Дача"}},
     oneGoneOneTaken,
     "3 файлов не удалось переместить",
     {"", ".", ".", "Дача"}},
};

class DistributionRun : public Distribution,
                        public testing::WithParamInterface<DistributionCase> {};

TEST_P(DistributionRun, ReportsTheFailedMovesThenFades) {
  const DistributionCase& run = GetParam();
  openWithPlaces(run.rows);
  if (run.meanwhile) run.meanwhile(photos);
  const core::Grid before = grid().data();
  const QString edit3 = f().Edit3->text();
  watchClosingBox();

  distribute();

  EXPECT_EQ(boxes.texts("confirm"), QStringList{u(kQuestion)});
  EXPECT_EQ(boxes.informations(), QStringList{u(run.box)});
  EXPECT_TRUE(boxes.errors().isEmpty());
  EXPECT_EQ(memoInBox, kInfo);
  EXPECT_FALSE(fadeInBox);
  EXPECT_TRUE(f().Timer1->isActive());
  EXPECT_EQ(f().TICK, 1);
  for (size_t i = 0; i < run.rows.size(); ++i)
    EXPECT_EQ(whereIs(run.rows[i].first, run.rows[i].second), run.after[i]) << run.rows[i].first;
  EXPECT_EQ(grid().data().rows(), before.rows());
  EXPECT_EQ(f().Edit3->text(), edit3);
  EXPECT_EQ(f().Memo1->text(), kInfo);
}

INSTANTIATE_TEST_SUITE_P(Distribution, DistributionRun, testing::ValuesIn(kRuns),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(Distribution, NoDataRowsStillGivesTheInfoBackAndFades) {
  start();  // no settings file: the no-inventory state, with no data rows
  grid().setCell(2, 1, kInfo);
  f().Memo1->setText("typed");
  boxes.clear();
  watchClosingBox();

  distribute();

  EXPECT_EQ(boxes.informations(), QStringList{u(kSuccess)});
  EXPECT_EQ(memoInBox, kInfo);
  EXPECT_FALSE(fadeInBox);
  EXPECT_TRUE(f().Timer1->isActive());
}

TEST_F(Distribution, AFolderErrorGivesTheInfoBackBeforeTheErrorBox) {
  openWithPlaces({{"a.jpg", "Дача"}, {"b.jpg", "Нет/Такого"}, {"c.jpg", "Лес"}});
  std::string memoInErrorBox;
  boxes.onError = [&](const QString&) { memoInErrorBox = f().Memo1->text(); };

  distribute();

  EXPECT_EQ(boxes.errors(), QStringList{u("File not found")});
  EXPECT_EQ(memoInErrorBox, kInfo);
  EXPECT_TRUE(boxes.informations().isEmpty());
  EXPECT_FALSE(f().Timer1->isActive());
  EXPECT_EQ(whereIs("a.jpg", "Дача"), "Дача");
  EXPECT_EQ(whereIs("b.jpg", "Нет/Такого"), ".");
  EXPECT_EQ(whereIs("c.jpg", "Лес"), ".");
  EXPECT_FALSE(pathExists(photos / "Лес"));
  // The next edit in the grid takes the memo into the info cell: still the info text.
  f().StringGrid1EditingDone();
  EXPECT_EQ(cell(2, 1), kInfo);
}

TEST_F(Distribution, ASecondRunUsesTheFoldersOfTheFirst) {
  openWithPlaces({{"a.jpg", "Дача"}, {"b.jpg", "Лес"}});
  distribute();
  boxes.clear();

  distribute();  // the same grid: its photos are in their folders already
  EXPECT_EQ(boxes.informations(), QStringList{u(kSuccess)});

  openWithPlaces({{"c.jpg", "Лес"}});  // a new photo, the folder opened again
  distribute();
  EXPECT_EQ(boxes.informations(), QStringList{u(kSuccess)});
  EXPECT_EQ(whereIs("a.jpg", "Дача"), "Дача");
  EXPECT_EQ(whereIs("b.jpg", "Лес"), "Лес");
  EXPECT_EQ(whereIs("c.jpg", "Лес"), "Лес");
}

}  // namespace
