// Saving the inventory: the backup copy, ".333" and ".csv", the grid XML file and the settings.
#include <QCheckBox>

#include "core/disk_flush.h"
#include "core/errors.h"
#include "core/file_ops.h"
#include "core/grid_xml.h"
#include "core/narrow_encoding.h"
#include "ui/prompts.h"
#include "ui/text.h"
#include "ui/widgets/string_grid.h"
#include "ui/window/tform1.h"

namespace {
const QColor kSavingColor(0, 128, 128);
}

bool TForm1::QUICKSAVE() {
  if (FILNAME == kNoInventoryName) {
    prompts_.information(QStringLiteral("Нечего сохранять :("));
    return false;
  }
  setLabelColor(kSavingColor);
  repaint();
  saveSequence();
  FLASHLABEL();
  return true;
}

void TForm1::saveSequence() {
  // Under a locale that cannot spell the name, ".333" would go to a name with "?" while the
  // ".xml" went to the real one, and two inventories could overwrite each other.
  if (!core::narrowCanHold(FILNAME)) throw core::IoError("Invalid filename");
  const std::string base = core::utf8ToNarrow(FILNAME);
  // The four files share the inventory's folder and the settings file has the program's:
  // each folder is flushed once, after all its renames.
  core::FolderFlushBatch flushes;
  if (core::fileExists(base + ".333")) core::copyFile(base + ".333", base + ".bkp");
  CSVNAME = base;
  SAVESCV();
  core::writeGridXml(StringGrid1->data(), FILNAME + ".xml");
  XMLCOL = StringGrid1->col();
  XMLROW = StringGrid1->row();
  SAVESETTINGS();
  flushes.finish();
  SHOWSTATUS();
}

void TForm1::StringGrid1DblClick() { QUICKSAVE(); }

void TForm1::Button2Click() {
  SaveDialog1.initialDir = qs(DIRNAME);
  SaveDialog1.fileName =
      core::fileExists(DIRNAME + "metadata.333") ? QString() : QStringLiteral("metadata");
  if (!SaveDialog1.execute(prompts_)) {
    prompts_.information(QStringLiteral("Ничего не сохранили :("));
    return;
  }
  setLabelColor(kSavingColor);
  repaint();
  // FILNAME is UTF-8; the save converts it to the locale's encoding itself.
  FILNAME = bytes(SaveDialog1.fileName);
  saveSequence();
  prompts_.information(
      QStringLiteral("Файл описи сохранен. Больше эту кнопку нажимать не требуется. Быстрое "
                     "сохранение - [F2]"));
  FLASHLABEL();
}
