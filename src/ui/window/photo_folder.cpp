// Opening a photo folder: a fresh inventory with one data row per photograph.
#include <QCheckBox>
#include <QPushButton>

#include "core/file_ops.h"
#include "ui/environment.h"
#include "ui/prompts.h"
#include "ui/text.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/file_list_box.h"
#include "ui/widgets/string_grid.h"
#include "ui/window/grid_layout.h"
#include "ui/window/tform1.h"

void TForm1::Button1Click() {
  SelectDirectoryDialog1.initialDir = qs(env_.programFolder());
  if (!SelectDirectoryDialog1.execute(prompts_)) {
    prompts_.information(QStringLiteral("Ничего не выбрано :("));
    return;
  }
  Button2->setEnabled(true);
  Button4->setEnabled(true);

  std::string folder = pathBytes(SelectDirectoryDialog1.fileName);
  if (folder.back() != '/') folder += '/';
  // The user asked for the folder as it is now: read it again even when the list names it.
  const bool sameFolder = FileListBox1->directory() == folder;
  FileListBox1->setDirectory(folder);
  if (sameFolder) FileListBox1->list().reread();
  if (FileListBox1->count() == 0) {
    prompts_.information(QStringLiteral("Файлов фотографий в каталоге не обнаружено"));
    return;
  }

  DIRNAME = folder;
  core::deleteFile(settingsPath());

  // From here a failure must not leave the previous inventory's name on the new grid.
  OnUnwind forget([this] { FILNAME = kNoInventoryName; });
  rebuildGridFromPhotoList();
  layOutInventoryGrid(StringGrid1, 130, 0);

  XMLCOL = 1;
  XMLROW = 2;
  StringGrid1->setCol(XMLCOL);
  StringGrid1->setRow(XMLROW);

  StringGrid1->setFocus();
  StringGrid1->openEditor();
  CheckBox1->setEnabled(true);
  SHOWSTATUS();

  const std::string br = "\r\n";
  prompts_.information(qs("Обнаружено " + std::to_string(KOLVO) + " файлов с расширением .jpg" +
                          br + br +
                          "Сейчас необходимо указать файл для описи - кнопка \"Сохранить текст "
                          "описи как...\"" +
                          br + "(идеальный вариант - сохранить текст в тот же каталог)" + br + br +
                          "Расширение файла указывать не требуется."));
  FILNAME = kNoInventoryName;
  FLASHLABEL();
}

void TForm1::rebuildGridFromPhotoList() {
  Memo1->setText("");
  KOLVO = FileListBox1->count();
  StringGrid1->modify([this](core::Grid& grid) {
    grid.clear();
    grid.setRowCount(KOLVO + 2);
    for (int i = 0; i < KOLVO; ++i) grid.setCell(0, i + 2, FileListBox1->name(i));
  });
}
