// The position of the ten entry fields as text to send to someone: the
// forms it is copied in, each of which the position reader takes back to
// exactly the same ten fields.
#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "tarni/coordinates.h"
#include "tarni/map_services.h"

namespace tarni::viewer {

enum class CopyForm {
  DegreesMinutesSeconds,          // 55°01'30.50" N, 82°55'10.00" E
  DegreesMinutesSecondsCyrillic,  // 55°01'30.50" С, 82°55'10.00" В
  DecimalDegrees,                 // 55.025139, 82.919444 (south and west negative)
  GeoLink,                        // geo:55.025139,82.919444
  MapLink,                        // the chosen map service's address for the point
};

// Every form, in the order the menu lists them.
inline constexpr std::array<CopyForm, 5> kCopyForms = {
    CopyForm::DegreesMinutesSeconds,
    CopyForm::DegreesMinutesSecondsCyrillic,
    CopyForm::DecimalDegrees,
    CopyForm::GeoLink,
    CopyForm::MapLink,
};

// The menu's name of the form; the map link's names the service.
std::string CopyFormName(CopyForm form, MapService service);

// The ten fields' position in the form (the map link of `service`);
// nothing when a field is not a whole number. Each field counts as its
// normalisation would leave it (a latitude above 89 degrees as 89). Decimal
// degrees have six decimals and a full stop, negative for "Ю" and "З" (a
// zero too, so that the letter comes back): a millionth of a degree is less
// than half a hundredth of a second, so the hundredths are kept.
std::optional<std::string> PositionText(const EntryTexts& entry, CopyForm form, MapService service);

}  // namespace tarni::viewer
