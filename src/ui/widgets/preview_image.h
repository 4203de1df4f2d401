#pragma once
// The photo preview: the picture drawn at the top-left corner, stretched in proportion.
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "ui/widgets/preview_decode.h"
#include "ui/widgets/preview_prefetch.h"

class PreviewImage : public QWidget {
  Q_OBJECT

 public:
  explicit PreviewImage(QWidget* parent = nullptr);

  // Loads the picture file named by the bytes of path; its format is chosen by the file's
  // extension in any letter case. Throws core::Error when the file cannot be read, its
  // extension names no picture format or its data cannot be decoded; the picture shown stays.
  // A picture decoded ahead for the file as it is now shows at once.
  void loadFromFile(const std::string& path);
  void setPicture(const QImage& image);
  const QImage& picture() const { return shown_.image; }

  // Decodes these files in the background for later loads; work for other files stops.
  void prefetch(const std::vector<std::string>& paths);
  // Work for any file but these stops, and what was decoded for them goes; nothing new starts.
  void keepPrefetchedOnly(const std::vector<std::string>& paths) { prefetch_.retain(paths); }
  // No more background work, nothing decoded ahead kept.
  void stopPrefetching() { prefetch_.stop(); }
  PreviewPrefetch& prefetcher() { return prefetch_; }
  // The rectangle the picture is drawn in, inside this widget, by the decode's proportional rule.
  QRect pictureRect() const;

  std::function<void()> onClick;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void showDecoded(DecodedPicture picture, const std::string& path);

  DecodedPicture shown_;
  std::string shownPath_;  // the file shown_ came from; empty for a picture set directly
  QPixmap scaled_;         // shown_ as last painted
  PreviewPrefetch prefetch_;
};
