#include "core/narrow_encoding.h"

#include <iconv.h>
#include <langinfo.h>

#include <cctype>
#include <cerrno>
#include <string_view>

namespace core {

namespace {

std::string localeCodeset() {
  const char* cs = nl_langinfo(CODESET);
  return cs ? cs : "";
}

bool isUtf8(const std::string& codeset) {
  std::string n;
  for (char c : codeset)
    if (c != '-' && c != '_') n += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return n == "UTF8";
}

// Bytes making up the character at s[i] when s is UTF-8: the lead byte and the continuation
// bytes that follow it, up to the count the lead byte announces; a stray byte on its own.
size_t utf8CharLength(std::string_view s, size_t i) {
  const unsigned char lead = static_cast<unsigned char>(s[i]);
  size_t want = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  size_t n = 1;
  while (n < want && i + n < s.size() && (static_cast<unsigned char>(s[i + n]) & 0xC0) == 0x80) ++n;
  return n;
}

// Converts `in`, putting "?" for every character that cannot be converted (one per UTF-8
// character when the source is UTF-8, else one per byte); `substituted` tells whether any was.
std::string convert(const std::string& in, const std::string& to, const std::string& from,
                    bool fromUtf8, bool& substituted) {
  substituted = false;
  iconv_t cd = iconv_open(to.c_str(), from.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    // A set iconv does not know: keep only what is ASCII in every narrow set.
    std::string out;
    for (size_t i = 0; i < in.size();) {
      if (static_cast<unsigned char>(in[i]) < 0x80) {
        out += in[i++];
      } else {
        out += '?';
        substituted = true;
        i += fromUtf8 ? utf8CharLength(in, i) : 1;
      }
    }
    return out;
  }

  std::string out(in.size() * 4 + 16, '\0');
  size_t used = 0;
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  const auto putQuestionMark = [&] {
    if (used == out.size()) out.resize(out.size() * 2);
    out[used++] = '?';
    substituted = true;
  };
  for (bool flushing = false;;) {
    char* dst = out.data() + used;
    size_t dstLeft = out.size() - used;
    const size_t r = flushing ? iconv(cd, nullptr, nullptr, &dst, &dstLeft)
                              : iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    used = out.size() - dstLeft;
    if (r != static_cast<size_t>(-1)) {
      if (flushing) break;
      flushing = true;  // the shift state back to initial, for stateful sets
      continue;
    }
    if (errno == E2BIG) {
      out.resize(out.size() * 2);
    } else if (errno == EILSEQ && !flushing) {
      putQuestionMark();
      const size_t skip = fromUtf8 ? utf8CharLength(std::string_view(src, srcLeft), 0) : 1;
      src += skip;
      srcLeft -= skip;
    } else if (errno == EINVAL && !flushing) {
      putQuestionMark();  // a sequence cut short at the end
      srcLeft = 0;
    } else {
      break;
    }
  }
  iconv_close(cd);
  out.resize(used);
  return out;
}

}  // namespace

std::string utf8ToNarrow(const std::string& utf8) {
  const std::string cs = localeCodeset();
  if (isUtf8(cs)) return utf8;
  bool substituted;
  return convert(utf8, cs, "UTF-8", true, substituted);
}

std::string narrowToUtf8(const std::string& narrow) {
  const std::string cs = localeCodeset();
  if (isUtf8(cs)) return narrow;
  bool substituted;
  return convert(narrow, "UTF-8", cs, false, substituted);
}

bool narrowCanHold(const std::string& utf8) {
  const std::string cs = localeCodeset();
  if (isUtf8(cs)) return true;
  bool substituted;
  convert(utf8, cs, "UTF-8", true, substituted);
  return !substituted;
}

}  // namespace core
