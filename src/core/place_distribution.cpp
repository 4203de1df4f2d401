#include "core/place_distribution.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <vector>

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

bool isRegularFile(int dir, const std::string& name) {
  struct stat st;
  return fstatat(dir, name.c_str(), &st, 0) == 0 && S_ISREG(st.st_mode);
}

bool isLink(int dir, const char* name) {
  struct stat st;
  return fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}

// The folders a place leads through, top down; a leading, trailing or doubled "/" adds none.
std::vector<std::string> levelsOf(const std::string& place) {
  std::vector<std::string> levels;
  for (size_t start = 0; start <= place.size();) {
    const size_t end = std::min(place.find('/', start), place.size());
    if (end > start) levels.push_back(place.substr(start, end - start));
    start = end + 1;
  }
  if (levels.empty()) levels.push_back(".");  // slashes alone: the photo folder itself
  return levels;
}

// A folder reached without following a link, or why not: the system's error, or kThroughLink.
struct Reached {
  UniqueFd fd;
  int error = 0;
};
constexpr int kThroughLink = ELOOP;

Reached openLevel(int dir, const char* name) {
  Reached level{UniqueFd(openat(dir, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC))};
  if (!level.fd) {
    const int err = errno;
    level.error = isLink(dir, name) ? kThroughLink : err;
  }
  return level;
}

// The folder that the first `count` levels (one at least) lead to from `dir`.
Reached walkDown(int dir, const std::vector<std::string>& levels, size_t count) {
  Reached at = openLevel(dir, levels[0].c_str());
  for (size_t i = 1; at.fd && i < count; ++i) at = openLevel(at.fd.get(), levels[i].c_str());
  return at;
}

}  // namespace

PlaceDistribution::PlaceDistribution(std::string photoFolder) : folder_(std::move(photoFolder)) {}

void PlaceDistribution::handleRow(const std::string& fileName, const std::string& place) {
  if (place.empty()) return;
  const auto [known, isNew] = places_.try_emplace(place, false);
  UniqueFd placeFolder;
  // Under a locale that cannot spell a path, a "?" would stand for each character it lacks,
  // and the path could name another folder.
  if (isNew && placeStaysInside(place) && narrowCanHold(folder_ + place)) {
    placeFolder = makePlaceFolder(utf8ToNarrow(place));
    known->second = static_cast<bool>(placeFolder);
  }
  if (!known->second) {
    if (!fileName.empty()) ++failed_;
    return;
  }
  // An empty name would make the source the photo folder itself.
  if (fileName.empty()) return;
  if (!placeFolder) placeFolder = openPlaceFolder(utf8ToNarrow(place));
  if (!placeFolder || !move(fileName, placeFolder.get())) ++failed_;
}

int PlaceDistribution::photoFolder() {
  if (!photos_) {
    // The photo folder itself may lie behind links; only the way down from it may not.
    const std::string path = folder_.empty() ? "." : utf8ToNarrow(folder_);
    photos_.reset(open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!photos_) throwIoError(errno);
  }
  return photos_.get();
}

// Invalid when the way meets a symbolic link: a link may lead anywhere, out of the photo folder
// too, so the place is refused as a ".." place is.
UniqueFd PlaceDistribution::makePlaceFolder(const std::string& narrowPlace) {
  const int photos = photoFolder();
  const std::vector<std::string> levels = levelsOf(narrowPlace);
  Reached parent;
  if (levels.size() > 1) {
    parent = walkDown(photos, levels, levels.size() - 1);
    if (parent.error == kThroughLink) return {};
    if (!parent.fd) throwIoError(parent.error);
  }
  const int in = parent.fd ? parent.fd.get() : photos;
  const char* name = levels.back().c_str();
  const bool made = mkdirat(in, name, 0777) == 0;
  if (!made && errno != EEXIST) throwIoError(errno);
  Reached folder = openLevel(in, name);
  if (folder.error == kThroughLink) return {};
  if (!folder.fd) throwIoError(made ? folder.error : EEXIST);  // a file of that name
  struct stat st;
  if (fstat(folder.fd.get(), &st) != 0) throwIoError(errno);
  const std::pair id{st.st_dev, st.st_ino};
  if (made)
    made_.insert(id);
  else if (made_.contains(id))
    throwIoError(EEXIST);
  // Otherwise a folder left by an earlier run, used as it is.
  return std::move(folder.fd);
}

// Invalid when the folder cannot be reached without following a link.
UniqueFd PlaceDistribution::openPlaceFolder(const std::string& narrowPlace) {
  const std::vector<std::string> levels = levelsOf(narrowPlace);
  return walkDown(photos_.get(), levels, levels.size()).fd;
}

bool PlaceDistribution::move(const std::string& fileName, int placeFolder) const {
  if (!isBareName(fileName) || !narrowCanHold(fileName)) return false;
  const std::string name = utf8ToNarrow(fileName);
  struct stat st;
  if (fstatat(photos_.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    // Moved there by an earlier run: done already.
    return errno == ENOENT && isRegularFile(placeFolder, name);
  }
  // A link to a photo counts as a photo, as in the photo list.
  const bool regular =
      S_ISLNK(st.st_mode) ? isRegularFile(photos_.get(), name) : S_ISREG(st.st_mode);
  return regular && renameNoReplaceAt(photos_.get(), name, placeFolder, name);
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
