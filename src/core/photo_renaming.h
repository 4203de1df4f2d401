#pragma once
// Renaming every photograph of the photo list after the pattern "00000-00000.jpg".
#include <cstdint>
#include <string>

namespace core {

class PhotoList;

struct PhotoRenaming {
  int failures = 0;        // renames that failed; each still used up its number
  std::string lastNumber;  // the number text given to the last listed photo; empty for none
};

// The folder (with "/" appended when it lacks one), the storage-unit text, "-", the number
// text and ".jpg", whatever the case of the old extension.
std::string newPhotoPath(const std::string& folder, const std::string& unit,
                         const std::string& number);

// Renames the photos of the list as it was last read, in list order: the i-th gets the number
// firstNumber + i brought to five digits by ZEROZ (past INT32_MAX it goes on, never wrapping),
// whether or not earlier renames failed. A rename never replaces another file; a photo already
// bearing its new name counts as renamed.
PhotoRenaming renamePhotos(const PhotoList& list, const std::string& unit, int32_t firstNumber);

}  // namespace core
