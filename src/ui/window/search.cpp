// Find-next search in the descriptions: Enter in the search box and F3.
#include "core/search.h"

#include "ui/prompts.h"
#include "ui/text.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/string_grid.h"
#include "ui/window/tform1.h"

void TForm1::SEARCH() {
  const int hit = core::findNextDescription(StringGrid1->data(), bytes(Edit2->text()), TFINDER);
  if (hit < 0) {
    prompts_.information(
        QStringLiteral("Конец списка: заданный текст не найден\r\n(поиск ведется только по полю "
                       "\"Описание фотографии\")"));
    TFINDER = 0;
    return;
  }
  // A hidden grid (the enlarged preview) must not take the focus: Qt would hand it over as soon
  // as the grid shows again.
  if (StringGrid1->isVisibleTo(this)) {
    StringGrid1->setFocus(Qt::OtherFocusReason);
    StringGrid1->openEditor();
  }
  XMLCOL = 2;
  XMLROW = hit + 2;
  // Each move runs the grid's click behaviour; if that fails, TFINDER stays for another try.
  StringGrid1->setCol(XMLCOL);
  StringGrid1->setRow(XMLROW);
  TFINDER = hit + 1;
}

void TForm1::Edit2Change() { TFINDER = 0; }

void TForm1::Edit2Click() {
  if (Edit2->text() == QString::fromUtf8(kSearchPlaceholder)) Edit2->setText(QString());
}

void TForm1::Edit2KeyUp(int key, Qt::KeyboardModifiers) {
  if (key == Qt::Key_Return || key == Qt::Key_Enter) SEARCH();
}
