// Moving the photographs into sub-folders named after their place of shooting.
#include "ui/window/tform1.h"

void TForm1::Edit3DblClick() {}
