// Viewing an inventory beside the photographs of its folder, with saving refused afterwards.
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "ui/prompts.h"
#include "ui/text.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/file_list_box.h"
#include "ui/widgets/string_grid.h"
#include "ui/window/tform1.h"

void TForm1::Button3Click() {
  // The initial folder is left to the dialog: the next use opens where the last choice was.
  OpenDialog1.filter = QStringLiteral("Tabular data *.333 (*.333)");
  if (!OpenDialog1.execute(prompts_)) {
    prompts_.information(QStringLiteral("Ничего не открыли :("));
    return;
  }

  // Whatever fails from here, the grid no longer belongs to an inventory that a save could
  // write it to: neither to the one shown before nor to the one being opened.
  OnUnwind forget([this] { FILNAME = kNoInventoryName; });
  FILNAME = bytes(OpenDialog1.fileName);
  if (FILNAME.ends_with("333") || FILNAME.ends_with("csv"))
    FILNAME.erase(FILNAME.size() - std::min<size_t>(4, FILNAME.size()));
  // The name as the dialog gave it, not converted to the locale's encoding.
  CSVNAME = FILNAME;
  LOADSCV();
  Memo1->setText(StringGrid1->cell(2, 1));

  FileListBox1->setDirectory(bytes(OpenDialog1.initialDir));
  DIRNAME = FileListBox1->directory();
  CheckBox1->setEnabled(true);
  CheckBox1->setChecked(true);

  XMLCOL = 1;
  XMLROW = 2;
  StringGrid1->setCol(XMLCOL);
  StringGrid1->setRow(XMLROW);

  Label1->setText(QStringLiteral(" Режим просмотра"));
  FILNAME = kNoInventoryName;
  // For the rest of the run: no photo folder, no new inventory name, no renaming.
  Button1->setEnabled(false);
  Button2->setEnabled(false);
  Button4->setEnabled(false);
}
