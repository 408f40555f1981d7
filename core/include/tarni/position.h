// A position whose latitude and longitude are each named by their type, so
// that the two cannot change places on the way: Position{Latitude{55.75},
// Longitude{37.5}} compiles, while Position{Longitude{37.5}, Latitude{55.75}}
// and Position{55.75, 37.5} do not. The functions that take one read each
// coordinate by name, whatever order their output writes them in.
#pragma once
#include <string_view>
#include <utility>

namespace tarni {

template <typename Value>
struct Latitude {
  explicit constexpr Latitude(Value v) : value(std::move(v)) {}
  // The same latitude held as another type ("55.75" as a string_view).
  template <typename Other>
  constexpr Latitude(const Latitude<Other>& other) : value(other.value) {}
  Value value;
};

template <typename Value>
struct Longitude {
  explicit constexpr Longitude(Value v) : value(std::move(v)) {}
  template <typename Other>
  constexpr Longitude(const Longitude<Other>& other) : value(other.value) {}
  Value value;
};

template <typename Value>
struct PositionOf {
  Latitude<Value> latitude;
  Longitude<Value> longitude;
};

// In decimal degrees, north and east positive.
using Position = PositionOf<double>;
// As written into a file or an address.
using PositionTexts = PositionOf<std::string_view>;

}  // namespace tarni
