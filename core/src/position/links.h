// The link table: which parameter of which service's link holds the
// position, and in which order.
#pragma once
#include <vector>

#include "position/text.h"

namespace tarni::position {

// Services whose links write the longitude first.
enum class Service : unsigned char { Any, Yandex, TwoGis };

// The service whose link each character belongs to: each run of non-blank
// characters is looked at once for a service's address.
std::vector<Service> Services(const TextView& t);

// Whether a link's marker (q=, pt=, !3d…) with a number pair stands at or
// after each character in the same run: a link's map centre (/@, ll=, m=,
// the geo: path) then is not its position.
std::vector<bool> MarkersAhead(const TextView& t, const std::vector<Service>& services);

}  // namespace tarni::position
