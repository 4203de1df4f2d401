/*
 * Parses a signed 32-bit decimal integer strictly, throwing ConvertError on anything else.
 */
#include "core/str_to_int.h"

#include <string>

#include "core/errors.h"

namespace core {

int32_t strToInt(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // Blanks or a sign with no digit after them throw.
  if (i == text.size()) throw ConvertError(std::string(text));
  // Accumulate as a negative magnitude so INT32_MIN fits without overflow.
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') throw ConvertError(std::string(text));
    // Example: "-2147483648" ends at -2147483648, which fits; "2147483648" reaches the same value,
    // then negates past INT32_MAX and throws.
    value = value * 10 - (c - '0');
    if (value < INT32_MIN) throw ConvertError(std::string(text));
  }
  if (!negative) {
    value = -value;
    if (value > INT32_MAX) throw ConvertError(std::string(text));
  }
  return static_cast<int32_t>(value);
}

}  // namespace core
