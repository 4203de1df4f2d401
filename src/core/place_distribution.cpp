#include "core/place_distribution.h"

#include <sys/stat.h>

#include <cerrno>
#include <string_view>

#include "core/errors.h"
#include "core/file_ops.h"
#include "core/narrow_encoding.h"

namespace core {

namespace {

// The inventory may come from elsewhere: no place may climb out of the photo folder. A "/"
// only leads further down, since the place is appended to the folder.
bool placeStaysInside(std::string_view place) {
  for (size_t start = 0;;) {
    const size_t end = place.find('/', start);
    if (place.substr(start, end - start) == "..") return false;
    if (end == std::string_view::npos) return true;
    start = end + 1;
  }
}

// A bare name of an entry in the photo folder itself.
bool isBareName(const std::string& name) {
  return name.find('/') == std::string::npos && name != "." && name != "..";
}

bool isRegularFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

PlaceDistribution::PlaceDistribution(std::string photoFolder) : folder_(std::move(photoFolder)) {}

void PlaceDistribution::handleRow(const std::string& fileName, const std::string& place) {
  if (place.empty()) return;
  const auto [known, isNew] = places_.try_emplace(place, false);
  if (isNew) {
    // Under a locale that cannot spell a path, a "?" would stand for each character it lacks,
    // and the path could name another folder.
    known->second = placeStaysInside(place) && narrowCanHold(folder_ + place);
    if (known->second) makePlaceFolder(place);
  }
  if (!known->second) {
    if (!fileName.empty()) ++failed_;
    return;
  }
  // An empty name would make the source the photo folder itself.
  if (fileName.empty()) return;
  if (!move(fileName, place)) ++failed_;
}

void PlaceDistribution::makePlaceFolder(const std::string& place) {
  const std::string path = utf8ToNarrow(folder_ + place);
  struct stat st;
  if (mkdir(path.c_str(), 0777) == 0) {
    if (stat(path.c_str(), &st) == 0) made_.insert({st.st_dev, st.st_ino});
    return;
  }
  const int err = errno;
  // A folder left by an earlier run is used as it is.
  if (err == EEXIST && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
      !made_.contains({st.st_dev, st.st_ino}))
    return;
  throwIoError(err);
}

bool PlaceDistribution::move(const std::string& fileName, const std::string& place) const {
  if (!isBareName(fileName) || !narrowCanHold(fileName)) return false;
  const std::string source = utf8ToNarrow(folder_ + fileName);
  const std::string target = utf8ToNarrow(folder_ + place + "/" + fileName);
  struct stat st;
  if (lstat(source.c_str(), &st) != 0) {
    // Moved there by an earlier run: done already.
    return errno == ENOENT && isRegularFile(target);
  }
  // A link to a photo counts as a photo, as in the photo list.
  const bool regular = S_ISLNK(st.st_mode) ? isRegularFile(source) : S_ISREG(st.st_mode);
  return regular && renameNoReplace(source, target);
}

int distributeByPlace(const Grid& grid, const std::string& photoFolder) {
  PlaceDistribution run(photoFolder);
  for (int row = 2; row < grid.rowCount(); ++row) {
    const GridRow& cells = grid.rowAt(row);
    run.handleRow(cells[0], cells[1]);
  }
  return run.failedMoves();
}

}  // namespace core
