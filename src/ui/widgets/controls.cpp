#include "ui/widgets/controls.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QTextDocument>
#include <algorithm>
#include <memory>

#include "ui/edited_text.h"

bool filterTypedKey(QKeyEvent* event, const KeyPressHandler& handler,
                    const UserEventRunner& runner) {
  if (!handler) return false;
  const QString text = event->text();
  if (text.isEmpty()) return false;
  const char32_t code = text.toUcs4().value(0);
  // Only keys that type a character reach the handler; Return and Backspace count as typed.
  const bool typed = (code >= 32 && code != 127) || code == 8 || code == 13;
  if (!typed) return false;
  char32_t key = code;
  auto call = [&] { handler(key); };
  if (runner)
    runner(call);
  else
    call();
  return key == 0;
}

namespace {

void runThrough(const UserEventRunner& runner, const std::function<void()>& fn) {
  if (runner)
    runner(fn);
  else
    fn();
}

// True when the key-press handler dropped the key.
bool dropped(QKeyEvent* event, const KeyPressHandler& handler, const UserEventRunner& runner) {
  if (!filterTypedKey(event, handler, runner)) return false;
  event->accept();
  return true;
}

}  // namespace

void blankControlsTheUserEnters(QLineEdit* box) {
  // QLineEdit tells only the text after a user's edit, so the edit is found against the text
  // before it, which each change leaves here.
  auto before = std::make_shared<QString>(box->text());
  QObject::connect(box, &QLineEdit::textChanged, box, [box, before] { *before = box->text(); });
  QObject::connect(box, &QLineEdit::textEdited, box, [box, before] {
    QString text = box->text();
    const int cursor = box->cursorPosition();
    if (!blankInsertedControls(*before, text, cursor)) return;
    // The edit's own textChanged follows and reports the blanks; setText empties the undo
    // history, which only an edit that brought controls pays for.
    const QSignalBlocker quiet(box);
    box->setText(text);
    box->setCursorPosition(cursor);
  });
}

EditBox::EditBox(QWidget* parent) : QLineEdit(parent) {
  blankControlsTheUserEnters(this);
  connect(this, &QLineEdit::textChanged, this, [this] {
    restoreTypingLimit();
    if (onChange) run(onChange);
  });
}

void EditBox::setTextBeyondLimit(const QString& text) {
  if (text.size() > maxLength()) {
    if (typingLimit_ == 0) typingLimit_ = maxLength();
    setMaxLength(static_cast<int>(text.size()));  // grows: the current text stays whole
  }
  setText(text);
}

// The limit follows the program's text down to the typing limit, never below the text.
void EditBox::restoreTypingLimit() {
  if (typingLimit_ == 0) return;
  const int fit = std::max(typingLimit_, static_cast<int>(text().size()));
  if (fit != maxLength()) {
    // Setting the limit sets the text again, which would move the text cursor to the end.
    const int cursor = cursorPosition();
    setMaxLength(fit);
    setCursorPosition(cursor);
  }
  if (fit == typingLimit_) typingLimit_ = 0;
}

void EditBox::run(const std::function<void()>& fn) { runThrough(runUserEvent, fn); }

void EditBox::keyPressEvent(QKeyEvent* event) {
  if (!keysDown_.contains(event->key())) keysDown_.append(event->key());
  if (!dropped(event, onKeyPress, runUserEvent)) QLineEdit::keyPressEvent(event);
}

void EditBox::keyReleaseEvent(QKeyEvent* event) {
  QLineEdit::keyReleaseEvent(event);
  if (event->isAutoRepeat()) return;
  const int key = event->key();
  if (!keysDown_.removeOne(key)) return;
  if (onKeyUp) {
    const auto mods = event->modifiers();
    run([&] { onKeyUp(key, mods); });
  }
}

void EditBox::focusOutEvent(QFocusEvent* event) {
  // A press here whose release goes elsewhere must not count at a later release here.
  keysDown_.clear();
  QLineEdit::focusOutEvent(event);
}

void EditBox::mouseReleaseEvent(QMouseEvent* event) {
  QLineEdit::mouseReleaseEvent(event);
  if (onClick && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
    run(onClick);
}

void EditBox::mouseDoubleClickEvent(QMouseEvent* event) {
  QLineEdit::mouseDoubleClickEvent(event);
  if (onDblClick && event->button() == Qt::LeftButton) run(onDblClick);
}

MemoBox::MemoBox(QWidget* parent) : QPlainTextEdit(parent) {
  connect(this, &QPlainTextEdit::textChanged, this, [this] {
    userEdit_ = !settingText_;
    if (userEdit_) {
      // A user edit replaces the bytes we were given. Raw text keeps no-break spaces.
      QString raw = document()->toRawText();
      raw.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
      raw.replace(QChar::LineSeparator, QLatin1Char('\n'));
      bytes_ = editedBytes(raw);
    }
    if (onChange) run(onChange);
    userEdit_ = false;
  });
}

std::string MemoBox::text() const { return bytes_; }

void MemoBox::setText(const std::string& text) {
  bytes_ = text;
  settingText_ = true;
  setPlainText(editableText(text));
  settingText_ = false;
}

void MemoBox::run(const std::function<void()>& fn) { runThrough(runUserEvent, fn); }

void MemoBox::keyPressEvent(QKeyEvent* event) {
  if (!dropped(event, onKeyPress, runUserEvent)) QPlainTextEdit::keyPressEvent(event);
}

void MemoBox::insertFromMimeData(const QMimeData* source) {
  QString text = source->text();
  if (!blankControls(text)) {
    QPlainTextEdit::insertFromMimeData(source);
    return;
  }
  // A plain text edit takes only the text of what it is given.
  QMimeData blanked;
  blanked.setText(text);
  QPlainTextEdit::insertFromMimeData(&blanked);
}

void MemoBox::inputMethodEvent(QInputMethodEvent* event) {
  QString text = event->commitString();
  if (!blankControls(text)) {
    QPlainTextEdit::inputMethodEvent(event);
    return;
  }
  QInputMethodEvent blanked(event->preeditString(), event->attributes());
  blanked.setCommitString(text, event->replacementStart(), event->replacementLength());
  QPlainTextEdit::inputMethodEvent(&blanked);
  event->setAccepted(blanked.isAccepted());
}

void MemoBox::mouseDoubleClickEvent(QMouseEvent* event) {
  QPlainTextEdit::mouseDoubleClickEvent(event);
  if (onDblClick) run(onDblClick);
}
