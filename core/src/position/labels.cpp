// Labelled values: a latitude and a longitude each after its name, in
// either order: "lat:55.03 long:82.92", "Широта: 55°01'30" Долгота: …",
// "Ш:55.03 Д:82.92", <trkpt lat="55.03" lon="82.92">, {"latitude": 55.03, …}.
// A new name is one row.
#include <algorithm>
#include <string_view>

#include "position/coordinate.h"
#include "position/pairing.h"
#include "position/reader.h"

namespace tarni::position {

namespace {

struct LabelName {
  std::u32string_view word;  // in lower case
  Axis axis;
  bool needsColon;  // a lone letter is a name only with ':' or '=' after it
};

constexpr LabelName kNames[] = {
    {U"latitude", Axis::Latitude, false},   {U"mlat", Axis::Latitude, false},      {U"lat", Axis::Latitude, false},
    {U"широта", Axis::Latitude, false},     {U"ш", Axis::Latitude, true},           {U"longitude", Axis::Longitude, false},
    {U"mlon", Axis::Longitude, false},      {U"long", Axis::Longitude, false},      {U"lon", Axis::Longitude, false},
    {U"lng", Axis::Longitude, false},       {U"долгота", Axis::Longitude, false},   {U"д", Axis::Longitude, true},
};

bool IsQuote(char32_t c) { return c == U'"' || c == U'\''; }

struct Label {
  Axis axis;
  std::size_t value;  // where its value starts
};

// A name at i, then an optional ':' or '=' (JSON's and XML's quotes around
// the name or the value allowed).
std::optional<Label> LabelAt(const TextView& t, std::size_t i) {
  static constexpr CharSet kFirsts(U"lmшд");
  if (!kFirsts.Has(t.LowerAt(i))) return std::nullopt;
  const char32_t before = t.Before(i);
  if (IsLetter(before) || IsDigit(before)) return std::nullopt;
  for (const LabelName& name : kNames) {
    if (!t.WholeWordAt(i, name.word)) continue;
    std::size_t j = i + name.word.size();
    if (IsQuote(t.At(j))) ++j;
    j = t.SkipSpaces(j);
    const bool sign = t.At(j) == U':' || t.At(j) == U'=';
    if (name.needsColon && !sign) return std::nullopt;
    if (sign) j = t.SkipSpaces(j + 1);
    if (IsQuote(t.At(j))) ++j;
    return Label{name.axis, j};
  }
  return std::nullopt;
}

// Where the next name may start after a value: past its closing quote and
// the punctuation between values.
std::size_t NextName(const TextView& t, std::size_t i) {
  static constexpr std::u32string_view kBetween = U",;&\"'_|";
  while (i < t.size() && (IsBlank(t.At(i)) || kBetween.find(t.At(i)) != kBetween.npos)) ++i;
  return i;
}

}  // namespace

Outcome ReadLabelled(const Scan& scan, std::size_t p) {
  const TextView& t = scan.t;
  if (!IsLetter(t.At(p)) || scan.LongitudeFirst(p)) return {};
  const auto first = LabelAt(t, p);
  if (!first) return {};
  std::size_t written = 0;
  for (const Coordinate& a : std::vector<Coordinate>(scan.Readings(first->value))) {
    if (a.axis != Axis::None && a.axis != first->axis) continue;
    const auto second = LabelAt(t, NextName(t, a.end));
    if (!second || second->axis == first->axis) continue;
    for (const Coordinate& b : std::vector<Coordinate>(scan.Readings(second->value))) {
      if (b.axis != Axis::None && b.axis != second->axis) continue;
      if (a.Shape() != b.Shape()) continue;
      const bool latitudeFirst = first->axis == Axis::Latitude;
      auto entry = Position(latitudeFirst ? a : b, latitudeFirst ? b : a);
      if (!entry) {
        written = std::max(written, b.end);
        continue;
      }
      return Outcome::Found(std::move(*entry));
    }
  }
  if (written) return Outcome::Skip(written);
  return {};
}

}  // namespace tarni::position
