// The window itself: its components as laid out, their fonts and colours, the binding of
// their events to the handlers, and the window's own double click.
#include "ui/window/tform1.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include "core/settings_file.h"
#include "ui/environment.h"
#include "ui/prompts.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/file_list_box.h"
#include "ui/widgets/preview_image.h"
#include "ui/widgets/string_grid.h"

namespace {

// Arial where installed, else the nearest sans font; Cyrillic must render.
QFont uiFont(const char* family, int pixels, bool bold = false) {
  // The family is only requested: the SansSerif hint lets font matching fall back to another sans
  // font when it is missing.
  QFont f(QString::fromLatin1(family));
  f.setStyleHint(QFont::SansSerif);
  f.setPixelSize(pixels);
  f.setBold(bold);
  return f;
}

// A child widget paints its palette's background only with autoFillBackground on; edit boxes pass
// the Base role, which fills their text area.
void fillBackground(QWidget* w, const QColor& color, QPalette::ColorRole role = QPalette::Window) {
  QPalette p = w->palette();
  p.setColor(role, color);
  w->setPalette(p);
  w->setAutoFillBackground(true);
}

QPushButton* makeButton(QWidget* parent, const char* caption, QRect geometry, QFont font) {
  auto* b = new QPushButton(QString::fromUtf8(caption), parent);
  b->setGeometry(geometry);
  b->setFont(font);
  return b;
}

// Plain text keeps a caption from being taken for rich text.
QLabel* makeLabel(QWidget* parent, const char* caption, QRect geometry, QFont font) {
  auto* l = new QLabel(QString::fromUtf8(caption), parent);
  l->setTextFormat(Qt::PlainText);
  l->setGeometry(geometry);
  l->setFont(font);
  return l;
}

EditBox* makeEdit(QWidget* parent, const char* text, QRect geometry, QFont font) {
  auto* e = new EditBox(parent);
  e->setText(QString::fromUtf8(text));
  e->setGeometry(geometry);
  e->setFont(font);
  return e;
}

// Shared by createComponents and resizeEvent, so the grid keeps this top edge whatever the
// window's size.
constexpr int kGridTop = 184;

}  // namespace

