#pragma once
// Moving photographs into sub-folders of their photo folder named after their place of shooting.
#include <sys/types.h>

#include <set>
#include <string>
#include <unordered_map>
#include <utility>

#include "core/grid.h"

namespace core {

// One run of the distribution: the places met so far, the folders it made and the moves that
// failed. Paths are joined in UTF-8 and handed to the system in the locale's narrow encoding.
class PlaceDistribution {
 public:
  // `photoFolder` ends in "/".
  explicit PlaceDistribution(std::string photoFolder);

  // One data row. A new place gets its folder first; throws IoError when it cannot be made, and
  // the run must end there. A failed move is only counted.
  void handleRow(const std::string& fileName, const std::string& place);

  int failedMoves() const { return failed_; }

 private:
  void makePlaceFolder(const std::string& place);
  bool move(const std::string& fileName, const std::string& place) const;

  std::string folder_;
  // Each place met so far, and whether its rows may move (a place that would lead out of the
  // photo folder may not).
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
