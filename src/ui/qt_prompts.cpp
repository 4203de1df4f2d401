#include "ui/qt_prompts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

namespace {

int showBox(QWidget* parent, QMessageBox::Icon icon, const QString& text,
            QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton) {
  QString shown = text;
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));  // the box breaks lines at LF
  QMessageBox box(icon, QCoreApplication::applicationName(), shown, buttons, parent);
  box.setTextFormat(Qt::PlainText);  // a description holding "<b>" is not markup
  box.setDefaultButton(defaultButton);
  return box.exec();
}

}  // namespace

void QtPrompts::information(const QString& text) {
  showBox(parent_, QMessageBox::Information, text, QMessageBox::Ok, QMessageBox::Ok);
}

bool QtPrompts::confirm(const QString& text) {
  // Escape and the close button answer No; a box that ends unanswered because the program is
  // quitting gives neither button, and counts as No so that nothing goes on unconfirmed.
  return showBox(parent_, QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No,
                 QMessageBox::Yes) == QMessageBox::Yes;
}

bool QtPrompts::error(const QString& text) {
  return showBox(parent_, QMessageBox::Critical, text, QMessageBox::Ok | QMessageBox::Cancel,
                 QMessageBox::Ok) != QMessageBox::Cancel;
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
