#pragma once
// Everything modal goes through here, so tests can script the answers.
#include <QString>

// How a confirmation box was put away. Closed: Escape, the window's close button, or the box
// ending unanswered (the program quitting); it is neither a Yes nor a No.
enum class Answer { Yes, No, Closed };

class Prompts {
 public:
  virtual ~Prompts() = default;
  // Information box: one OK button.
  virtual void information(const QString& text) = 0;
  // Confirmation box with the buttons Yes and No.
  virtual Answer confirm(const QString& text) = 0;
  // The error box of an uncaught failure; true for OK, false for Cancel.
  virtual bool error(const QString& text) = 0;
  // Dialogs: the chosen path, or an empty string when cancelled.
  virtual QString chooseFolder(const QString& initialFolder) = 0;
  virtual QString openFile(const QString& initialFolder, const QString& filter) = 0;
  virtual QString saveFile(const QString& initialFolder, const QString& proposedName) = 0;
};
