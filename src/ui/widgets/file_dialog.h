#pragma once
// The three dialogs of the window, kept as components with the settings the handlers set.
#include <QString>

#include "ui/prompts.h"

struct FileDialog {
  enum class Kind { SelectFolder, Open, Save };
  Kind kind;
  QString initialDir;  // a file dialog sets it to the chosen file's folder, ending in "/"
  QString fileName;    // the proposed name before, the chosen path after a successful run
  QString filter;

  // True when the user accepted; the chosen path is then in fileName.
  bool execute(Prompts& prompts) {
    QString chosen;
    switch (kind) {
      case Kind::SelectFolder:
        chosen = prompts.chooseFolder(initialDir);
        break;
      case Kind::Open:
        chosen = prompts.openFile(initialDir, filter);
        break;
      case Kind::Save:
        chosen = prompts.saveFile(initialDir, fileName);
        break;
    }
    if (chosen.isEmpty()) return false;
    fileName = chosen;
    if (kind != Kind::SelectFolder) initialDir = chosen.left(chosen.lastIndexOf('/') + 1);
    return true;
  }
};