TForm1::TForm1(Prompts& prompts, Environment& env, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      prompts_(prompts),
      env_(env),
      guard_(prompts, env) {
  // Components exist before events are bound, and both before FormCreate, whose cursor moves
  // already fire the grid's handlers.
  createComponents();
  bindEvents();
  // Start-up runs while the window is created; whatever fails, the window is built.
  guard_.run([this] { FormCreate(); });
}

// The filter sits on the application itself, installed in bindEvents; removing it stops qApp from
// calling into a destroyed window.
TForm1::~TForm1() { qApp->removeEventFilter(this); }

void TForm1::createComponents() {
  setWindowTitle(QStringLiteral("Мирвеласт - 3.2"));
  setWindowIcon(QIcon(QStringLiteral(":/icon.ico")));
  resize(784, 539);
  setMinimumSize(630, 400);
  setFont(uiFont("Arial", 13));
  QPalette pal = palette();
  pal.setColor(QPalette::WindowText, Qt::black);
  setPalette(pal);

  Image1 = new PreviewImage(this);
  // The left edge 584 equals kSmallLeft in enlargement.cpp: IMGCLICK tells the small preview from
  // the enlarged one by it, so the two must change together.
  Image1->setGeometry(584, 3, 190, 144);

  Label1 =
      makeLabel(this, "Путь к каталогу с фотографиями", QRect(4, 3, 572, 31), uiFont("Sans", 11));
  Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // Yellow is also where Timer1Timer's fade ends, so the label comes back to this colour after
  // each flash.
  fillBackground(Label1, QColor(255, 255, 0));

  Label2 = makeLabel(this, "ед.хр.", QRect(4, 133, 43, 26), uiFont("Arial", 12));
  Label2->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  fillBackground(Label2, QColor(0, 255, 255));
  Label3 = makeLabel(this, "фото", QRect(109, 133, 43, 26), uiFont("Arial", 12));
  Label3->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  fillBackground(Label3, QColor(0, 255, 255));

  FileListBox1 = new FileListBox(this);
  FileListBox1->setGeometry(4, 184, 184, 303);

  Button1 = makeButton(this, "Открыть каталог с фотографиями", QRect(4, 40, 204, 23),
                       uiFont("Arial", 11, true));

  StringGrid1 = new StringGrid(this);
  StringGrid1->setGeometry(0, kGridTop, 784, 355);
  StringGrid1->setFont(uiFont("Arial", 14, true));
  StringGrid1->horizontalHeader()->setFont(uiFont("Arial", 14, true));

  Button2 = makeButton(this, "Сохранить текст описи как...", QRect(4, 64, 204, 27),
                       uiFont("Arial", 11, true));

  CheckBox1 = new QCheckBox(QStringLiteral("Отображать фотографии"), this);
  CheckBox1->setGeometry(584, 146, 192, 15);
  CheckBox1->setFont(uiFont("Arial", 12));
  fillBackground(CheckBox1, QColor(0, 255, 0));
  // Stays disabled until a photo folder or an inventory is opened; Button1Click and FormCreate
  // enable it.
  CheckBox1->setEnabled(false);
  CheckBox1->setChecked(false);

  Button3 =
      makeButton(this, "Открыть текст описи (CSV)", QRect(4, 96, 204, 22), uiFont("Arial", 12));

  Memo1 = new MemoBox(this);
  Memo1->setGeometry(216, 40, 360, 104);
  Memo1->setFont(uiFont("Arial", 12));
  Memo1->setTabChangesFocus(true);  // Tab moves on to the next control

  // The text doubles as a placeholder: Edit2Click empties the box only while it still equals
  // kSearchPlaceholder.
  Edit2 = makeEdit(this, kSearchPlaceholder, QRect(216, 156, 360, 22), uiFont("Arial", 12));
  fillBackground(Edit2, QColor(192, 192, 192), QPalette::Base);

  Edit3 = makeEdit(this, "имя файла фотографии", QRect(584, 162, 192, 23), uiFont("Arial", 12));
  Edit3->setAlignment(Qt::AlignCenter);
  Edit3->setFrame(false);
  {
    QPalette p = Edit3->palette();
    p.setColor(QPalette::Base, Qt::black);
    p.setColor(QPalette::Text, QColor(0, 255, 0));
    Edit3->setPalette(p);
  }

  Button4 = makeButton(this, "--- переименовать ---", QRect(4, 161, 204, 18), uiFont("Arial", 10));

  Edit1 = makeEdit(this, "00000", QRect(48, 133, 56, 22), uiFont("Arial", 14));
  // Five digits match the 00000-00000 renaming pattern; Button4Click writes longer numbers past
  // this limit with setTextBeyondLimit.
  Edit1->setMaxLength(5);
  Edit4 = makeEdit(this, "00001", QRect(152, 133, 56, 22), uiFont("Arial", 14));
  Edit4->setMaxLength(5);

  Timer1 = new QTimer(this);
  // FLASHLABEL sets TICK to 1 and Timer1Timer adds 20 per tick: 1, 21, ... 241 takes 12 ticks, the
  // thirteenth turns the label yellow and stops, about 910 ms.
  Timer1->setInterval(70);

  QWidget* order[] = {StringGrid1, Button1, FileListBox1, Button2, CheckBox1, Button3,
                      Memo1,       Edit2,   Edit3,        Button4, Edit1,     Edit4};
  // Each pair is chained in turn, so Tab walks the controls in the array's order, starting at the
  // grid.
  for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
}

void TForm1::bindEvents() {
  // Button, image and timer handlers are wrapped in runUserEvent here; the grid, memo and edit
  // boxes get this runner as their own runUserEvent hook instead.
  auto runner = [this](const std::function<void()>& fn) { runUserEvent(fn); };
  auto click = [this](QPushButton* b, void (TForm1::*handler)()) {
    connect(b, &QPushButton::clicked, this,
            [this, handler] { runUserEvent([this, handler] { (this->*handler)(); }); });
  };
  click(Button1, &TForm1::Button1Click);
  click(Button2, &TForm1::Button2Click);
  click(Button3, &TForm1::Button3Click);
  click(Button4, &TForm1::Button4Click);

  StringGrid1->runUserEvent = runner;
  StringGrid1->onClick = [this] { StringGrid1Click(); };
  StringGrid1->onDblClick = [this] { StringGrid1DblClick(); };
  StringGrid1->onEditingDone = [this] { StringGrid1EditingDone(); };
  StringGrid1->onKeyUp = [this](int key, Qt::KeyboardModifiers shift) {
    StringGrid1KeyUp(key, shift);
  };

  Memo1->runUserEvent = runner;
  Memo1->onChange = [this] { Memo1Change(); };
  Memo1->onDblClick = [this] { Memo1DblClick(); };
  Memo1->onKeyPress = [this](char32_t& key) { Memo1KeyPress(key); };

  for (EditBox* e : {Edit1, Edit2, Edit3, Edit4}) e->runUserEvent = runner;
  Edit1->onKeyPress = [this](char32_t& key) { Edit1KeyPress(key); };
  Edit4->onKeyPress = [this](char32_t& key) { Edit4KeyPress(key); };
  Edit2->onChange = [this] { Edit2Change(); };
  Edit2->onClick = [this] { Edit2Click(); };
  Edit2->onKeyUp = [this](int key, Qt::KeyboardModifiers shift) { Edit2KeyUp(key, shift); };
  Edit3->onDblClick = [this] { Edit3DblClick(); };

  Image1->onClick = [this] { runUserEvent([this] { Image1Click(); }); };
  // With the display off nothing is decoded, in the background either.
  connect(CheckBox1, &QCheckBox::toggled, this, [this](bool on) {
    if (!on) Image1->stopPrefetching();
  });
  // Each tick goes through the guard as well, so a failing fade step does not escape the event
  // loop unhandled.
  connect(Timer1, &QTimer::timeout, this, [this] { runUserEvent([this] { Timer1Timer(); }); });

  // The window previews every key before the focused control does.
  qApp->installEventFilter(this);
}

// The one place where handlers enter guard_, the same guard that runs FormCreate.
void TForm1::runUserEvent(const std::function<void()>& fn) { guard_.run(fn); }

// The base result is returned, so each event still reaches its receiver; the filter only watches.
bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
      if (watched->isWidgetType())
        previewKey(static_cast<QWidget*>(watched), static_cast<QKeyEvent*>(event));
      break;
    case QEvent::ShortcutOverride:  // sent before every key press
    case QEvent::KeyRelease:
      // A new key's event can reuse the previous one's address; clearing the pointer keeps
      // previewKey from taking it for the same key travelling up.
      previewedKey_ = nullptr;
      break;
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

void TForm1::previewKey(QWidget* receiver, QKeyEvent* key) {
  // An unaccepted key travels up through the parents: take it once, at its first receiver,
  // also when the handler has moved the focus or shown a box meanwhile.
  const bool travelling =
      key == previewedKey_ && previewedAt_ && receiver == previewedAt_->parentWidget();
  // Keys of other windows, or pressed while any modal box is open, are left alone: F1 or F10 do
  // nothing while a prompt is up.
  if (!travelling && receiver->window() == this && !QApplication::activeModalWidget()) {
    // Under a Cyrillic layout the key in the place of S arrives as Key_S, so Control+S keeps
    // working there.
    const int code = formKeyCode(*key);
    const auto mods = key->modifiers();
    // The lambda runs at once, inside this call, so capturing code and mods by reference is
    // enough.
    runUserEvent([&] { FormKeyDown(code, mods); });
  }
  // Only now: keys that a box shown by the handler received must not hide where this one is.
  previewedKey_ = key;
  previewedAt_ = receiver;
}

void TForm1::mouseDoubleClickEvent(QMouseEvent* event) {
  // Only the window's own surface: double clicks that controls pass up do not count.
  if (!childAt(event->position().toPoint())) runUserEvent([this] { FormDblClick(); });
  QWidget::mouseDoubleClickEvent(event);
}

void TForm1::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The grid alone follows the window: its top stays, the other edges go with the window.
  StringGrid1->setGeometry(0, kGridTop, width(), std::max(0, height() - kGridTop));
}

