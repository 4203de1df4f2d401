// The status label: its caption and its colour fade.
#include <QLabel>
#include <QTimer>

#include "ui/text.h"
#include "ui/widgets/file_list_box.h"
#include "ui/window/tform1.h"

void TForm1::SHOWSTATUS() {
  const std::string caption = " Файл описи : " + FILNAME + ".333 (csv-файл для баз данных)" +
                              "\r\n" + " Фотографии: " + DIRNAME + "    (" +
                              std::to_string(FileListBox1->count()) + " кадров)";
  Label1->setText(qs(caption));
}

void TForm1::FLASHLABEL() {
  TICK = 1;
  // Enabling a running timer changes nothing (start() would restart it).
  if (!Timer1->isActive()) Timer1->start();
}

void TForm1::Timer1Timer() {
  if (TICK > 240) {
    setLabelColor(QColor(255, 255, 0));
    Timer1->stop();
    Label1->repaint();
  }
  // At exactly 240 nothing happens and the timer stays on.
  if (TICK < 240) {
    TICK += 20;
    setLabelColor(QColor((255 - TICK) & 0xff, TICK & 0xff, 0));
    Label1->repaint();
  }
}
