/*
 * Gives each window test fresh program and photo folders under /tmp, removed when the test ends,
 * along with scripted prompts and a test environment whose program folder is the temporary one. A
 * test calls start() to build the TForm1 from these, then reaches it through f(), grid() and
 * cell(). The file helpers write and read raw bytes, so inventories and settings can be set up and
 * compared exactly.
 */
#pragma once
// The real window in temporary program and photo folders, with scripted prompts.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "core/grid.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/file_list_box.h"
#include "ui/widgets/preview_image.h"
#include "ui/widgets/string_grid.h"
#include "ui/window/tform1.h"
#include "ui_test_support.h"

class TempFolder {
 public:
  TempFolder() {
    std::string tmpl = "/tmp/mirvelast-ui-XXXXXX";
    // mkdtemp creates the folder and fills in the X's; if it fails the test process aborts.
    if (!mkdtemp(tmpl.data())) std::abort();
    // The trailing slash lets operator/ simply append names, including nested ones such as "a/b/".
    path_ = tmpl + "/";
  }
  ~TempFolder() { std::system(("rm -rf '" + path_ + "'").c_str()); }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + name; }

 private:
  std::string path_;
};

inline void writeText(const std::string& path, const std::string& bytes) {
  // Binary mode with truncation stores the bytes exactly and replaces any earlier contents.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

inline std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline bool pathExists(const std::string& path) {
  struct stat st;
  // lstat does not follow links, so a dangling link still counts as existing.
  return lstat(path.c_str(), &st) == 0;
}

inline QString u(const char* utf8) { return QString::fromUtf8(utf8); }

class WindowTest : public ::testing::Test {
 protected:
  // The settings file beside the program.
  std::string settingsPath() const { return program / "img-vantorel.ini"; }
  void writeSettings(const std::string& text) { writeText(settingsPath(), text); }

  // Creates the window; FormCreate runs inside.
  TForm1& start() {
    form = std::make_unique<TForm1>(prompts, env);
    return *form;
  }
  TForm1& f() { return *form; }
  StringGrid& grid() { return *form->StringGrid1; }
  std::string cell(int col, int row) { return form->StringGrid1->cell(col, row); }

  // Runs the fade to its end.
  void finishFade() {
    // Twenty ticks is more than the 13 a fade needs, and the bound also ends the loop when a fade
    // is stuck with the timer running.
    for (int i = 0; i < 20 && form->Timer1->isActive(); ++i) form->Timer1Timer();
  }

  TempFolder program;
  TempFolder photos;
  ScriptedPrompts prompts;
  // The program folder is where settingsPath() points, so the window reads and writes its settings
  // there.
  TestEnvironment env{program.path()};
  // Declared last, the window is destroyed before the prompts, environment and folders it uses.
  std::unique_ptr<TForm1> form;
};
