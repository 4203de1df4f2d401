// The window's side of the inventory files: the grid's cells to and from disk.
#include "core/inventory_files.h"
#include "ui/prompts.h"
#include "ui/text.h"
#include "ui/widgets/string_grid.h"
#include "ui/window/tform1.h"

void TForm1::LOADSCV() {
  core::LoadedFrom from = core::LoadedFrom::Inventory;
  StringGrid1->modify([&](core::Grid& grid) { from = core::loadInventory(grid, CSVNAME); });
  if (from == core::LoadedFrom::Csv)
    prompts_.information(qs("Опись была загружена из файла \"" + CSVNAME + ".csv\""));
}

void TForm1::SAVESCV() { core::saveInventory(StringGrid1->data(), CSVNAME); }
