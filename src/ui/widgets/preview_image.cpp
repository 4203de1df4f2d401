/*
 * Shows one decoded picture, from a file or set directly, stretched into the rectangle fitRect
 * gives for the widget's size. Loads use a picture the prefetcher decoded ahead when it has one,
 * and otherwise decode on the calling thread; prefetch passes the shown picture along so it is
 * kept too.
 */
#include "ui/widgets/preview_image.h"

#include <QMouseEvent>
#include <QPainter>

// The ui library is static: without this reference its resources are not linked in.
static void initResources() { Q_INIT_RESOURCE(resources); }

namespace {

QImage placeholderPicture() {
  initResources();
  QImage image(QStringLiteral(":/placeholder.png"));
  // A missing resource falls back to a plain grey 128 by 96 picture.
  if (image.isNull()) {
    image = QImage(128, 96, QImage::Format_RGB888);
    image.fill(QColor(192, 192, 192));
  }
  return image;
}

}  // namespace

PreviewImage::PreviewImage(QWidget* parent) : QWidget(parent) { setPicture(placeholderPicture()); }

void PreviewImage::loadFromFile(const std::string& path) {
  std::optional<DecodedPicture> ahead = prefetch_.take(path);
  // decodePicture may throw before showDecoded runs, which leaves the shown picture in place.
  showDecoded(ahead ? std::move(*ahead) : decodePicture(path), path);
}

void PreviewImage::setPicture(const QImage& image) { showDecoded({image, image.size(), {}}, {}); }

void PreviewImage::prefetch(const std::vector<std::string>& paths) {
  prefetch_.request(paths, shownPath_, shown_);
}

void PreviewImage::showDecoded(DecodedPicture picture, const std::string& path) {
  shown_ = std::move(picture);
  shownPath_ = path;
  scaled_ = QPixmap();
  update();
}

QRect PreviewImage::pictureRect() const { return fitRect(shown_.shownSize, size()); }

void PreviewImage::paintEvent(QPaintEvent*) {
  QRect target = pictureRect();
  if (target.isEmpty() || shown_.image.isNull()) return;
  qreal ratio = devicePixelRatioF();
  // Scaled in device pixels: a 400 by 300 target at ratio 2 becomes 800 by 600.
  QSize pixels = (QSizeF(target.size()) * ratio).toSize();
  // The pixmap is rebuilt only when that pixel size changes or showDecoded has cleared it.
  if (scaled_.isNull() || scaled_.size() != pixels) {
    scaled_ = QPixmap::fromImage(
        shown_.image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    scaled_.setDevicePixelRatio(ratio);
  }
  QPainter painter(this);
  painter.drawPixmap(target.topLeft(), scaled_);
}

void PreviewImage::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    event->accept();
    if (onClick) onClick();
    return;
  }
  QWidget::mouseReleaseEvent(event);
}
