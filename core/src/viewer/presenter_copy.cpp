// The position out of the viewer: copied in a form, opened in the map
// service the user chooses, and the hemisphere letters set from the
// keyboard.
#include <algorithm>
#include <iterator>

#include "tarni/viewer/presenter.h"

namespace tarni::viewer {

namespace {

// What a typed character sets, for the letter field or a number field of
// its row.
struct LetterKey {
  std::string_view typed;
  Hemisphere row;
  std::string_view letter;
};
constexpr LetterKey kLetterKeys[] = {
    {"N", Hemisphere::Latitude, kNorth}, {"n", Hemisphere::Latitude, kNorth}, {"С", Hemisphere::Latitude, kNorth},
    {"с", Hemisphere::Latitude, kNorth}, {"S", Hemisphere::Latitude, kSouth}, {"s", Hemisphere::Latitude, kSouth},
    {"Ю", Hemisphere::Latitude, kSouth}, {"ю", Hemisphere::Latitude, kSouth}, {"E", Hemisphere::Longitude, kEast},
    {"e", Hemisphere::Longitude, kEast}, {"В", Hemisphere::Longitude, kEast}, {"в", Hemisphere::Longitude, kEast},
    {"W", Hemisphere::Longitude, kWest}, {"w", Hemisphere::Longitude, kWest}, {"З", Hemisphere::Longitude, kWest},
    {"з", Hemisphere::Longitude, kWest},
};

Hemisphere RowOf(EntryField where) {
  if (const Field* field = std::get_if<Field>(&where))
    return static_cast<int>(*field) < static_cast<int>(Field::LongitudeDegree) ? Hemisphere::Latitude
                                                                               : Hemisphere::Longitude;
  return std::get<Hemisphere>(where);
}

}  // namespace

void ViewerPresenter::CopyPosition(CopyForm form, std::optional<Field> editing) {
  if (inMessage_) return;
  if (editing && !Normalise(*editing)) return;
  const auto text = PositionText(ReadEntry(), form, PreferredMapService());
  if (!text) {
    ShowMessage(kEnterNumberText);
    return;
  }
  // The field's text may have changed: the city follows.
  if (editing) ShowCity();
  if (!view_.CopyToClipboard(*text)) ShowMessage(kCopyFailedText);
}

void ViewerPresenter::ShowInMapService(MapService service) {
  // The choice counts even when the fields hold no position yet; a choice
  // that cannot be stored is only not remembered.
  platform_.WriteUserRegistryText(kSettingsKey, kMapServiceValue, std::string(MapServiceSetting(service)));
  const auto address = PositionText(ReadEntry(), CopyForm::MapLink, service);
  if (!address) {
    ShowMessage(kEnterNumberText);
    return;
  }
  if (!platform_.ShellOpen(*address)) ShowMessage(kNoBrowserText);
}

MapService ViewerPresenter::PreferredMapService() const {
  return MapServiceFromSetting(platform_.ReadUserRegistryText(kSettingsKey, kMapServiceValue));
}

bool ViewerPresenter::TypeHemisphereLetter(EntryField where, std::string_view character) {
  if (inMessage_) return false;
  const Hemisphere row = RowOf(where);
  const auto key = std::find_if(std::begin(kLetterKeys), std::end(kLetterKeys),
                                [&](const LetterKey& k) { return k.row == row && k.typed == character; });
  if (key == std::end(kLetterKeys)) return false;
  if (const Field* field = std::get_if<Field>(&where); field && !Normalise(*field)) return true;
  view_.SetHemisphereText(row, std::string(key->letter));
  ShowCity();
  SelectText(where);
  return true;
}

}  // namespace tarni::viewer
