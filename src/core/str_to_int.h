#pragma once
#include <cstdint>
#include <string_view>

namespace core {

// The runtime's integer conversion: optional leading blanks (space or tab), an optional sign,
// then decimal digits only, within the signed 32-bit range. Anything else (empty text, a
// trailing blank, letters, a byte-order mark) throws ConvertError quoting the text.
int32_t strToInt(std::string_view text);

}  // namespace core
