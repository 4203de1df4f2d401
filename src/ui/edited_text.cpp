/*
 * Converts file bytes to an editable QString and back so that bytes which are not valid UTF-8
 * survive an edit, and blanks the control characters an edit brings in. editableText decodes each
 * well-formed UTF-8 sequence and turns every other byte into a mark of its own; editedBytes
 * reverses the marks and writes the rest as UTF-8. blankInsertedControls finds the changed span
 * from the common head and tail of the texts before and after, then blanks only within it.
 */
#include "ui/edited_text.h"

#include <QByteArrayView>
#include <algorithm>

namespace {

// Byte b maps to the mark 0xDC80 + b - 0x80, so byte 0xC0 becomes U+DCC0.
constexpr char16_t kFirstMark = 0xDC80;  // the mark of byte 0x80; no byte below has one
constexpr char16_t kLastMark = 0xDCFF;

// The code point of the well-formed UTF-8 sequence at s[i], its length in `length`; -1 when
// the byte at i starts none.
char32_t decodeAt(std::string_view s, size_t i, size_t& length) {
  const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char lead = b(i);
  length = 1;
  if (lead < 0x80) return lead;
  size_t need;
  // Only the second byte's range narrows; E0 followed by a byte below A0 would encode a code point
  // below U+0800.
  unsigned char lo = 0x80, hi = 0xBF;  // the range of the second byte
  char32_t code;
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 1;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 2;
    code = lead & 0x0F;
    if (lead == 0xE0) lo = 0xA0;  // overlong
    if (lead == 0xED) hi = 0x9F;  // a surrogate
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 3;
    code = lead & 0x07;
    if (lead == 0xF0) lo = 0x90;  // overlong
    if (lead == 0xF4) hi = 0x8F;  // beyond U+10FFFF
  } else {
    return char32_t(-1);
  }
  // The lead needs `need` bytes after it, so a sequence cut off at the end of the text fails.
  if (i + need >= s.size()) return char32_t(-1);
  for (size_t k = 1; k <= need; ++k) {
    const unsigned char c = b(i + k);
    if (c < (k == 1 ? lo : 0x80) || c > (k == 1 ? hi : 0xBF)) return char32_t(-1);
    code = (code << 6) | (c & 0x3F);
  }
  length = need + 1;
  return code;
}

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace

QString editableText(std::string_view bytes) {
  const QByteArrayView view(bytes.data(), static_cast<qsizetype>(bytes.size()));
  // fromUtf8 would drop a leading byte order mark.
  if (view.isValidUtf8() && !view.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(view);
  QString text;
  text.reserve(view.size());
  for (size_t i = 0; i < bytes.size();) {
    size_t length;
    const char32_t c = decodeAt(bytes, i, length);
    // A failing byte is marked and only it is passed (length stays 1), so the next byte may still
    // start a sequence.
    if (c == char32_t(-1))
      text.append(QChar(kFirstMark - 0x80 + static_cast<unsigned char>(bytes[i])));
    else
      text.append(QChar::fromUcs4(c));
    i += length;
  }
  return text;
}

std::string editedBytes(const QString& text) {
  const auto surrogate = [](QChar c) { return c.isSurrogate(); };
  // Without surrogates there are neither marks nor pairs, so the plain conversion gives the same
  // bytes.
  if (std::none_of(text.begin(), text.end(), surrogate)) return text.toStdString();
  std::string out;
  out.reserve(static_cast<size_t>(text.size()) * 3);
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      appendUtf8(out, QChar::surrogateToUcs4(c, text[++i].unicode()));
    } else if (c >= kFirstMark && c <= kLastMark) {
      // A mark gives back exactly its byte: U+DCC0 becomes 0xC0.
      out.push_back(static_cast<char>(c - kFirstMark + 0x80));
    } else if (QChar::isSurrogate(c)) {
      appendUtf8(out, QChar::ReplacementCharacter);
    } else {
      appendUtf8(out, c);
    }
  }
  return out;
}

bool isBlankedControl(QChar c) {
  const char16_t u = c.unicode();
  // Tab, LF and CR stay; every other code below 32, NUL included, is blanked.
  return u < 0x20 && u != '\t' && u != '\n' && u != '\r';
}

namespace {

bool blankControlsIn(QString& text, qsizetype from, qsizetype to) {
  bool any = false;
  for (qsizetype i = from; i < to; ++i)
    if (isBlankedControl(text[i])) {
      text[i] = QLatin1Char(' ');
      any = true;
    }
  return any;
}

}  // namespace

bool blankControls(QString& text) { return blankControlsIn(text, 0, text.size()); }

bool blankInsertedControls(const QString& before, QString& after, qsizetype cursor) {
  const qsizetype n = after.size(), m = before.size();
  // The text after the cursor is taken as unchanged; if `before` does not end with it, the common
  // tail is measured instead.
  qsizetype tail = n - std::clamp<qsizetype>(cursor, 0, n);
  if (tail > m || QStringView(before).right(tail) != QStringView(after).right(tail)) {
    tail = 0;
    while (tail < std::min(n, m) && before[m - 1 - tail] == after[n - 1 - tail]) ++tail;
  }
  qsizetype head = 0;
  while (head < std::min(n, m) - tail && before[head] == after[head]) ++head;
  return blankControlsIn(after, head, n - tail);
}
