// Handlers bound to their events whose behaviour is not built yet: the search, viewing an
// inventory, renaming, distribution into folders, the preview enlargement and the form keys.
#include "ui/tform1.h"

void TForm1::FormKeyDown(int, Qt::KeyboardModifiers) {}
void TForm1::Button3Click() {}
void TForm1::Button4Click() {}
void TForm1::Edit1KeyPress(char32_t&) {}
void TForm1::Edit4KeyPress(char32_t&) {}
void TForm1::Edit2Change() {}
void TForm1::Edit2Click() {}
void TForm1::Edit2KeyUp(int, Qt::KeyboardModifiers) {}
void TForm1::Edit3DblClick() {}
void TForm1::Image1Click() {}
