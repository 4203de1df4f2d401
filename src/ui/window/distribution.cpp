// Moving the photographs into sub-folders named after their place of shooting.
#include "core/place_distribution.h"
#include "ui/prompts.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/string_grid.h"
#include "ui/window/tform1.h"

void TForm1::Edit3DblClick() {
  // Only a Yes moves anything: a box put away unanswered does not.
  if (prompts_.confirm(QStringLiteral("Действительно переместить файлы фотографий?!")) !=
      Answer::Yes) {
    prompts_.information(QStringLiteral("Ничего не произошло."));
    return;
  }
  // The memo stands empty while the rows are handled: the list of places is kept in core.
  Memo1->setText("");
  const auto giveInfoBack = [this] { Memo1->setText(StringGrid1->cell(2, 1)); };
  int failed = 0;
  {
    // Before the error box too: an empty memo would reach the info cell with the next edit.
    OnUnwind onFailure(giveInfoBack);
    failed = core::distributeByPlace(StringGrid1->data(), DIRNAME);
  }
  giveInfoBack();
  prompts_.information(failed == 0 ? QStringLiteral("Фотографии успешно распределены по каталогам")
                                   : QString::number(failed) +
                                         QStringLiteral(" файлов не удалось переместить"));
  FLASHLABEL();
}
