#include "core/photo_renaming.h"

#include <cstdint>

#include "core/file_ops.h"
#include "core/photo_list.h"
#include "core/zeroz.h"

namespace core {

namespace {

// ZEROZ reads its text as a signed 32-bit number; a number past that needs no zeros anyway.
std::string numberText(int64_t number) {
  std::string text = std::to_string(number);
  return number > INT32_MAX ? text : ZEROZ(text);
}

}  // namespace

std::string newPhotoPath(const std::string& folder, const std::string& unit,
                         const std::string& number) {
  std::string path = folder;
  if (path.empty() || path.back() != '/') path += '/';
  path += unit;
  path += '-';
  path += number;
  path += ".jpg";
  return path;
}

PhotoRenaming renamePhotos(const PhotoList& list, const std::string& unit, int32_t firstNumber) {
  PhotoRenaming result;
  std::string folder = list.directory();
  if (folder.empty() || folder.back() != '/') folder += '/';
  // Wider than the first number, so that counting on from the top of its range cannot overflow.
  int64_t number = firstNumber;
  const int count = list.count();
  for (int i = 0; i < count; ++i, ++number) {
    result.lastNumber = numberText(number);
    if (!renameNoReplace(folder + list.name(i), newPhotoPath(folder, unit, result.lastNumber)))
      ++result.failures;
  }
  return result;
}

}  // namespace core
