// Renaming every photograph of the photo list after the numbering pattern.
#include "ui/window/tform1.h"

void TForm1::Button4Click() {}
void TForm1::Edit1KeyPress(char32_t&) {}
void TForm1::Edit4KeyPress(char32_t&) {}
