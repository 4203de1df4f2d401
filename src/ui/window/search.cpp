// Find-next search in the descriptions: Enter in the search box and F3.
#include "ui/window/tform1.h"

void TForm1::SEARCH() {}
void TForm1::Edit2Change() {}
void TForm1::Edit2Click() {}
void TForm1::Edit2KeyUp(int, Qt::KeyboardModifiers) {}
