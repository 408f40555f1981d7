// What the readers of the position reader share: the prepared text with the
// link service each character belongs to, and the outcome of one reader at
// one place. FindPosition offers every place, from the first on, to the
// readers in turn (sentences, links, labelled values, free pairs).
#pragma once
#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include "position/coordinate.h"
#include "position/links.h"
#include "position/text.h"
#include "tarni/coordinates.h"

namespace tarni::position {

struct Scan {
  explicit Scan(Text prepared) : text(std::move(prepared)), t(text), service(Services(t)) {}
  Scan(const Scan&) = delete;
  Scan& operator=(const Scan&) = delete;

  // Inside a link of a service that writes the longitude first, only the
  // link table reads: never a free pair or a label that would take the
  // longitude for the latitude.
  bool LongitudeFirst(std::size_t p) const { return p < text.size() && service[p] != Service::Any; }

  // Whether a link's marker stands at or after i in the same link (indexed
  // when a map centre is first read).
  bool MarkerAhead(std::size_t i) const {
    if (markers_.empty()) markers_ = MarkersAhead(t, service);
    return markers_[i];
  }

  // Every reading of one coordinate at i (ReadCoordinates), kept for the
  // few places read last: the second coordinate of one place is the first
  // of a later one.
  // The readings at the place last read by ReadingsHeld stay while others
  // are read.
  const std::vector<Coordinate>& Readings(std::size_t i) const {
    for (const Kept& k : kept_)
      if (k.at == i) return k.readings;
    Kept* k = &kept_[next_++ % kept_.size()];
    if (k->at == held_) k = &kept_[next_++ % kept_.size()];
    k->at = i;
    ReadCoordinates(t, i, k->readings);
    return k->readings;
  }
  const std::vector<Coordinate>& ReadingsHeld(std::size_t i) const {
    held_ = i;
    return Readings(i);
  }

  Text text;
  TextView t;
  std::vector<Service> service;

 private:
  struct Kept {
    std::size_t at = static_cast<std::size_t>(-1);
    std::vector<Coordinate> readings;
  };
  mutable std::array<Kept, 4> kept_;
  mutable std::size_t next_ = 0;
  mutable std::size_t held_ = static_cast<std::size_t>(-1);
  mutable std::vector<bool> markers_;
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
