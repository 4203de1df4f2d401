#include "ui/widgets/preview_decode.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QIODevice>
#include <QImageReader>
#include <QList>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/errors.h"
#include "ui/widgets/stopped_decode_messages.h"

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

// The stop asked once it has answered true, so that a decoder that goes on asking for data
// after a refused read costs no more questions. Made before the reader and gone after it, so
// that what the reader writes about the data refused it is dropped.
class Stop {
 public:
  explicit Stop(const StopRequest& request) : request_(request) {}
  // Asked from inside the decoder's C callbacks, which no exception may cross.
  bool requested() noexcept {
    if (!stopped_ && request_ && request_()) {
      stopped_ = true;
      silence_.begin();
    }
    return stopped_;
  }
  bool stopped() const { return stopped_; }

 private:
  const StopRequest& request_;
  bool stopped_ = false;
  StoppedDecodeSilence silence_;
};

// The file's bytes for the decoder, refused as soon as a stop is requested: the decoder then
// takes the data for ended and finishes the rest of the picture at once, without its data.
// No QBuffer, which Qt's JPEG reader would take whole, never asking again.
class StoppableBytes : public QIODevice {
 public:
  StoppableBytes(const QByteArray& bytes, Stop& stop) : bytes_(bytes), stop_(stop) {
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
  }
  bool isSequential() const override { return false; }
  qint64 size() const override { return bytes_.size(); }

 protected:
  qint64 readData(char* data, qint64 maxSize) override {
    if (stop_.requested()) return -1;
    const qint64 n = std::min(maxSize, bytes_.size() - pos());
    if (n <= 0) return 0;
    std::memcpy(data, bytes_.constData() + pos(), static_cast<size_t>(n));
    return n;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  const QByteArray& bytes_;
  Stop& stop_;
};

bool readWholeFile(const std::string& path, QByteArray& bytes, std::optional<FileIdentity>& source,
                   Stop& stop) {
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
  // A slow medium ends a stopped read between chunks.
  while (ok && !stop.requested()) {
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

QRect fitRect(const QSize& picture, const QSize& box) {
  if (picture.width() <= 0 || picture.height() <= 0) return {};
  qint64 pw = picture.width(), ph = picture.height();
  qint64 bw = box.width(), bh = box.height();
  qint64 h = ph * bw / pw;
  if (h <= bh) return QRect(0, 0, static_cast<int>(bw), static_cast<int>(h));
  return QRect(0, 0, static_cast<int>(pw * bh / ph), static_cast<int>(bh));
}

DecodedPicture decodePicture(const std::string& path, const StopRequest& stopRequest) {
  std::string extension = extensionOf(path);
  QByteArray format = formatFor(extension);
  if (format.isEmpty()) throw core::Error("Unknown picture extension \"" + extension + "\"");
  Stop stop(stopRequest);
  QByteArray bytes;
  DecodedPicture decoded;
  const bool read = readWholeFile(path, bytes, decoded.source, stop);
  if (stop.stopped()) throw DecodeStopped{};
  if (!read) throw core::Error("Unable to open file \"" + path + "\"");

  StoppableBytes device(bytes, stop);
  QImageReader reader(&device, format);
  reader.setAutoDetectImageFormat(false);
  reader.setAutoTransform(true);
  QSize shown = reader.size();
  // The scaled size applies before the orientation is applied.
  bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
  if (turned) shown.transpose();
  if (shown.isValid()) {
    // Never enlarge in the decoder: painting enlarges small pictures.
    QSize target = fitRect(shown, kLargestPreviewBox).size().boundedTo(shown).expandedTo({1, 1});
    if (target != shown) reader.setScaledSize(turned ? target.transposed() : target);
  }
  decoded.image = reader.read();
  // What the decoder made of the data it was given is no picture of the file.
  if (stop.stopped()) throw DecodeStopped{};
  if (decoded.image.isNull()) throw core::Error("Cannot decode picture \"" + path + "\"");
  decoded.shownSize = shown.isValid() ? shown : decoded.image.size();
  return decoded;
}
