// Renaming every photograph of the photo list after the numbering pattern.
#include <string>

#include "core/photo_list.h"
#include "core/photo_renaming.h"
#include "core/str_to_int.h"
#include "core/zeroz.h"
#include "ui/prompts.h"
#include "ui/text.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/file_list_box.h"
#include "ui/widgets/string_grid.h"
#include "ui/window/grid_layout.h"
#include "ui/window/tform1.h"

namespace {

const std::string br = "\r\n";

// The number fields take digits only; Backspace and Return are dropped as well.
void digitsOnly(char32_t& key) {
  if (key < U'0' || key > U'9') key = 0;
}

}  // namespace

void TForm1::Edit1KeyPress(char32_t& key) { digitsOnly(key); }
void TForm1::Edit4KeyPress(char32_t& key) { digitsOnly(key); }

void TForm1::Button4Click() {
  // Only a Yes goes on: a box put away unanswered renames nothing.
  if (prompts_.confirm(qs("Переименование рекомендуется производить сразу же после открытия "
                          "каталога с фотографиями." +
                          br + br + "Желаете переименовать файлы фотографий?" + br +
                          "(переименование согласно шаблону 00000-00000.jpg допустимы любые "
                          "значения от 1 до 99999)")) != Answer::Yes) {
    prompts_.information(QStringLiteral("Ничего не переименовали."));
    return;
  }
  // An empty photo list fails here with the list-index error, before anything changes.
  if (prompts_.confirm(qs("Если сам каталог или любое имя файла содержит кириллицу," + br +
                          "то результат переименования может быть непредсказуемым." + br + br +
                          "Проверим путь и фото-файл:  " + FileListBox1->directory() +
                          FileListBox1->name(0) + br +
                          "(но у автора файловых ошибок пока замечено не было)")) != Answer::Yes) {
    prompts_.information(QStringLiteral("Отказались и решили еще раз осмотреть каталог."));
    return;
  }

  const int32_t unit = core::strToInt(bytes(Edit1->text()));
  Edit1->setTextBeyondLimit(qs(core::ZEROZ(std::to_string(unit))));
  const int32_t firstNumber = core::strToInt(bytes(Edit4->text()));
  const core::PhotoRenaming renamed =
      core::renamePhotos(FileListBox1->list(), bytes(Edit1->text()), firstNumber);
  // The field shows the number given to the last photograph, six digits past 99999.
  if (!renamed.lastNumber.empty()) Edit4->setTextBeyondLimit(qs(renamed.lastNumber));

  if (renamed.failures == 0)
    prompts_.information(QStringLiteral("Переименовалось успешно"));
  else
    prompts_.information(
        qs(std::to_string(renamed.failures) + " файлов переименовались с ошибкой"));

  FileListBox1->list().reread();

  const Answer keepInventory = prompts_.confirm(
      qs("Кстати, можно сохранить прежнюю опись (если вы уже что-то набрали в таблице)." + br +
         "При этом, файл описи останется тем же, поменяются лишь имена фотофайлов." + br + br +
         "* Если опись будет удалена, то рекомендуется выбрать новый файл описи" + br +
         "с помощью кнопки \"Сохранить текст описи как...\"." + br +
         "* Если оставляем текст, то нажмите [F2], чтобы сохранить документ." + br + br +
         "Оставляем текст набранной описи?"));
  // Only an explicit No throws the typed inventory away; Escape or the close button keep it.
  if (keepInventory != Answer::No) return;

  rebuildGridFromPhotoList();
  writeInventoryTitles(StringGrid1);  // a save must not write an inventory without its titles
  // Saved under the previous inventory's name, the emptied grid would replace its descriptions.
  FILNAME = kNoInventoryName;
  SHOWSTATUS();  // the caption names no inventory, as F2 now answers
  FLASHLABEL();
}
