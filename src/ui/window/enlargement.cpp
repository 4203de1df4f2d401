// Switching the preview between its small place and the enlarged view.
#include "ui/window/tform1.h"

void TForm1::IMGCLICK() {}
void TForm1::Image1Click() {}
