// What the readers of the position reader share: the prepared text with the
// link service each character belongs to, and the outcome of one reader at
// one place. FindPosition offers every place, from the first on, to the
// readers in turn (sentences, links, labelled values, free pairs).
#pragma once
#include <cstddef>
#include <optional>
#include <vector>

#include "position/links.h"
#include "position/text.h"
#include "tarni/coordinates.h"

namespace tarni::position {

struct Scan {
  explicit Scan(Text prepared) : text(std::move(prepared)), t(text), links(IndexLinks(t)) {}
  Scan(const Scan&) = delete;
  Scan& operator=(const Scan&) = delete;

  // Inside a link of a service that writes the longitude first, only the
  // link table reads: never a free pair or a label that would take the
  // longitude for the latitude.
  bool LongitudeFirst(std::size_t p) const { return p < text.size() && links.service[p] != Service::Any; }

  Text text;
  TextView t;
  LinkIndex links;
};

struct Outcome {
  enum class Kind { None, Found, Skip } kind = Kind::None;
  std::optional<EntryTexts> entry;  // Found: the position
  // Skip: a reader recognised a form that ends here but holds no position;
  // nothing inside it starts another.
  std::size_t end = 0;

  static Outcome Found(EntryTexts entry) { return {Kind::Found, std::move(entry), 0}; }
  static Outcome Skip(std::size_t end) { return {Kind::Skip, {}, end}; }
};

// NMEA sentences with a fix ("$GPRMC", "$GNGGA", "$GPGLL").
Outcome ReadSentence(const Scan& scan, std::size_t p);
// Map links, geo: URIs and the longitude-first data formats (the link table).
Outcome ReadLink(const Scan& scan, std::size_t p);
// Values after their names: "lat: …", "Широта …", "Ш: …", lat="…".
Outcome ReadLabelled(const Scan& scan, std::size_t p);
// Two coordinates side by side in free text.
Outcome ReadFreePair(const Scan& scan, std::size_t p);

}  // namespace tarni::position
