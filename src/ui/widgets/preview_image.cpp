#include "ui/widgets/preview_image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <cerrno>

#include "core/errors.h"

// The ui library is static: without this reference its resources are not linked in.
static void initResources() { Q_INIT_RESOURCE(resources); }

namespace {

// The biggest the box becomes (the enlarged preview): decoding for it serves every size.
constexpr QSize kLargestBox(777, 777);

QImage placeholderPicture() {
  initResources();
  QImage image(QStringLiteral(":/placeholder.png"));
  if (image.isNull()) {
    image = QImage(128, 96, QImage::Format_RGB888);
    image.fill(QColor(192, 192, 192));
  }
  return image;
}

// The extension with its dot, or empty when the last path component has none.
std::string extensionOf(const std::string& path) {
  size_t slash = path.rfind('/');
  size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return path.substr(dot);
}

// The Qt image format the extension names, or empty.
QByteArray formatFor(const std::string& extension) {
  if (extension.size() < 2) return {};
  QByteArray name = QByteArray::fromStdString(extension.substr(1)).toLower();
  static const QList<QByteArray> formats = QImageReader::supportedImageFormats();
  return formats.contains(name) ? name : QByteArray();
}

bool readWholeFile(const std::string& path, QByteArray& bytes) {
  // Non-blocking, so a pipe that bears a photo's name cannot hang the window.
  int fd;
  do fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  struct stat st;
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  bytes.clear();
  if (ok) bytes.reserve(static_cast<qsizetype>(st.st_size));
  char chunk[65536];
  while (ok) {
    ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    bytes.append(chunk, static_cast<qsizetype>(n));
  }
  ::close(fd);
  return ok;
}

}  // namespace

PreviewImage::PreviewImage(QWidget* parent) : QWidget(parent) { setPicture(placeholderPicture()); }

void PreviewImage::loadFromFile(const std::string& path) {
  std::string extension = extensionOf(path);
  QByteArray format = formatFor(extension);
  if (format.isEmpty()) throw core::Error("Unknown picture extension \"" + extension + "\"");
  QByteArray bytes;
  if (!readWholeFile(path, bytes)) throw core::Error("Unable to open file \"" + path + "\"");

  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, format);
  reader.setAutoDetectImageFormat(false);
  reader.setAutoTransform(true);
  QSize shown = reader.size();
  // The scaled size applies before the orientation is applied.
  bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
  if (turned) shown.transpose();
  if (shown.isValid()) {
    // Never enlarge in the decoder: painting enlarges small pictures.
    QSize target = fitRect(shown, kLargestBox).size().boundedTo(shown).expandedTo(QSize(1, 1));
    if (target != shown) reader.setScaledSize(turned ? target.transposed() : target);
  }
  QImage image = reader.read();
  if (image.isNull()) throw core::Error("Cannot decode picture \"" + path + "\"");
  picture_ = std::move(image);
  pictureSize_ = shown.isValid() ? shown : picture_.size();
  changed();
}

void PreviewImage::setPicture(const QImage& image) {
  picture_ = image;
  pictureSize_ = image.size();
  changed();
}

void PreviewImage::changed() {
  scaled_ = QPixmap();
  update();
}

QRect PreviewImage::pictureRect() const { return fitRect(pictureSize_, size()); }

QRect PreviewImage::fitRect(const QSize& picture, const QSize& box) {
  if (picture.width() <= 0 || picture.height() <= 0) return {};
  qint64 pw = picture.width(), ph = picture.height();
  qint64 bw = box.width(), bh = box.height();
  qint64 h = ph * bw / pw;
  if (h <= bh) return QRect(0, 0, static_cast<int>(bw), static_cast<int>(h));
  return QRect(0, 0, static_cast<int>(pw * bh / ph), static_cast<int>(bh));
}

void PreviewImage::paintEvent(QPaintEvent*) {
  QRect target = pictureRect();
  if (target.isEmpty() || picture_.isNull()) return;
  qreal ratio = devicePixelRatioF();
  QSize pixels = (QSizeF(target.size()) * ratio).toSize();
  if (scaled_.isNull() || scaled_.size() != pixels) {
    scaled_ = QPixmap::fromImage(
        picture_.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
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
