#pragma once
// Moving photographs into sub-folders of their photo folder named after their place of shooting.
#include <sys/types.h>

#include <set>
#include <string>
#include <unordered_map>
#include <utility>

#include "core/grid.h"
#include "core/unique_fd.h"

namespace core {

// One run of the distribution: the places met so far, the folders it made and the moves that
// failed. Paths are joined in UTF-8 and handed to the system in the locale's narrow encoding.
// Below the photo folder every level is opened without following a link, and the folders are
// made and the photos moved through the descriptors so opened: what was checked is what is used.
class PlaceDistribution {
 public:
  // `photoFolder` ends in "/".
  explicit PlaceDistribution(std::string photoFolder);

  // One data row. A new place gets its folder first; throws IoError when it cannot be made, and
  // the run must end there. A failed move is only counted.
  void handleRow(const std::string& fileName, const std::string& place);

  int failedMoves() const { return failed_; }

 private:
  int photoFolder();
  UniqueFd makePlaceFolder(const std::string& narrowPlace);
  UniqueFd openPlaceFolder(const std::string& narrowPlace);
  bool move(const std::string& fileName, int placeFolder) const;

  std::string folder_;
  UniqueFd photos_;  // opened for the first place
  // Each place met so far, and whether its rows may move (a place that would lead out of the
  // photo folder, by ".." or through a symbolic link, may not).
  std::unordered_map<std::string, bool> places_;
  // Identities of the folders made in this run: a second place that lands on one of them (other
  // letter case on a file system that ignores it) is refused, not merged into it.
  std::set<std::pair<dev_t, ino_t>> made_;
  int failed_ = 0;
};

// Every data row of the grid, from the top down; returns the number of failed moves. Throws as
// PlaceDistribution::handleRow does, with the rows above handled.
int distributeByPlace(const Grid& grid, const std::string& photoFolder);

}  // namespace core
