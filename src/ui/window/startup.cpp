// Start-up: the grid laid out, the settings file read, and the last saved inventory resumed.
#include <QCheckBox>
#include <QPushButton>

#include "core/file_ops.h"
#include "core/narrow_encoding.h"
#include "core/settings_file.h"
#include "core/str_to_int.h"
#include "ui/edited_text.h"
#include "ui/environment.h"
#include "ui/prompts.h"
#include "ui/text.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/file_list_box.h"
#include "ui/widgets/preview_image.h"
#include "ui/widgets/string_grid.h"
#include "ui/window/grid_layout.h"
#include "ui/window/tform1.h"

namespace {

QString mismatchWarning(const std::string& onDisk, const std::string& inInventory) {
  const std::string br = "\r\n";
  return qs("Внимание, в каталоге с фотографиями произошли изменения!" + br + br +
            "(файл на носителе:" + onDisk + ", файл в описи: " + inInventory + ")" + br + br +
            "Возможно одна из фотографий была удалена/добавлена или изменилось имя фото-файла." +
            br + "Может быть программа или каталог фотографий перенесены на другой диск." + br +
            "(рекомендуется удаление и переименование фото-файлов осуществлять до составления "
            "описи)" +
            br + br + "В данный момент имена файлов фотографий в описи и на носителе различаются." +
            br + "К сожалению, в эту версию программы не включен поиск файлов." + br +
            "На экран будет выведен прежний список, хранящийся в описях.");
}

}  // namespace

void TForm1::FormCreate() {
  // 1. The grid as a fresh inventory shows it; the cursor move runs the click behaviour once.
  layOutInventoryGrid(StringGrid1, 135, 0);
  StringGrid1->setCol(1);
  StringGrid1->setRow(2);

  // 2.
  const std::string folder = env_.programFolder();
  DIRNAME = folder;
  FILNAME = kNoInventoryName;
  TICK = 0;

  // 3. The settings file. Each line passes through DIRNAME on its way, as the failure
  // states rely on.
  const std::string settings = settingsPath();
  if (core::fileExists(settings)) {
    const std::vector<std::string> lines = core::readSettingsLines(settings);
    DIRNAME = lines[0];
    if (DIRNAME == "+") CheckBox1->setChecked(true);
    if (DIRNAME == "-") CheckBox1->setChecked(false);
    DIRNAME = lines[1];
    XMLCOL = core::strToInt(DIRNAME);
    DIRNAME = lines[2];
    XMLROW = core::strToInt(DIRNAME);
    DIRNAME = lines[3];
    FILNAME = lines[4];
  } else {
    TICK = 1;  // first run
  }

  // 4.
  FILNAME = core::utf8ToNarrow(FILNAME);

  // 5. No inventory. Without a settings file the name is the sentinel, which must not find
  // files of that name in the working directory.
  if (TICK == 1 || (!core::fileExists(FILNAME + ".333") && !core::fileExists(FILNAME + ".csv"))) {
    const Date d = env_.today();
    // Never replaces an existing archive; nothing happens on a first run.
    core::renameNoReplace(settings, folder + core::archivedSettingsName(d.year, d.month, d.day));
    StringGrid1->clean();
    Memo1->setText("");
    StringGrid1->setRowCount(2);
    layOutInventoryGrid(StringGrid1, 130, 1);
    DIRNAME = kNoPhotoFolder;
    FILNAME = kNoInventoryName;
    Button2->setEnabled(false);
    Button4->setEnabled(false);
    if (TICK == 0)
      prompts_.information(qs("Опись не нашли. Может быть перенесли на другй диск?."));
    else
      prompts_.information(
          qs("Программа была запущена первый раз. Рекомендуется прочесть инструкцию "
             "\"readme.txt\""));
    return;
  }

  // 6. The inventory.
  {
    // A failed load must not leave the inventory's name on a grid that is not its content.
    OnUnwind forget([this] { FILNAME = kNoInventoryName; });
    CSVNAME = FILNAME;
    LOADSCV();
    Memo1->setText(StringGrid1->cell(2, 1));
  }
  FILNAME = core::narrowToUtf8(FILNAME);
  FileListBox1->setDirectory(DIRNAME);
  KOLVO = FileListBox1->count();

  // The folder check: the first photo whose name differs from its data row, where a photo
  // beyond the last data row differs from an empty name.
  bool differs = false;
  std::string onDisk, inInventory;
  for (int i = 0; i < KOLVO && !differs; ++i) {
    const std::string& name = FileListBox1->name(i);
    const std::string listed = i + 2 < StringGrid1->rowCount() ? StringGrid1->cell(0, i + 2) : "";
    if (name != listed) {
      differs = true;
      onDisk = name;
      inInventory = listed;
    }
  }

  CheckBox1->setEnabled(true);
  if (differs) {
    prompts_.information(mismatchWarning(onDisk, inInventory));
    CheckBox1->setChecked(false);
    CheckBox1->setEnabled(false);
  }

  StringGrid1->setCol(XMLCOL);
  StringGrid1->setRow(XMLROW);

  if (!differs) {
    const int row = StringGrid1->row();
    if (row == 1)
      CheckBox1->setChecked(false);
    else if (CheckBox1->isChecked())
      Image1->loadFromFile(DIRNAME + StringGrid1->cell(0, row));
    Edit3->setText(editableText(StringGrid1->cell(0, row)));
  }

  SHOWSTATUS();
  FLASHLABEL();
}

void TForm1::SAVESETTINGS() {
  core::writeSettings(settingsPath(), {CheckBox1->isChecked(), XMLCOL, XMLROW, DIRNAME, FILNAME});
}
