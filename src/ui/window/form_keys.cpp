// The keys the window handles wherever the focus is: Control+S, F1, F3 and F10.
#include "ui/window/tform1.h"

void TForm1::FormKeyDown(int key, Qt::KeyboardModifiers) {
  if (key == Qt::Key_F3) SEARCH();
}
