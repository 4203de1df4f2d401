#pragma once
// Edit boxes and the memo with the events the handlers are bound to. Each event runs through
// runUserEvent, the window's error guard.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <functional>

using UserEventRunner = std::function<void(const std::function<void()>&)>;

// Key-press handlers see only keys that type a character (Return and Backspace included) and
// drop a key by setting it to 0.
using KeyPressHandler = std::function<void(char32_t& key)>;

class EditBox : public QLineEdit {
  Q_OBJECT

 public:
  explicit EditBox(QWidget* parent = nullptr);

  // A text the program writes keeps every character: the length limit is for typing only, and
  // it holds again as soon as the text fits it (setText would cut the text to the limit).
  void setTextBeyondLimit(const QString& text);

  std::function<void()> onChange;  // any change of the text, by the user or by code
  std::function<void()> onClick;
  std::function<void()> onDblClick;
  KeyPressHandler onKeyPress;
  // Only for a release whose press this box received: a box that gets the focus back while a
  // key is down (a message box closes on the Return press) must not act on that key's release.
  std::function<void(int key, Qt::KeyboardModifiers modifiers)> onKeyUp;
  UserEventRunner runUserEvent;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void run(const std::function<void()>& fn);
  void restoreTypingLimit();
  int typingLimit_ = 0;  // while the program's text is longer than the limit
  QList<int> keysDown_;  // keys whose press this box received, not yet released
};

class MemoBox : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit MemoBox(QWidget* parent = nullptr);

  // The text as bytes: what was set, until the user edits it; an edit keeps the bytes it did
  // not touch, those that are not UTF-8 too (ui/edited_text.h).
  std::string text() const;
  void setText(const std::string& text);

  std::function<void()> onChange;  // changes by code too
  // True while onChange runs for an edit the user made (typing, deleting, pasting).
  bool changeFromUser() const { return userEdit_; }
  std::function<void()> onDblClick;
  KeyPressHandler onKeyPress;
  UserEventRunner runUserEvent;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  // Pasting and dropping, and what an input method types, arrive here with their controls.
  void insertFromMimeData(const QMimeData* source) override;
  void inputMethodEvent(QInputMethodEvent* event) override;

 private:
  void run(const std::function<void()>& fn);
  std::string bytes_;
  bool settingText_ = false;
  bool userEdit_ = false;
};

// The controls that the user's edits bring into the box become blanks (see isBlankedControl);
// those of a text the program sets stay. Connect it before any other handler of textEdited,
// which must then read text(): the signal's argument still holds the controls.
void blankControlsTheUserEnters(QLineEdit* box);

// Runs the key-press handler on a key event that types a character; true when it dropped it.
bool filterTypedKey(QKeyEvent* event, const KeyPressHandler& handler,
                    const UserEventRunner& runner);
