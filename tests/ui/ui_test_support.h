#pragma once
// Scripted prompts, a test environment and small fixtures for the window tests.
#include <QApplication>
#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <deque>
#include <functional>
#include <random>
#include <string>

#include "ui/environment.h"
#include "ui/prompts.h"

// Records every text shown and answers from queues the test fills; an empty queue answers
// Yes / OK / cancel.
class ScriptedPrompts : public Prompts {
 public:
  struct Shown {
    QString kind;   // "information", "confirm", "error", "folder", "open", "save"
    QString text;   // the message, or the dialog's initial folder
    QString extra;  // the dialog's filter or proposed name
  };

  void information(const QString& text) override {
    shown.push_back({"information", text, {}});
    if (onInformation) onInformation(text);
  }
  Answer confirm(const QString& text) override {
    shown.push_back({"confirm", text, {}});
    if (confirmBy) return confirmBy(text);
    return pop(confirmAnswers, Answer::Yes);
  }
  bool error(const QString& text) override {
    shown.push_back({"error", text, {}});
    return pop(errorAnswers, true);
  }
  QString chooseFolder(const QString& initialFolder) override {
    shown.push_back({"folder", initialFolder, {}});
    return pop(dialogAnswers, QString());
  }
  QString openFile(const QString& initialFolder, const QString& filter) override {
    shown.push_back({"open", initialFolder, filter});
    return pop(dialogAnswers, QString());
  }
  QString saveFile(const QString& initialFolder, const QString& proposedName) override {
    shown.push_back({"save", initialFolder, proposedName});
    return pop(dialogAnswers, QString());
  }

  QStringList texts(const QString& kind) const {
    QStringList out;
    for (const auto& s : shown)
      if (s.kind == kind) out << s.text;
    return out;
  }
  QStringList informations() const { return texts("information"); }
  QStringList errors() const { return texts("error"); }
  void clear() { shown.clear(); }

  std::deque<Answer> confirmAnswers;
  std::function<Answer(const QString&)> confirmBy;  // in place of the queue, e.g. a real box
  std::deque<bool> errorAnswers;
  std::deque<QString> dialogAnswers;
  std::function<void(const QString&)> onInformation;  // e.g. to look at the window meanwhile
  std::vector<Shown> shown;

 private:
  template <class T>
  static T pop(std::deque<T>& q, T fallback) {
    if (q.empty()) return fallback;
    T v = q.front();
    q.pop_front();
    return v;
  }
};

// Where a key typed while a box is open lands: the box's focused control, or the box itself.
inline QWidget* keyTargetIn(QWidget* box) {
  QWidget* focused = QApplication::focusWidget();
  return focused && focused->window() == box ? focused : box;
}

class TestEnvironment : public Environment {
 public:
  explicit TestEnvironment(std::string folder, Date date = {2013, 3, 5})
      : folder_(std::move(folder)), date_(date) {}
  std::string programFolder() const override { return folder_; }
  Date today() const override { return date_; }
  void terminate() override { ++terminated; }
  int terminated = 0;

 private:
  std::string folder_;
  Date date_;
};

// Random pixels: as hard to compress as a picture gets, so its JPEG spans many read chunks.
inline QImage noiseImage(QSize size) {
  QImage image(size, QImage::Format_RGB32);
  std::minstd_rand random(7);
  for (int y = 0; y < size.height(); ++y)
    for (int x = 0; x < size.width(); ++x) image.setPixel(x, y, qRgb(random(), random(), random()));
  return image;
}

// A file that names itself JPEG and holds no picture.
inline constexpr char kCorruptJpeg[] = "\xFF\xD8\xFF\xE0 not a picture";

// A small JPEG of the given size and colour.
inline void writeJpeg(const std::string& path, int w = 40, int h = 30, QColor color = Qt::red) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(color);
  img.save(QString::fromUtf8(path.c_str()), "JPG");
}

// A person's double click: press, release, press, release, through the window system, so
// each press reaches the widget under the mouse at that moment (the first press may move the
// grid's editor there) and Qt itself makes the second press a double click. QTest::mouseDClick
// on a widget sends the double-click event alone. Shows the window when it is not shown yet.
inline void doubleClick(QWidget* w, QPoint pos = QPoint(), Qt::MouseButton button = Qt::LeftButton,
                        Qt::KeyboardModifiers mods = Qt::NoModifier) {
  if (pos.isNull()) pos = w->rect().center();
  QWidget* top = w->window();
  if (!top->isVisible()) {
    top->show();
    if (!QTest::qWaitForWindowExposed(top)) qFatal("window not exposed");
  }
  QWindow* window = top->windowHandle();
  QTest::mouseDClick(window, button, mods, window->mapFromGlobal(w->mapToGlobal(pos)));
}
