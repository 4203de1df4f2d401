// Viewing an inventory beside the photographs of its folder, with saving refused afterwards.
#include "ui/window/tform1.h"

void TForm1::Button3Click() {}
