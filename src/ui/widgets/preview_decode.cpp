#include "ui/widgets/preview_decode.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QList>
#include <cerrno>

#include "core/errors.h"
#include "ui/widgets/preview_image.h"

namespace {

FileIdentity identityOf(const struct stat& st) {
  return {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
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

bool readWholeFile(const std::string& path, QByteArray& bytes,
                   std::optional<FileIdentity>& source) {
  // Non-blocking, so a pipe that bears a photo's name cannot hang the reader.
  int fd;
  do fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  struct stat before;
  bool ok = ::fstat(fd, &before) == 0 && S_ISREG(before.st_mode);
  bytes.clear();
  if (ok) bytes.reserve(static_cast<qsizetype>(before.st_size));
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
  // A file written to while it was read may hold a mixture: it names no file that was read.
  struct stat after;
  source.reset();
  if (ok && ::fstat(fd, &after) == 0 && identityOf(after) == identityOf(before))
    source = identityOf(before);
  ::close(fd);
  return ok;
}

}  // namespace

bool FileIdentity::operator==(const FileIdentity& o) const {
  auto same = [](const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
  };
  return device == o.device && inode == o.inode && size == o.size && same(modified, o.modified) &&
         same(changed, o.changed);
}

std::optional<FileIdentity> identityAt(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return identityOf(st);
}

DecodedPicture decodePicture(const std::string& path) {
  std::string extension = extensionOf(path);
  QByteArray format = formatFor(extension);
  if (format.isEmpty()) throw core::Error("Unknown picture extension \"" + extension + "\"");
  QByteArray bytes;
  DecodedPicture decoded;
  if (!readWholeFile(path, bytes, decoded.source))
    throw core::Error("Unable to open file \"" + path + "\"");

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
    QSize target =
        PreviewImage::fitRect(shown, kLargestPreviewBox).size().boundedTo(shown).expandedTo({1, 1});
    if (target != shown) reader.setScaledSize(turned ? target.transposed() : target);
  }
  decoded.image = reader.read();
  if (decoded.image.isNull()) throw core::Error("Cannot decode picture \"" + path + "\"");
  decoded.shownSize = shown.isValid() ? shown : decoded.image.size();
  return decoded;
}
