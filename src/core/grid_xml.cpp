#include "core/grid_xml.h"

#include <cstddef>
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

void appendAttributeValue(std::string& out, std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      switch (c) {
        case '"':
          out += "&quot;";
          break;
        case '&':
          out += "&amp;";
          break;
        case '<':
          out += "&lt;";
          break;
        case '>':
          out += "&gt;";
          break;
        case '\t':
          out += "&#x9;";
          break;
        case '\n':
          out += "&#xA;";
          break;
        case '\r':
          out += "&#xD;";
          break;
        default:
          // NUL included: XML 1.0 has no way to hold it either.
          if (c < 0x20) throw XmlError();
          out += static_cast<char>(c);
      }
      ++i;
      continue;
    }
    size_t bad;
    const size_t len = utf8Sequence(text, i, bad);
    if (len) {
      out.append(text.substr(i, len));
      i += len;
    } else {
      out += '?';
      i += bad;
    }
  }
}

}  // namespace

std::string gridXml(const Grid& grid) {
  std::string cells;
  int count = 0;
  for (int col = 0; col < Grid::kColumns; ++col) {
    for (int row = 0; row < grid.rowCount(); ++row) {
      const std::string& text = grid.rowAt(row)[col];
      if (text.empty()) continue;
      ++count;
      cells +=
          "        <cell" + std::to_string(count) + " row=\"" + std::to_string(row) + "\" text=\"";
      appendAttributeValue(cells, text);
      cells += "\" column=\"" + std::to_string(col) + "\"/>\n";
    }
  }

  std::string doc =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
      "<CONFIG>\n"
      "  <grid version=\"3\">\n"
      "    <saveoptions create=\"False\" content=\"True\" position=\"False\"/>\n";
  if (count > 0) {
    doc += "    <content>\n      <cells cellcount=\"" + std::to_string(count) + "\">\n";
    doc += cells;
    doc += "      </cells>\n    </content>\n";
  }
  doc += "  </grid>\n</CONFIG>\n";
  return doc;
}

void writeGridXml(const Grid& grid, const std::string& path) {
  // Built in full first, so an illegal character leaves an older file as it was.
  writeFileAtomically(path, gridXml(grid));
}

}  // namespace core
