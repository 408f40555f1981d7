// Text preparation for the position reader: the searched part of a pasted
// text, percent-decoded, as code points, and the character classes and
// look-ups that every other part of the reader uses.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tarni::position {

using Text = std::u32string;

// Messages and links are short; a paste of a whole document is searched no
// further than this, so that the paste never keeps the window waiting.
inline constexpr std::size_t kSearchedBytes = 256 * 1024;

// The first kSearchedBytes of `pasted`, cut before a number that runs past
// them, percent-decoded (map links carry their commas and signs as %2C,
// %C2%B0...) and turned into code points; a byte that belongs to no
// well-formed UTF-8 sequence becomes U+FFFD.
Text Prepared(std::string_view pasted);

bool IsDigit(char32_t c);
bool IsLetter(char32_t c);  // Latin or Cyrillic
// Blanks within a line: spaces, no-break and thin spaces, tabs.
bool IsSpace(char32_t c);
bool IsLineBreak(char32_t c);
inline bool IsBlank(char32_t c) { return IsSpace(c) || IsLineBreak(c); }
bool IsMinus(char32_t c);
bool IsSign(char32_t c);  // a minus or a plus
// Latin and Cyrillic capitals to small letters; anything else unchanged.
char32_t Lower(char32_t c);

// Read-only access to the prepared text: past its end every character is 0.
class TextView {
 public:
  explicit TextView(const Text& text) : t_(text) {}
  std::size_t size() const { return t_.size(); }
  char32_t At(std::size_t i) const { return i < t_.size() ? t_[i] : 0; }
  char32_t Before(std::size_t i) const { return i > 0 && i <= t_.size() ? t_[i - 1] : 0; }
  char32_t LowerAt(std::size_t i) const { return Lower(At(i)); }
  // The lower-case ASCII or Cyrillic `word` at i, in any case.
  bool WordAt(std::size_t i, std::u32string_view word) const;
  // `word` at i, not followed by a letter.
  bool WholeWordAt(std::size_t i, std::u32string_view word) const {
    return WordAt(i, word) && !IsLetter(At(i + word.size()));
  }
  std::size_t SkipSpaces(std::size_t i) const;
  std::size_t SkipBlanks(std::size_t i) const;
  std::size_t DigitsEnd(std::size_t i) const;
  // The value of the ASCII digits from..to (of their first nine).
  std::uint32_t Value(std::size_t from, std::size_t to) const;
  std::u32string_view Span(std::size_t from, std::size_t to) const {
    return std::u32string_view(t_).substr(from, to - from);
  }

 private:
  const Text& t_;
};

}  // namespace tarni::position
