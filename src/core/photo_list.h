#pragma once
// The photo list: the ".jpg" files of one folder (extension in any letter case), sorted
// without regard to case.
#include <string>
#include <vector>

namespace core {

// Regular files (links followed), not hidden, matching "*.jpg;*.JPG" in any ASCII case,
// sorted by the locale's upper-cased collation; names that compare equal are all kept,
// ordered by their bytes. A folder that cannot be read gives an empty list.
std::vector<std::string> readPhotoNames(const std::string& folder);

class PhotoList {
 public:
  // A string equal to the current one reads nothing; any other empties and reads the list.
  void setDirectory(const std::string& folder);
  const std::string& directory() const { return folder_; }
  int count() const { return static_cast<int>(names_.size()); }
  // Throws ListIndexError outside 0..count-1.
  const std::string& name(int index) const;
  void clear() { names_.clear(); }
  // Empties the list and reads the same folder again.
  void reread();

 private:
  std::string folder_;
  bool hasFolder_ = false;
  std::vector<std::string> names_;
};

}  // namespace core
