// Switching the preview between its small place and the enlarged view.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include "ui/widgets/controls.h"
#include "ui/widgets/preview_image.h"
#include "ui/widgets/string_grid.h"
#include "ui/window/tform1.h"

namespace {
constexpr int kSmallLeft = 584;
}

void TForm1::IMGCLICK() {
  QWidget* const covered[] = {StringGrid1, Button1, Button2, Button3, Button4, CheckBox1, Label1,
                              Label2,      Label3,  Edit1,   Edit2,   Edit3,   Edit4,     Memo1};
  const int top = Image1->y();
  // The geometry is the state. The picture is only drawn again: it was decoded for the large box.
  if (Image1->x() == kSmallLeft) {
    Image1->setGeometry(2, top, 777, 777);
    for (QWidget* w : covered) w->hide();
    // Qt hands the focus on from control to control as they go; none of them may keep it.
    QWidget* focus = QApplication::focusWidget();
    if (focus && focus != this && isAncestorOf(focus) && !focus->isVisible()) focus->clearFocus();
  } else {
    Image1->setGeometry(kSmallLeft, top, 190, 144);
    for (QWidget* w : covered) w->show();
  }
}

void TForm1::Image1Click() { IMGCLICK(); }
