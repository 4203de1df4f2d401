#pragma once
// The invisible photo list of the window (FileListBox1).
#include <QWidget>

#include "core/photo_list.h"

class FileListBox : public QWidget {
  Q_OBJECT

 public:
  explicit FileListBox(QWidget* parent = nullptr) : QWidget(parent) {
    setVisible(false);
    setFocusPolicy(Qt::TabFocus);  // keeps its place in the tab order; hidden, it never gets focus
  }
  core::PhotoList& list() { return list_; }
  const core::PhotoList& list() const { return list_; }

  void setDirectory(const std::string& folder) { list_.setDirectory(folder); }
  const std::string& directory() const { return list_.directory(); }
  int count() const { return list_.count(); }
  const std::string& name(int index) const { return list_.name(index); }

 private:
  core::PhotoList list_;
};
