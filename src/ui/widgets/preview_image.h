#pragma once
// The photo preview: the picture drawn at the top-left corner, stretched in proportion.
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <functional>
#include <string>

class PreviewImage : public QWidget {
  Q_OBJECT

 public:
  explicit PreviewImage(QWidget* parent = nullptr);

  // Loads the picture file named by the bytes of path; its format is chosen by the file's
  // extension in any letter case. Throws core::Error when the file cannot be read, its
  // extension names no picture format or its data cannot be decoded; the picture shown stays.
  void loadFromFile(const std::string& path);
  void setPicture(const QImage& image);
  const QImage& picture() const { return picture_; }
  // The rectangle the picture is drawn in, inside this widget.
  QRect pictureRect() const;
  // The proportional rule: full width and proportional height (truncated); when that is too
  // tall, full height and proportional width (truncated). Smaller pictures are enlarged.
  static QRect fitRect(const QSize& picture, const QSize& box);

  std::function<void()> onClick;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void changed();

  QImage picture_;     // possibly decoded smaller than the file holds
  QSize pictureSize_;  // the picture's size as shown, which the rule scales
  QPixmap scaled_;     // picture_ as last painted
};
