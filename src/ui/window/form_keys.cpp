// The keys the window handles wherever the focus is: Control+S, F1, F3 and F10.
#include <QKeyEvent>

#include "ui/environment.h"
#include "ui/prompts.h"
#include "ui/widgets/preview_image.h"
#include "ui/widgets/string_grid.h"
#include "ui/window/tform1.h"

namespace {

// The X keycode (evdev code + 8) of the key that bears S on a Latin keyboard, as xcb and
// Wayland report it whatever layout is active.
constexpr quint32 kScanCodeOfS = 39;

bool isLatinLetter(int key) { return key >= Qt::Key_A && key <= Qt::Key_Z; }

// The key the layout calls S. Under a layout of another script (Russian: the key bearing S and
// Ы) key() is a letter of that script, so there the key in the place of S counts as well; a
// Latin layout such as Dvorak or Colemak puts another letter there, and its own S elsewhere.
bool isSKey(const QKeyEvent& event) {
  const int key = event.key();
  if (key == Qt::Key_S) return true;
#if defined(Q_OS_LINUX)
  if (event.nativeScanCode() == kScanCodeOfS)
    return !isLatinLetter(key) && key <= 0x10ffff && QChar::isLetter(char32_t(key));
#elif defined(Q_OS_WIN)
  // Windows gives the key the layout calls S the virtual key of S in Latin and Cyrillic alike.
  if (event.nativeVirtualKey() != 0) return event.nativeVirtualKey() == 0x53;
#endif
  return false;
}

// The Control key itself; Command (macOS) and the Windows key do not count.
bool controlHeld(Qt::KeyboardModifiers shift) {
#if defined(Q_OS_MACOS)
  // There Qt reports Control as Meta and Command as Control.
  return shift & Qt::MetaModifier;
#else
  return shift & Qt::ControlModifier;
#endif
}

const char* const kKeyHelp =
    "Справка по клавишам\r\n"
    "\r\n"
    "[F1 ] - Вызов окна справки по клавишам\r\n"
    "[F2 ] - Быстрое сохранение\r\n"
    "[F3 ] - Найти текст (искать далее)\r\n"
    "[F4 ] - Вставка в поле слов \"То же самое\"\r\n"
    "[F5 ] - Копирование ячейки и переход на строчку ниже\r\n"
    "[F10] - Выход без запроса и без сохранения\r\n"
    "[Ctrl]+[s] - как и клик по картинке - масштабирование\r\n";

}  // namespace

int TForm1::formKeyCode(const QKeyEvent& event) {
  return isSKey(event) ? int(Qt::Key_S) : event.key();
}

void TForm1::FormKeyDown(int key, Qt::KeyboardModifiers shift) {
  if (controlHeld(shift) && key == Qt::Key_S) {
    IMGCLICK();
    if (Image1->height() == 144) StringGrid1->setFocus(Qt::OtherFocusReason);
  }
  if (key == Qt::Key_F1) prompts_.information(QString::fromUtf8(kKeyHelp));
  if (key == Qt::Key_F3) SEARCH();
  if (key == Qt::Key_F10) env_.terminate();  // nothing is saved or asked
}
