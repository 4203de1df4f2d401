/*
 * Sets the three column widths and the info row's height, then writes the header titles and the
 * info row's label.
 */
#include "ui/window/grid_layout.h"

#include "ui/widgets/string_grid.h"
#include "ui/window/tform1.h"

void layOutInventoryGrid(StringGrid* grid, int col1Width, int infoRowHeight) {
  grid->setColWidth(0, 160);
  grid->setColWidth(1, col1Width);
  grid->setColWidth(2, 450);
  // Row 1 is the info row; a height of 0 hides it.
  grid->setRowHeight(1, infoRowHeight);
  writeInventoryTitles(grid);
}

void writeInventoryTitles(StringGrid* grid) {
  grid->setCell(0, 0, "Имя файла");
  grid->setCell(1, 0, "Место съемки");
  grid->setCell(2, 0, "Описание фотографии");
  grid->setCell(1, 1, kInfoLabel);
}
