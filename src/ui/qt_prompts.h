#pragma once
#include "ui/prompts.h"

class QWidget;

// Message boxes and file dialogs of Qt, captioned with the application title.
class QtPrompts : public Prompts {
 public:
  void setParent(QWidget* parent) { parent_ = parent; }
  void information(const QString& text) override;
  Answer confirm(const QString& text) override;
  bool error(const QString& text) override;
  QString chooseFolder(const QString& initialFolder) override;
  QString openFile(const QString& initialFolder, const QString& filter) override;
  QString saveFile(const QString& initialFolder, const QString& proposedName) override;

 private:
  QWidget* parent_ = nullptr;
};
