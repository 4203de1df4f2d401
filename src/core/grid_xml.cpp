#include "core/grid_xml.h"

#include <array>
#include <charconv>
#include <cstddef>
#include <string>
#include <string_view>

#include "core/atomic_file.h"
#include "core/errors.h"

namespace core {

namespace {

// Length of the well-formed UTF-8 sequence at s[i]; when there is none, `bad` gets the
// length of its maximal ill-formed subpart (the Unicode practice for replacement), so each
// such subpart becomes one "?".
size_t utf8Sequence(std::string_view s, size_t i, size_t& bad) {
  const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char lead = b(i);
  bad = 0;
  if (lead < 0x80) return 1;
  size_t need;
  unsigned char lo = 0x80, hi = 0xBF;  // range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 2;
    if (lead == 0xE0) lo = 0xA0;  // overlong
    if (lead == 0xED) hi = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 3;
    if (lead == 0xF0) lo = 0x90;  // overlong
    if (lead == 0xF4) hi = 0x8F;  // above U+10FFFF
  } else {
    bad = 1;
    return 0;
  }
  for (size_t k = 1; k <= need; ++k) {
    const unsigned char min = k == 1 ? lo : 0x80, max = k == 1 ? hi : 0xBF;
    if (i + k >= s.size() || b(i + k) < min || b(i + k) > max) {
      bad = k;
      return 0;
    }
  }
  return need + 1;
}

// The ASCII bytes written as they are; the others below 0x80 are replaced or illegal.
constexpr std::array<bool, 0x80> kPlainAscii = [] {
  std::array<bool, 0x80> plain{};
  for (int c = 0x20; c < 0x80; ++c) plain[c] = c != '"' && c != '&' && c != '<' && c != '>';
  return plain;
}();

// Runs of bytes written unchanged are appended at once; Out is a std::string or an
// AtomicFileWriter.
template <class Out>
void appendAttributeValue(Out& out, std::string_view text) {
  const char* const s = text.data();
  const size_t n = text.size();
  size_t run = 0;  // where the bytes not yet appended start
  size_t i = 0;
  while (i < n) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      if (kPlainAscii[c]) {
        ++i;
        continue;
      }
      out.append(s + run, i - run);
      switch (c) {
        case '"':
          out.append("&quot;", 6);
          break;
        case '&':
          out.append("&amp;", 5);
          break;
        case '<':
          out.append("&lt;", 4);
          break;
        case '>':
          out.append("&gt;", 4);
          break;
        case '\t':
          out.append("&#x9;", 5);
          break;
        case '\n':
          out.append("&#xA;", 5);
          break;
        case '\r':
          out.append("&#xD;", 5);
          break;
        default:
          // NUL included: XML 1.0 has no way to hold it either.
          throw XmlError();
      }
      run = ++i;
      continue;
    }
    // Two-byte sequences first: Cyrillic is made of them.
    if (c >= 0xC2 && c <= 0xDF && i + 1 < n &&
        (static_cast<unsigned char>(s[i + 1]) & 0xC0) == 0x80) {
      i += 2;
      continue;
    }
    size_t bad;
    const size_t len = utf8Sequence(text, i, bad);
    if (len) {
      i += len;
      continue;
    }
    out.append(s + run, i - run);
    out.push_back('?');
    i += bad;
    run = i;
  }
  out.append(s + run, n - run);
}

template <class Out>
void appendNumber(Out& out, int value) {
  char digits[16];
  const char* const end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, static_cast<size_t>(end - digits));
}

int nonEmptyCells(const Grid& grid) {
  int count = 0;
  for (const GridRow& row : grid.rows())
    for (const std::string& cell : row) count += cell.empty() ? 0 : 1;
  return count;
}

// Whether some cell holds a byte that makes the document fail.
bool holdsIllegalCharacter(const Grid& grid) {
  for (const GridRow& row : grid.rows())
    for (const std::string& cell : row)
      for (const char ch : cell) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return true;
      }
  return false;
}

template <class Out>
void putGridXml(const Grid& grid, Out& out) {
  static constexpr std::string_view kHead =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
      "<CONFIG>\n"
      "  <grid version=\"3\">\n"
      "    <saveoptions create=\"False\" content=\"True\" position=\"False\"/>\n";
  static constexpr std::string_view kTail = "  </grid>\n</CONFIG>\n";
  out.append(kHead.data(), kHead.size());
  // The count comes before the cells, so it is taken first.
  if (const int total = nonEmptyCells(grid); total > 0) {
    static constexpr std::string_view kOpen = "    <content>\n      <cells cellcount=\"";
    static constexpr std::string_view kOpenEnd = "\">\n";
    static constexpr std::string_view kClose = "      </cells>\n    </content>\n";
    out.append(kOpen.data(), kOpen.size());
    appendNumber(out, total);
    out.append(kOpenEnd.data(), kOpenEnd.size());
    int count = 0;
    for (int col = 0; col < Grid::kColumns; ++col) {
      const std::string end = "\" column=\"" + std::to_string(col) + "\"/>\n";
      for (int row = 0; row < grid.rowCount(); ++row) {
        const std::string& text = grid.rowAt(row)[col];
        if (text.empty()) continue;
        out.append("        <cell", 13);
        appendNumber(out, ++count);
        out.append(" row=\"", 6);
        appendNumber(out, row);
        out.append("\" text=\"", 8);
        appendAttributeValue(out, text);
        out.append(end.data(), end.size());
      }
    }
    out.append(kClose.data(), kClose.size());
  }
  out.append(kTail.data(), kTail.size());
}

}  // namespace

std::string gridXml(const Grid& grid) {
  std::string doc;
  putGridXml(grid, doc);
  return doc;
}

void writeGridXml(const Grid& grid, const std::string& path) {
  try {
    // A failure midway leaves an older file as it was: the writer removes its temporary file.
    AtomicFileWriter out(path);
    putGridXml(grid, out);
    out.commit();
  } catch (const IoError& e) {
    // As when the document was built whole before any file was touched: an illegal character
    // wins over a failure of the file.
    if (holdsIllegalCharacter(grid)) throw XmlError();
    throw namingFile(kCannotCreate, path, e);
  }
}

}  // namespace core
