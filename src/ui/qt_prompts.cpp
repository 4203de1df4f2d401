#include "ui/qt_prompts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMessageBox>

namespace {

// The caption and the text every box of the program shares.
void prepare(QMessageBox& box, const QString& text, QMessageBox::StandardButton defaultButton) {
  QString shown = text;
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));  // the box breaks lines at LF
  box.setWindowTitle(QCoreApplication::applicationName());
  box.setTextFormat(Qt::PlainText);  // a description holding "<b>" is not markup
  box.setText(shown);
  box.setDefaultButton(defaultButton);
}

// QMessageBox turns Escape and the close button into a click on No or Cancel. Here they put the
// box away with no button clicked: a user getting a box out of the way has neither refused a
// question nor asked to end the program.
class AnsweredByButtonsBox : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->matches(QKeySequence::Cancel)) {
      reject();
      return;
    }
    QMessageBox::keyPressEvent(event);
  }
  void closeEvent(QCloseEvent* event) override { QDialog::closeEvent(event); }
};

}  // namespace

void QtPrompts::information(const QString& text) {
  QMessageBox box(QMessageBox::Information, QString(), QString(), QMessageBox::Ok, parent_);
  prepare(box, text, QMessageBox::Ok);
  box.exec();
}

Answer QtPrompts::confirm(const QString& text) {
  AnsweredByButtonsBox box(QMessageBox::Question, QString(), QString(),
                           QMessageBox::Yes | QMessageBox::No, parent_);
  prepare(box, text, QMessageBox::Yes);
  box.exec();
  // A box that ends unanswered because the program is quitting has no clicked button either.
  if (box.clickedButton() == box.button(QMessageBox::Yes)) return Answer::Yes;
  if (box.clickedButton() == box.button(QMessageBox::No)) return Answer::No;
  return Answer::Closed;
}

bool QtPrompts::error(const QString& text) {
  AnsweredByButtonsBox box(QMessageBox::Critical, QString(), QString(),
                           QMessageBox::Ok | QMessageBox::Cancel, parent_);
  prepare(box, text, QMessageBox::Ok);
  box.exec();
  // Only the Cancel button itself ends the program and its unsaved work.
  return box.clickedButton() != box.button(QMessageBox::Cancel);
}

QString QtPrompts::chooseFolder(const QString& initialFolder) {
  return QFileDialog::getExistingDirectory(parent_, QString(), initialFolder);
}

QString QtPrompts::openFile(const QString& initialFolder, const QString& filter) {
  return QFileDialog::getOpenFileName(parent_, QString(), initialFolder, filter);
}

QString QtPrompts::saveFile(const QString& initialFolder, const QString& proposedName) {
  QFileDialog dialog(parent_);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  if (QDir(initialFolder).exists()) dialog.setDirectory(initialFolder);
  dialog.selectFile(proposedName);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
  return dialog.selectedFiles().first();
}
