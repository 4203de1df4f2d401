// Describing photographs: the grid's click behaviour, its keys, and the info text in the memo.
#include <QCheckBox>
#include <QLineEdit>
#include <string>
#include <vector>

#include "ui/edited_text.h"
#include "ui/prompts.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/preview_image.h"
#include "ui/widgets/string_grid.h"
#include "ui/window/tform1.h"

void TForm1::StringGrid1Click() {
  const int row = StringGrid1->row();
  StringGrid1->setHint(StringGrid1->cell(2, row));
  const std::vector<std::string> around = photosAround(row);
  if (CheckBox1->isChecked() && row != 1) {
    const std::string path = DIRNAME + StringGrid1->cell(0, row);
    // Work no longer wanted stops first, or the load shares the cores with it.
    std::vector<std::string> wanted = around;
    wanted.push_back(path);
    Image1->keepPrefetchedOnly(wanted);
    Image1->loadFromFile(path);
  }
  Edit3->setText(editableText(StringGrid1->cell(0, row)));
  if (CheckBox1->isChecked()) Image1->prefetch(around);
}

std::vector<std::string> TForm1::photosAround(int row) {
  std::vector<std::string> paths;
  if (!CheckBox1->isChecked()) return paths;
  // The way the cursor last went, down until it has gone up: the way an archivist goes through
  // a folder.
  if (row != prefetchedRow_) travel_ = row > prefetchedRow_ ? 1 : -1;
  prefetchedRow_ = row;
  auto want = [&](int r) {
    if (r >= 2 && r < StringGrid1->rowCount()) paths.push_back(DIRNAME + StringGrid1->cell(0, r));
  };
  // A held key's steps each take one of the pictures decoded at once, nearest first.
  for (int ahead = 1; ahead <= Image1->prefetcher().workers(); ++ahead) want(row + travel_ * ahead);
  want(row - travel_);
  return paths;
}

void TForm1::StringGrid1KeyUp(int key, Qt::KeyboardModifiers) {
  if (key == Qt::Key_F2) {
    if (!QUICKSAVE()) return;
  } else if (key == Qt::Key_F4) {
    const int row = StringGrid1->row();
    StringGrid1->setCell(2, row, StringGrid1->cell(2, row) + "То же самое");
  } else if (key == Qt::Key_F5) {
    const int col = StringGrid1->col();
    const int row = StringGrid1->row();
    if (row + 1 < StringGrid1->rowCount()) {
      StringGrid1->setCell(col, row + 1, StringGrid1->cell(col, row));
      StringGrid1->setRow(row + 1);
    }
    Edit3->setText(editableText(StringGrid1->cell(0, StringGrid1->row())));
  }
  StringGrid1->setEditorColor(QColor(255, 255, 0));
}

void TForm1::StringGrid1EditingDone() {
  StringGrid1->setCell(2, 1, Memo1->text());
  StringGrid1->setCell(1, 1, kInfoLabel);
}

void TForm1::Memo1KeyPress(char32_t& key) {
  if (key == 13) {
    prompts_.information(QStringLiteral("К сожалению, перенос строки не используется"));
    key = 0;
  }
  // Also for keys that leave the text as it is (a refused Enter); edits arrive by Memo1Change.
  StringGrid1->setCell(2, 1, Memo1->text());
}

void TForm1::Memo1Change() {
  // Only the user's own edits reach the info cell; texts that code puts into the memo do not.
  if (Memo1->changeFromUser()) StringGrid1->setCell(2, 1, Memo1->text());
}

void TForm1::Memo1DblClick() {
  StringGrid1->setRowHeight(1, StringGrid1->rowHeight(1) == 0 ? 60 : 0);
}
