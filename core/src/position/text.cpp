// Text preparation: the cut at the search limit, percent-decoding and UTF-8.
#include "position/text.h"

namespace tarni::position {

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool NumberByte(char c) { return (c >= '0' && c <= '9') || c == '.' || c == ','; }

// The byte a percent escape at i stands for; -1 when there is none.
int Escaped(std::string_view text, std::size_t i) {
  if (i + 2 >= text.size() || text[i] != '%') return -1;
  const int high = HexDigit(text[i + 1]), low = HexDigit(text[i + 2]);
  return high < 0 || low < 0 ? -1 : high * 16 + low;
}

// Where the search of a long text stops: at the limit, or before the number
// that the limit cuts ("82.92|0430" would read 82.92), written plainly or
// with escapes ("%2C8|2").
std::size_t Cut(std::string_view text) {
  if (text.size() <= kSearchedBytes) return text.size();
  std::size_t cut = kSearchedBytes;
  // An escape cut in two belongs to what follows the limit.
  for (std::size_t back = 1; back <= 2; ++back)
    if (text[cut - back] == '%' && Escaped(text, cut - back) >= 0) {
      cut -= back;
      break;
    }
  const int next = Escaped(text, cut);
  if (!NumberByte(text[cut]) && !(next >= 0 && NumberByte(static_cast<char>(next)))) return cut;
  while (cut > 0) {
    if (NumberByte(text[cut - 1])) {
      --cut;
    } else if (cut >= 3 && Escaped(text, cut - 3) >= 0 && NumberByte(static_cast<char>(Escaped(text, cut - 3)))) {
      cut -= 3;
    } else {
      break;
    }
  }
  return cut;
}

std::string PercentDecoded(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int byte = Escaped(text, i);
    if (byte >= 0) {
      out.push_back(static_cast<char>(byte));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

Text CodePoints(std::string_view text) {
  Text out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    int extra = 0;
    char32_t c = lead;
    if (lead >= 0xC2 && lead <= 0xDF) {
      extra = 1;
      c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      extra = 2;
      c = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      extra = 3;
      c = lead & 0x07;
    } else if (lead >= 0x80) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    bool ok = i + static_cast<std::size_t>(extra) < text.size();
    for (int k = 1; ok && k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
      if ((next & 0xC0) != 0x80) ok = false;
      c = (c << 6) | (next & 0x3F);
    }
    // Overlong forms and surrogates are not text.
    if (ok && extra == 2 && (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF))) ok = false;
    if (ok && extra == 3 && (c < 0x10000 || c > 0x10FFFF)) ok = false;
    if (!ok) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    // A NUL ends nothing here: it is read as a blank-free non-letter.
    out.push_back(c == 0 ? 0xFFFD : c);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

}  // namespace

Text Prepared(std::string_view pasted) { return CodePoints(PercentDecoded(pasted.substr(0, Cut(pasted)))); }

std::uint32_t TextView::Value(std::size_t from, std::size_t to) const {
  std::uint32_t value = 0;
  for (std::size_t i = from; i < to && i < from + 9; ++i) value = value * 10 + static_cast<std::uint32_t>(t_[i] - U'0');
  return value;
}

}  // namespace tarni::position