void TForm1::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Only the first show centres the window; later show events leave it where it is.
  if (centred_) return;
  centred_ = true;
  if (QScreen* s = screen())
    move(s->availableGeometry().center() - frameGeometry().center() + pos());
  Button1->setFocus();
}

// Restores the widths a loaded inventory has (column 1 at 135, as FormCreate lays out) and hides
// the info row, without rewriting the titles as layOutInventoryGrid would.
void TForm1::FormDblClick() {
  StringGrid1->setColWidth(0, 160);
  StringGrid1->setColWidth(1, 135);
  StringGrid1->setColWidth(2, 450);
  StringGrid1->setRowHeight(1, 0);
}

// The settings file lives in the program's folder, not the photos', so FormCreate finds it before
// any photo folder is known.
std::string TForm1::settingsPath() const { return env_.programFolder() + core::kSettingsFileName; }

// The label's background is its Window role, the one fillBackground filled.
QColor TForm1::labelColor() const { return Label1->palette().color(QPalette::Window); }

// The new colour shows only on the next paint; QUICKSAVE and Timer1Timer repaint right after
// calling this.
void TForm1::setLabelColor(const QColor& color) {
  QPalette p = Label1->palette();
  p.setColor(QPalette::Window, color);
  Label1->setPalette(p);
}
