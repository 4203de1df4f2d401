#pragma once
#include <string>

namespace core {

// Puts zeros in front of a decimal number text by its value (signed), so that 0 to 99999 come
// out in five digits: below 10 four zeros (negative numbers too: -5 gives "0000-5"), below 100
// three, below 1000 two, below 10000 one; 10000 and more stay as they are. Text that is not a
// whole number throws ConvertError.
std::string ZEROZ(const std::string& text);

}  // namespace core
