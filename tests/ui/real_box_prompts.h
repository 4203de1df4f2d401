#pragma once
// Scripted prompts whose information box is a real modal QMessageBox, so that keys really go to
// the box while it is open. `whileOpen` runs inside the box's event loop; afterwards the Return
// press closes the box, as a person's would, and its release is left to the test.
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <functional>

#include "ui_test_support.h"

class RealBoxPrompts : public ScriptedPrompts {
 public:
  void information(const QString& text) override {
    ScriptedPrompts::information(text);
    QMessageBox box(QMessageBox::Information, QStringLiteral("box"), text, QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    QTimer::singleShot(0, &box, [this, &box] {
      ++opened;
      if (whileOpen) whileOpen(box);
      QTest::keyPress(keyTargetIn(&box), Qt::Key_Return);
    });
    box.exec();
  }

  std::function<void(QMessageBox&)> whileOpen;
  int opened = 0;  // boxes whose event loop really ran
};
