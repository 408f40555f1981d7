// Text preparation for the position reader: the searched part of a pasted
// text, percent-decoded, as code points, and the character classes and
// look-ups that every other part of the reader uses.
#pragma once
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

#include "tarni/position_text.h"

namespace tarni::position {

using Text = std::u32string;

// How much of a pasted text is searched (the clipboard is cut to this too).
inline constexpr std::size_t kSearchedBytes = kPositionSearchBytes;

// The first kSearchedBytes of `pasted`, cut before a number that runs past
// them, percent-decoded (map links carry their commas and signs as %2C,
// %C2%B0...) and turned into code points; a byte that belongs to no
// well-formed UTF-8 sequence becomes U+FFFD.
Text Prepared(std::string_view pasted);

inline bool IsDigit(char32_t c) { return c >= U'0' && c <= U'9'; }
// Latin or Cyrillic.
inline bool IsLetter(char32_t c) {
  return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= 0x0400 && c <= 0x04FF);
}
// Blanks within a line: spaces, no-break and thin spaces, tabs.
inline bool IsSpace(char32_t c) {
  return c == U' ' || c == U'\t' || (c >= 0x00A0 && (c == 0x00A0 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F));
}
inline bool IsLineBreak(char32_t c) { return c == U'\n' || c == U'\r' || c == 0x2028 || c == 0x2029; }
inline bool IsBlank(char32_t c) { return IsSpace(c) || IsLineBreak(c); }
inline bool IsMinus(char32_t c) { return c == U'-' || c == 0x2212; }
// A minus or a plus.
inline bool IsSign(char32_t c) { return IsMinus(c) || c == U'+'; }
// Latin and Cyrillic capitals to small letters; anything else unchanged.
inline char32_t Lower(char32_t c) {
  if (c >= U'A' && c <= U'Z') return c + 32;
  if (c >= 0x0410 && c <= 0x042F) return c + 0x20;  // А..Я
  if (c >= 0x0400 && c <= 0x040F) return c + 0x50;  // Ѐ..Џ, Ё
  return c;
}

// A small set of characters, looked up at once for ASCII.
class CharSet {
 public:
  constexpr explicit CharSet(std::u32string_view members) {
    for (char32_t c : members) {
      if (c < 128) {
        ascii_[c / 64] |= std::uint64_t{1} << (c % 64);
      } else if (others_ < std::size(other_)) {
        other_[others_++] = c;
      }
    }
  }
  constexpr bool Has(char32_t c) const {
    if (c < 128) return (ascii_[c / 64] >> (c % 64)) & 1;
    for (std::size_t k = 0; k < others_; ++k)
      if (other_[k] == c) return true;
    return false;
  }

 private:
  std::uint64_t ascii_[2] = {0, 0};
  char32_t other_[16] = {};
  std::size_t others_ = 0;
};

// Read-only access to the prepared text: past its end every character is 0.
class TextView {
 public:
  explicit TextView(const Text& text) : t_(text) {}
  std::size_t size() const { return t_.size(); }
  char32_t At(std::size_t i) const { return i < t_.size() ? t_[i] : 0; }
  char32_t Before(std::size_t i) const { return i > 0 && i <= t_.size() ? t_[i - 1] : 0; }
  char32_t LowerAt(std::size_t i) const { return Lower(At(i)); }
  // The lower-case ASCII or Cyrillic `word` at i, in any case.
  bool WordAt(std::size_t i, std::u32string_view word) const {
    if (i + word.size() > t_.size()) return false;
    for (std::size_t k = 0; k < word.size(); ++k)
      if (Lower(t_[i + k]) != word[k]) return false;
    return true;
  }
  // `word` at i, not followed by a letter.
  bool WholeWordAt(std::size_t i, std::u32string_view word) const {
    return WordAt(i, word) && !IsLetter(At(i + word.size()));
  }
  std::size_t SkipSpaces(std::size_t i) const {
    while (i < t_.size() && IsSpace(t_[i])) ++i;
    return i;
  }
  std::size_t SkipBlanks(std::size_t i) const {
    while (i < t_.size() && IsBlank(t_[i])) ++i;
    return i;
  }
  std::size_t DigitsEnd(std::size_t i) const {
    while (i < t_.size() && IsDigit(t_[i])) ++i;
    return i;
  }
  // The value of the ASCII digits from..to (of their first nine).
  std::uint32_t Value(std::size_t from, std::size_t to) const;
  std::u32string_view Span(std::size_t from, std::size_t to) const {
    return std::u32string_view(t_).substr(from, to - from);
  }

 private:
  const Text& t_;
};

}  // namespace tarni::position
