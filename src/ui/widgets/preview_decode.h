#pragma once
// The preview's decode of a picture file. It touches QImage only, never QPixmap or a widget,
// so it runs on any thread.
#include <sys/types.h>
#include <time.h>

#include <QImage>
#include <QRect>
#include <QSize>
#include <functional>
#include <optional>
#include <string>

// What tells the file at a path from the one that was there before: a file renamed over it,
// rewritten or touched differs.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  // Also moved on by a change of the permissions or a restored modification time.
  timespec changed{};

  bool operator==(const FileIdentity& other) const;
};

// The file the path names now; none when there is none to be found.
std::optional<FileIdentity> identityAt(const std::string& path);

struct DecodedPicture {
  QImage image;     // decoded for the largest box: possibly smaller than the file holds
  QSize shownSize;  // the picture's size as shown, which the proportional rule scales
  // The file that was read; none when it changed meanwhile.
  std::optional<FileIdentity> source;
};

// The biggest the preview's box becomes (the enlarged preview): decoding for it serves every
// size, so switching the box never decodes again.
inline constexpr QSize kLargestPreviewBox(777, 777);

// The proportional rule by which a picture fills a box from its top-left corner: full width and
// proportional height (truncated); when that is too tall, full height and proportional width
// (truncated). Smaller pictures are enlarged.
QRect fitRect(const QSize& picture, const QSize& box);

// Asked as the file is read and as the decoder takes in its data; true abandons the decode.
// It must not throw: it is asked from inside the decoder's C callbacks, and a throw there ends
// the program.
using StopRequest = std::function<bool()>;
// Thrown by a decode that was abandoned: it is no failure of the file, and nothing shows it.
struct DecodeStopped {};

// Reads the picture file named by the bytes of path and decodes it for the largest box. The
// format is chosen by the file's extension in any letter case. Throws core::Error when the file
// cannot be read, its extension names no picture format or its data cannot be decoded, and
// DecodeStopped as soon as `stop` answers true (it is asked no more after that).
DecodedPicture decodePicture(const std::string& path, const StopRequest& stop = {});
