// The link table and its reader. A new kind of link is one row.
#include "position/links.h"

#include <string_view>
#include <iterator>

#include "position/coordinate.h"
#include "position/pairing.h"
#include "position/reader.h"

namespace tarni::position {

namespace {

struct ServiceAddress {
  std::u32string_view fragment;  // in lower case
  Service service;
};

constexpr ServiceAddress kServices[] = {
    {U"2gis.", Service::TwoGis},
    {U"yandex.", Service::Yandex},
};

// Where a key may stand.
enum class Place {
  Anywhere,
  Query,           // a parameter: after '?', '&', '#' or ';'
  NotAfterLetter,  // a scheme: "geo:"
};

// What comes between the key and the first number.
enum class Lead {
  None,
  Zoom,      // "16/" (OpenStreetMap's #map=zoom/lat/lon)
  Blanks,    // KML's <coordinates> and <gx:coord>
  Brackets,  // GeoJSON's "coordinates": [ or [[[
  Tilde,     // a route from here: "rtext=~lat,lon"
  Bar,       // 2GIS's route points, "|" before an empty start
};

enum class Order { LatLon, LonLat };

struct LinkRow {
  std::u32string_view key;  // in lower case
  Service service;          // Any: in every link
  Place place;
  Lead lead;
  Order order;
  std::u32string_view separator;  // between the numbers; "," allows blanks after it
  bool centre;                    // the map's centre: a marker in the same link wins
};

// The first row whose key, service and place match is read; the rows of one
// service come before the rows for every link.
constexpr LinkRow kLinks[] = {
    {U"ll=", Service::Yandex, Place::Query, Lead::None, Order::LonLat, U",", true},
    {U"m=", Service::TwoGis, Place::Query, Lead::None, Order::LonLat, U",", true},
    {U"/geo/", Service::TwoGis, Place::Anywhere, Lead::None, Order::LonLat, U",", false},
    // A search for a place's numbers, as typed: latitude first.
    {U"text=", Service::Yandex, Place::Query, Lead::None, Order::LatLon, U",", false},
    {U"geo:", Service::Any, Place::NotAfterLetter, Lead::None, Order::LatLon, U",", true},
    {U"pt=", Service::Any, Place::Query, Lead::None, Order::LonLat, U",", false},
    {U"whatshere[point]=", Service::Any, Place::Query, Lead::None, Order::LonLat, U",", false},
    {U"rtext=", Service::Any, Place::Query, Lead::Tilde, Order::LatLon, U",", false},
    // Routes from the other services: the first point is the start.
    {U"/points/", Service::TwoGis, Place::Anywhere, Lead::Bar, Order::LonLat, U",", false},
    {U"route=", Service::Any, Place::Query, Lead::None, Order::LatLon, U",", false},
    {U"saddr=", Service::Any, Place::Query, Lead::None, Order::LatLon, U",", false},
    {U"/dir/", Service::Any, Place::Anywhere, Lead::None, Order::LatLon, U",", false},
    {U"q=", Service::Any, Place::Query, Lead::None, Order::LatLon, U",", false},
    {U"query=", Service::Any, Place::Query, Lead::None, Order::LatLon, U",", false},
    {U"daddr=", Service::Any, Place::Query, Lead::None, Order::LatLon, U",", false},
    {U"ll=", Service::Any, Place::Query, Lead::None, Order::LatLon, U",", true},
    {U"cp=", Service::Any, Place::Query, Lead::None, Order::LatLon, U"~", true},
    {U"/@", Service::Any, Place::Anywhere, Lead::None, Order::LatLon, U",", true},
    {U"#map=", Service::Any, Place::Anywhere, Lead::Zoom, Order::LatLon, U"/", true},
    {U"!3d", Service::Any, Place::Anywhere, Lead::None, Order::LatLon, U"!4d", false},
    {U"<coordinates>", Service::Any, Place::Anywhere, Lead::Blanks, Order::LonLat, U",", false},
    {U"<gx:coord>", Service::Any, Place::Anywhere, Lead::Blanks, Order::LonLat, U" ", false},
    {U"\"coordinates\":", Service::Any, Place::Anywhere, Lead::Brackets, Order::LonLat, U",", false},
};

// A signed decimal number as links write it: "-33.86", "+22.6775", "82".
std::optional<Coordinate> LinkNumber(const TextView& t, std::size_t i) {
  Coordinate c;
  if (IsSign(t.At(i)) && IsDigit(t.At(i + 1))) {
    c.minus = IsMinus(t.At(i));
    ++i;
  }
  const std::size_t wholeEnd = t.DigitsEnd(i);
  if (wholeEnd == i) return std::nullopt;
  c.end = wholeEnd;
  c.components.Add(t.Value(i, wholeEnd), wholeEnd - i);
  if (t.At(wholeEnd) == U'.' && IsDigit(t.At(wholeEnd + 1))) {
    c.end = t.DigitsEnd(wholeEnd + 1);
    c.components.fraction = t.Span(wholeEnd + 1, c.end);
  }
  c.hundredths = Hundredths(c.components);
  return c;
}

struct LinkPair {
  Coordinate first, second;
  std::size_t end;
};

// Two link numbers with the separator between them, the second read whole.
std::optional<LinkPair> LinkNumbers(const TextView& t, std::size_t i, std::u32string_view separator) {
  const auto first = LinkNumber(t, i);
  if (!first) return std::nullopt;
  std::size_t j = first->end;
  if (separator == U" ") {
    const std::size_t next = t.SkipBlanks(j);
    if (next == j) return std::nullopt;
    j = next;
  } else {
    if (!t.WordAt(j, separator)) return std::nullopt;
    j += separator.size();
    if (separator == U",")
      while (IsBlank(t.At(j)) || (t.At(j) == U'+' && !IsDigit(t.At(j + 1)))) ++j;
  }
  const auto second = LinkNumber(t, j);
  if (!second) return std::nullopt;
  const char32_t after = t.At(second->end);
  // Links write decimal points: a comma after the second number begins the
  // next value (an altitude), a point would be more of the number.
  if (IsDigit(after) || (after == U'.' && IsDigit(t.At(second->end + 1)))) return std::nullopt;
  return LinkPair{*first, *second, second->end};
}

std::optional<std::size_t> AfterLead(const TextView& t, std::size_t i, Lead lead) {
  switch (lead) {
    case Lead::None:
      return i;
    case Lead::Zoom: {
      const std::size_t end = t.DigitsEnd(i);
      if (end == i || t.At(end) != U'/') return std::nullopt;
      return end + 1;
    }
    case Lead::Blanks:
      return t.SkipBlanks(i);
    case Lead::Brackets: {
      std::size_t j = t.SkipBlanks(i);
      if (t.At(j) != U'[') return std::nullopt;
      while (t.At(j) == U'[' || IsBlank(t.At(j))) ++j;
      return j;
    }
    case Lead::Tilde:
      return t.At(i) == U'~' ? i + 1 : i;
    case Lead::Bar:
      return t.At(i) == U'|' ? i + 1 : i;
  }
  return std::nullopt;
}

bool Zero(const Coordinate& c) { return c.hundredths == 0u; }

// Past a longitude-first value that could not be read: its numbers must not
// be read again latitude first.
std::size_t ValueEnd(const TextView& t, std::size_t i) {
  static constexpr std::u32string_view kValue = U".,-+[]~/";
  while (i < t.size() && (IsDigit(t.At(i)) || IsBlank(t.At(i)) || kValue.find(t.At(i)) != kValue.npos)) ++i;
  return i;
}

// The row whose key stands at p, and where its numbers start.
const LinkRow* RowAt(const TextView& t, Service service, std::size_t p, std::size_t from = 0) {
  // Most places start no key: their first character tells at once.
  static constexpr CharSet kFirsts(U"lmg/pwrqdcst#!<\"");
  if (!kFirsts.Has(t.LowerAt(p))) return nullptr;
  const char32_t before = t.Before(p);
  for (std::size_t r = from; r < std::size(kLinks); ++r) {
    const LinkRow& row = kLinks[r];
    if (row.service != Service::Any && row.service != service) continue;
    if (!t.WordAt(p, row.key)) continue;
    if (row.place == Place::Query && before != U'?' && before != U'&' && before != U'#' && before != U';') continue;
    if (row.place == Place::NotAfterLetter && IsLetter(before)) continue;
    return &row;
  }
  return nullptr;
}

std::optional<LinkPair> RowNumbers(const TextView& t, const LinkRow& row, std::size_t p) {
  const auto start = AfterLead(t, p + row.key.size(), row.lead);
  return start ? LinkNumbers(t, *start, row.separator) : std::nullopt;
}

bool ReadsMarker(const TextView& t, Service service, std::size_t p) {
  for (const LinkRow* row = RowAt(t, service, p); row; row = RowAt(t, service, p, static_cast<std::size_t>(row - kLinks) + 1))
    if (!row->centre && RowNumbers(t, *row, p)) return true;
  return false;
}

}  // namespace

std::vector<Service> Services(const TextView& t) {
  std::vector<Service> out(t.size(), Service::Any);
  std::u32string run;
  std::size_t from = 0;
  while (from < t.size()) {
    from = t.SkipBlanks(from);
    std::size_t to = from;
    run.clear();
    for (; to < t.size() && !IsBlank(t.At(to)); ++to) run.push_back(t.LowerAt(to));
    for (const ServiceAddress& s : kServices) {
      if (run.find(s.fragment) == std::u32string::npos) continue;
      for (std::size_t k = from; k < to; ++k) out[k] = s.service;
      break;
    }
    from = to;
  }
  return out;
}

std::vector<bool> MarkersAhead(const TextView& t, const std::vector<Service>& services) {
  std::vector<bool> out(t.size() + 1, false);
  for (std::size_t k = t.size(); k-- > 0;)
    out[k] = !IsBlank(t.At(k)) && (out[k + 1] || ReadsMarker(t, services[k], k));
  return out;
}

Outcome ReadLink(const Scan& scan, std::size_t p) {
  const TextView& t = scan.t;
  if (p >= t.size()) return {};
  const Service service = scan.service[p];
  for (const LinkRow* row = RowAt(t, service, p); row;
       row = RowAt(t, service, p, static_cast<std::size_t>(row - kLinks) + 1)) {
    const auto pair = RowNumbers(t, *row, p);
    if (!pair) {
      if (row->order == Order::LonLat) return Outcome::Skip(ValueEnd(t, p + row->key.size()));
      continue;
    }
    // The map's centre, where the link also marks a place, or geo:0,0 (the
    // Android share's "no centre"), is not the position.
    if (row->centre && (scan.MarkerAhead(pair->end) ||
                        (row->key == U"geo:" && Zero(pair->first) && Zero(pair->second))))
      return Outcome::Skip(pair->end);
    const Coordinate& latitude = row->order == Order::LonLat ? pair->second : pair->first;
    const Coordinate& longitude = row->order == Order::LonLat ? pair->first : pair->second;
    auto entry = Position(latitude, longitude);
    // Out of range: the numbers belong to the link and are not read again in
    // another order.
    if (!entry) return Outcome::Skip(pair->end);
    return Outcome::Found(std::move(*entry));
  }
  return {};
}

}  // namespace tarni::position
