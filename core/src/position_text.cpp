// Finding a whole position in pasted text. The reader's parts, each in
// src/position/:
//   text         text preparation: the cut at the search limit, percent-
//                decoding, code points, character classes;
//   exact        exact arithmetic: digits to rounded hundredths of a second,
//                hundredths to the ten field texts;
//   coordinate   the reading of one coordinate: separator styles, unit and
//                hemisphere marks, signs;
//   pairing      the pairing rules, and the reader of free pairs;
//   links        the link table (service, parameter, order), and its reader;
//   labels       the table of value names, and its reader;
//   sentences    the table of NMEA sentences, and its reader.
// Every place in the text, from the first on, is offered to the readers in
// turn; the first that finds a whole position there wins. A reader that
// recognises a form holding no position (a sentence without a fix, a pair
// out of range) has the search go on after it.
#include "tarni/position_text.h"

#include "position/reader.h"

namespace tarni {

std::optional<EntryTexts> FindPosition(std::string_view text) {
  using namespace position;
  const Scan scan(Prepared(text));
  using Reader = Outcome (*)(const Scan&, std::size_t);
  static constexpr Reader kReaders[] = {ReadSentence, ReadLink, ReadLabelled, ReadFreePair};
  for (std::size_t p = 0; p < scan.text.size(); ++p) {
    // No form starts at a blank, nor inside a word or a number.
    const char32_t c = scan.text[p], before = scan.t.Before(p);
    if (IsBlank(c) || (IsLetter(c) && IsLetter(before)) || (IsDigit(c) && (IsDigit(before) || IsLetter(before))))
      continue;
    for (const Reader read : kReaders) {
      Outcome outcome = read(scan, p);
      if (outcome.kind == Outcome::Kind::Found) return std::move(outcome.entry);
      if (outcome.kind == Outcome::Kind::Skip) {
        if (outcome.end > p + 1) p = outcome.end - 1;
        break;
      }
    }
  }
  return std::nullopt;
}

}  // namespace tarni
