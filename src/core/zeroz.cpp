/*
 * Pads a decimal number text with zeros by its parsed value: "42" becomes "00042".
 */
#include "core/zeroz.h"

#include "core/str_to_int.h"

namespace core {

std::string ZEROZ(const std::string& text) {
  const int32_t v = strToInt(text);
  if (v < 10) return "0000" + text;
  if (v < 100) return "000" + text;
  if (v < 1000) return "00" + text;
  if (v < 10000) return "0" + text;
  return text;
}

}  // namespace core
