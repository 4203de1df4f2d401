#pragma once
// File names between UTF-8 and the process locale's narrow encoding (identity under UTF-8).
#include <string>

namespace core {

// A character the locale's set lacks becomes "?".
std::string utf8ToNarrow(const std::string& utf8);
std::string narrowToUtf8(const std::string& narrow);
// False when utf8ToNarrow would have to put "?" for some character.
bool narrowCanHold(const std::string& utf8);

}  // namespace core
