// Describing photographs: the grid's click behaviour, its keys, and the info text in the memo.
#include <QCheckBox>
#include <QLineEdit>
#include <string>
#include <vector>

#include "ui/prompts.h"
#include "ui/text.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/preview_image.h"
#include "ui/widgets/string_grid.h"
#include "ui/window/tform1.h"

void TForm1::StringGrid1Click() {
  const int row = StringGrid1->row();
  StringGrid1->setHint(StringGrid1->cell(2, row));
  if (CheckBox1->isChecked() && row != 1) Image1->loadFromFile(DIRNAME + StringGrid1->cell(0, row));
  Edit3->setText(qs(StringGrid1->cell(0, row)));
  prefetchNeighbours();
}

void TForm1::prefetchNeighbours() {
  if (!CheckBox1->isChecked()) return;
  const int row = StringGrid1->row();
  std::vector<std::string> paths;
  // Down first: the way an archivist goes through a folder.
  for (int r : {row + 1, row - 1})
    if (r >= 2 && r < StringGrid1->rowCount()) paths.push_back(DIRNAME + StringGrid1->cell(0, r));
  Image1->prefetch(paths);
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
    Edit3->setText(qs(StringGrid1->cell(0, StringGrid1->row())));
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
