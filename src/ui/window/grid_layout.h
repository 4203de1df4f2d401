#pragma once
class StringGrid;

// Widths 160, col1Width, 450; the info row's height; the titles and the info row's label.
void layOutInventoryGrid(StringGrid* grid, int col1Width, int infoRowHeight);
// The titles and the info row's label alone.
void writeInventoryTitles(StringGrid* grid);
