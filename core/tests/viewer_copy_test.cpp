// The position out of the viewer: every copy form and every map service's
// address read back by the viewer's own position reader (which also tells a
// latitude from a longitude written in the wrong order), the copy and the
// map menu through the presenter, the hemisphere letters from the keyboard,
// and the window's keys.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <utility>

#include "position_fields.h"
#include "tarni/formats.h"
#include "tarni/position_text.h"
#include "tarni/viewer/keys.h"
#include "viewer_fakes.h"

namespace tarni::viewer::testing {
namespace {

using tarni::testing::Fields;

// Takes texts, not numbers, so that tests can also pass unpadded or invalid fields as a user would
// type them. The order is latitude then longitude, each as degrees, minutes, seconds, hundredths
// and letter.
EntryTexts Entry(const std::string& latD, const std::string& latM, const std::string& latS, const std::string& latH,
                 const std::string& latLetter, const std::string& lonD, const std::string& lonM,
                 const std::string& lonS, const std::string& lonH, const std::string& lonLetter) {
  EntryTexts e;
  e.latitude = {latD, latM, latS, latH};
  e.longitude = {lonD, lonM, lonS, lonH};
  e.latitudeLetter = latLetter;
  e.longitudeLetter = lonLetter;
  return e;
}

// Has to stay above kPositions, which copies it: namespace-scope objects in one source file are
// initialised in the order they are defined.
const EntryTexts kNovosibirsk = Entry("55", "01", "30", "50", "С", "082", "55", "10", "00", "В");

// Hemispheres, the bounds of the fields and the carries of rounding.
const EntryTexts kPositions[] = {
    kNovosibirsk,
    Entry("55", "01", "30", "50", "Ю", "082", "55", "10", "00", "З"),
    Entry("00", "00", "00", "00", "С", "000", "00", "00", "00", "В"),
    Entry("00", "00", "00", "00", "Ю", "000", "00", "00", "00", "З"),
    Entry("00", "00", "00", "00", "Ю", "037", "30", "00", "00", "З"),
    Entry("55", "45", "00", "00", "Ю", "000", "00", "00", "00", "З"),
    Entry("00", "00", "00", "01", "Ю", "000", "00", "00", "01", "В"),
    Entry("89", "59", "59", "99", "С", "179", "59", "59", "99", "В"),
    Entry("89", "59", "59", "99", "Ю", "179", "59", "59", "99", "З"),
    Entry("89", "00", "00", "00", "С", "179", "00", "00", "00", "З"),
    Entry("55", "00", "59", "99", "С", "082", "59", "59", "99", "В"),
    Entry("09", "59", "59", "95", "Ю", "099", "00", "00", "05", "З"),
    Entry("45", "00", "00", "01", "С", "010", "10", "10", "10", "З"),
};

// Keeps the form beside the text, because the one expected loss at zero-zero depends on the form
// and cannot be decided from the entry alone.
struct Written {
  std::string text;
  CopyForm form;
  MapService service;
};

// Every form, the map link once for each service.
std::vector<Written> EveryForm(const EntryTexts& entry) {
  std::vector<Written> all;
  for (CopyForm form : kCopyForms) {
    for (MapService service : kMapServices) {
      const auto text = PositionText(entry, form, service);
      EXPECT_TRUE(text.has_value());
      // A missing text has already failed the check above; the empty string lets the loop go on
      // without reading an empty optional.
      all.push_back({text.value_or(""), form, service});
      // The service matters to the map link alone, so another form is written once, with the first
      // service, and the inner loop is left.
      if (form != CopyForm::MapLink) break;
    }
  }
  return all;
}

// Compares the field texts exactly and leaves the letters out, so zero with Ю and З counts just
// like zero with С and В. The padding matters: the longitude has to be "000".
bool AtZeroZero(const EntryTexts& entry) {
  return entry.latitude == CoordinateTexts{"00", "00", "00", "00"} &&
         entry.longitude == CoordinateTexts{"000", "00", "00", "00"};
}

TEST(CopyFormTest, EveryFormReadsBackToTheSameTenFields) {
  // Six decimals are enough to get the fields back. A hundredth of a second is about 0.0000028
  // degrees, while rounding moves a value by 0.0000005 at most. For example, 00°00'00.01" is
  // written as 0.000003, which is 0.0108 seconds and reads back as 01 hundredth.
  for (const EntryTexts& entry : kPositions) {
    for (const Written& written : EveryForm(entry)) {
      SCOPED_TRACE(written.text);
      // The reader takes geo:0,0 for a phone's "no place" (a wrong position
      // is worse than none): only that one form of that one point is lost.
      const bool noPlace = written.form == CopyForm::GeoLink && AtZeroZero(entry);
      EXPECT_EQ(Fields(FindPosition(written.text)), noPlace ? "none" : Fields(entry));
    }
  }
}

// Random positions across both axes, every form, against the reader.
TEST(CopyFormTest, RandomPositionsReadBackInEveryForm) {
  // The fixed seed makes a failure repeatable with the same build. Another standard library may
  // draw other positions, since it is free in how it maps the engine's numbers to a range, and the
  // order in which the arguments below are drawn is not fixed either.
  std::mt19937 random(30);
  std::uniform_int_distribution<int> degrees(0, 179), sixty(0, 59), hundred(0, 99), coin(0, 1);
  // Pads to the width the fields have after normalisation, for the comparison is one of texts: 7
  // becomes "07" here and "007" with three, 82 becomes "082", and 120 stays as it is.
  const auto two = [](int n) { return (n < 10 ? "0" : "") + std::to_string(n); };
  const auto three = [&](int n) { return (n < 100 ? "0" : "") + two(n); };
  for (int i = 0; i < 2000; ++i) {
    // The remainder brings the latitude's degrees into 0 to 89, evenly, because 0 to 179 covers
    // that range exactly twice. Limits of 89 and 179 degrees keep a position inside the poles and
    // the date line even with the largest minutes and seconds.
    const EntryTexts entry =
        Entry(two(degrees(random) % 90), two(sixty(random)), two(sixty(random)), two(hundred(random)),
              coin(random) ? "Ю" : "С", three(degrees(random)), two(sixty(random)), two(sixty(random)),
              two(hundred(random)), coin(random) ? "З" : "В");
    for (const Written& written : EveryForm(entry)) {
      // Stops at the first mismatch instead of reporting thousands. There is no exception for
      // zero-zero here, so the check relies on no draw giving zero in all eight numbers.
      ASSERT_EQ(Fields(FindPosition(written.text)), Fields(entry)) << written.text;
    }
  }
}

TEST(CopyFormTest, TheFormsAreWrittenAsUsersKnowThem) {
  const EntryTexts south = Entry("55", "01", "30", "50", "Ю", "082", "55", "10", "00", "З");
  // The decimal forms round to six places: 1/60 + 30.5/3600 = 0.0251388... gives .025139. The geo
  // link has no space after its comma, the plain decimal form has one, and the longitude's padding
  // zero is dropped everywhere.
  const std::pair<CopyForm, std::string> cases[] = {
      {CopyForm::DegreesMinutesSeconds, "55°01'30.50\" N, 82°55'10.00\" E"},
      {CopyForm::DegreesMinutesSecondsCyrillic, "55°01'30.50\" С, 82°55'10.00\" В"},
      {CopyForm::DecimalDegrees, "55.025139, 82.919444"},
      {CopyForm::GeoLink, "geo:55.025139,82.919444"},
  };
  // A service has to be passed even for forms that do not use it; which one makes no difference to
  // these texts.
  for (const auto& [form, text] : cases) EXPECT_EQ(PositionText(kNovosibirsk, form, MapService::Google), text);
  EXPECT_EQ(PositionText(south, CopyForm::DegreesMinutesSeconds, MapService::Google),
            "55°01'30.50\" S, 82°55'10.00\" W");
  EXPECT_EQ(PositionText(south, CopyForm::DegreesMinutesSecondsCyrillic, MapService::Google),
            "55°01'30.50\" Ю, 82°55'10.00\" З");
  EXPECT_EQ(PositionText(south, CopyForm::DecimalDegrees, MapService::Google), "-55.025139, -82.919444");
  // The locale plays no part; a zero keeps its letter.
  EXPECT_EQ(PositionText(Entry("00", "00", "00", "00", "Ю", "000", "00", "00", "00", "В"), CopyForm::GeoLink,
                         MapService::Google),
            "geo:-0.000000,0.000000");
}

TEST(CopyFormTest, FieldsCountAsTheirNormalisationLeavesThem) {
  // A latitude typed as 95 is kept as 89, a minute of 7 as 07.
  EXPECT_EQ(PositionText(Entry("95", "7", " +30", "5", "С", "82", "55", "10", "0", "В"),
                         CopyForm::DegreesMinutesSeconds, MapService::Google),
            "89°07'30.05\" N, 82°55'10.00\" E");
  // None of these is a whole number without a minus sign, so no form may yield a text. One bad
  // field is enough to lose the position; it is not filled in with zero.
  for (const char* text : {"", "ab", "-5", "1.5"}) {
    EntryTexts entry = kNovosibirsk;
    entry.longitude.seconds = text;
    for (CopyForm form : kCopyForms) EXPECT_FALSE(PositionText(entry, form, MapService::Yandex)) << text;
  }
}

// ---- Map services ----

TEST(MapServiceTest, EachServiceOpensTheDocumentedAddressForAMarker) {
  // Chosen so that a swapped order cannot be noticed by range: -82.919444 would also be a valid
  // latitude. The reader has to recognise the service to get this right, and the two minus signs
  // show that both letters reach the address.
  const EntryTexts southWest = Entry("55", "01", "30", "50", "Ю", "082", "55", "10", "00", "З");
  const std::string google = std::string(MapServiceAddress()) + "/maps/search/?api=1&query=-55.025139%2C-82.919444";
  // Google and OpenStreetMap take latitude first, Yandex and 2GIS longitude first. OpenStreetMap
  // and 2GIS get the position twice, once for the marker and once for the centre of the map.
  const std::pair<MapService, std::string> cases[] = {
      {MapService::Google, google},
      {MapService::Yandex, "https://yandex.ru/maps/?pt=-82.919444,-55.025139&z=16&l=map"},
      {MapService::OpenStreetMap,
       "https://www.openstreetmap.org/?mlat=-55.025139&mlon=-82.919444#map=16/-55.025139/-82.919444"},
      {MapService::TwoGis, "https://2gis.ru/geo/-82.919444,-55.025139?m=-82.919444,-55.025139/16"},
  };
  for (const auto& [service, address] : cases) {
    SCOPED_TRACE(std::string(MapServiceName(service)));
    const auto link = PositionText(southWest, CopyForm::MapLink, service);
    EXPECT_EQ(link, address);
    // The reader knows which number each service writes first.
    EXPECT_EQ(Fields(FindPosition(link.value_or(""))), Fields(southWest));
  }
}

TEST(MapServiceTest, AMarkerIsReadBeforeAMapCentreThatMovedAway) {
  // The marker decides: a link whose map was moved since still names the
  // marker's position, so the marker's order is checked on its own.
  const EntryTexts entry = kNovosibirsk;
  // These two addresses carry a map centre apart from the marker; the Google and Yandex ones hold
  // a single position.
  for (MapService service : {MapService::OpenStreetMap, MapService::TwoGis}) {
    std::string link = PositionText(entry, CopyForm::MapLink, service).value_or("");
    const std::string centre = service == MapService::TwoGis ? "?m=" : "#map=16/";
    // Cuts the link where the centre begins and puts another place there, in the service's own
    // order. For 2GIS the end becomes "?m=37.5,55.75/16", for OpenStreetMap "#map=16/55.75/37.5",
    // while the marker in front stays at Novosibirsk.
    link =
        link.substr(0, link.find(centre)) + centre + (service == MapService::TwoGis ? "37.5,55.75/16" : "55.75/37.5");
    EXPECT_EQ(Fields(FindPosition(link)), Fields(entry)) << link;
  }
}

TEST(MapServiceTest, TheStoredChoiceReadsBackAndAnythingElseIsGoogle) {
  // Guards the stored names: a service whose setting did not read back would silently turn into
  // Google at the next start.
  for (MapService service : kMapServices) EXPECT_EQ(MapServiceFromSetting(MapServiceSetting(service)), service);
  // The stored value is matched exactly, so a capital letter or a trailing space already makes it
  // foreign.
  for (const char* foreign : {"", "Yandex", "bing", "yandex ", "2гис"})
    EXPECT_EQ(MapServiceFromSetting(foreign), MapService::Google) << foreign;
}

// ---- Through the presenter ----

TEST(CopyPositionTest, EachFormGoesToTheClipboardWithTheChosenServicesLink) {
  ViewerFixture f;
  f.view.entry = kNovosibirsk;
  // The link follows the stored choice, not an argument, as CopyPosition takes no service. The
  // other forms must come out the same whatever is stored here.
  f.platform.registry[{kSettingsKey, kMapServiceValue}] = "2gis";
  for (CopyForm form : kCopyForms) f.presenter.CopyPosition(form);
  // The list follows the order of kCopyForms, so reordering that array means reordering these
  // lines. The inner parentheses keep the macro from splitting its arguments at the commas between
  // braces.
  EXPECT_EQ(f.view.copied, (std::vector<std::string>{
                               "55°01'30.50\" N, 82°55'10.00\" E",
                               "55°01'30.50\" С, 82°55'10.00\" В",
                               "55.025139, 82.919444",
                               "geo:55.025139,82.919444",
                               "https://2gis.ru/geo/82.919444,55.025139?m=82.919444,55.025139/16",
                           }));
  EXPECT_TRUE(f.view.messages.empty());
}

TEST(CopyPositionTest, TheFieldBeingEditedIsNormalisedFirst) {
  ViewerFixture f;
  f.shell.installed = {"Новосибирск"};
  f.view.entry = kNovosibirsk;
  f.view.cityName = "";
  // Stands for a keystroke in a field that still has the focus, so its text has not been
  // normalised yet. Passing that field to CopyPosition makes this happen first, with all that
  // leaving the field would do: "1" becomes "01" and the city name is looked up.
  f.view.Type(Field::LatitudeMinute, "1");
  f.presenter.CopyPosition(CopyForm::DecimalDegrees, Field::LatitudeMinute);
  EXPECT_EQ(f.view.entry.latitude.minutes, "01");
  EXPECT_EQ(f.view.copied, std::vector<std::string>{"55.025139, 82.919444"});
  EXPECT_EQ(f.view.cityName, "Новосибирск");
  EXPECT_TRUE(f.view.messages.empty());

  // Not a number: the field's error path, nothing copied.
  f.view.Type(Field::LatitudeMinute, "x");
  // The minute falls back to "00", not to the "01" it held before, and the field is selected so
  // that the next keystroke replaces it. The single entry in the copied list is the one from the
  // first half.
  f.presenter.CopyPosition(CopyForm::DecimalDegrees, Field::LatitudeMinute);
  EXPECT_EQ(f.view.messages, std::vector<std::string>{kEnterNumberText});
  EXPECT_EQ(f.view.entry.latitude.minutes, "00");
  EXPECT_EQ(f.view.selectedAll, Field::LatitudeMinute);
  EXPECT_EQ(f.view.copied.size(), 1u);
}

TEST(CopyPositionTest, NoPositionOrABusyClipboardIsSaid) {
  ViewerFixture f;
  f.view.entry = kNovosibirsk;
  // No field is named as being edited, so the bad degrees are met when the position is written
  // out, and the same message is given.
  f.view.entry.longitude.degrees = "1a";
  f.presenter.CopyPosition(CopyForm::GeoLink);
  EXPECT_EQ(f.view.messages, std::vector<std::string>{kEnterNumberText});
  EXPECT_TRUE(f.view.copied.empty());

  f.view.entry = kNovosibirsk;
  f.view.clipboardFree = false;
  f.presenter.CopyPosition(CopyForm::GeoLink);
  // The view collects messages over the whole test, so the first one is still in the list.
  EXPECT_EQ(f.view.messages, (std::vector<std::string>{kEnterNumberText, kCopyFailedText}));
}

TEST(MapMenuTest, TheChoiceIsRememberedAndOpensItsAddress) {
  ViewerFixture f;
  f.view.entry = kNovosibirsk;
  // With nothing stored yet the choice is Google.
  EXPECT_EQ(f.presenter.PreferredMapService(), MapService::Google);
  f.presenter.ShowInMapService(MapService::Yandex);
  EXPECT_EQ(f.platform.opened, std::vector<std::string>{"https://yandex.ru/maps/?pt=82.919444,55.025139&z=16&l=map"});
  // The extra parentheses are needed: the preprocessor does not treat braces as grouping and would
  // split the macro's arguments at the comma in the key.
  EXPECT_EQ((f.platform.registry[{kSettingsKey, kMapServiceValue}]), "yandex");
  EXPECT_EQ(f.presenter.PreferredMapService(), MapService::Yandex);
  EXPECT_TRUE(f.view.messages.empty());
  // A foreign value is Google Maps.
  f.platform.registry[{kSettingsKey, kMapServiceValue}] = "altavista";
  EXPECT_EQ(f.presenter.PreferredMapService(), MapService::Google);
}

TEST(MapMenuTest, FailuresAreSaidAndTheChoiceStillCounts) {
  ViewerFixture f;
  f.view.entry = kNovosibirsk;
  f.view.entry.latitude.hundredths = "";
  f.presenter.ShowInMapService(MapService::OpenStreetMap);
  EXPECT_EQ(f.view.messages, std::vector<std::string>{kEnterNumberText});
  EXPECT_TRUE(f.platform.opened.empty());
  // The choice is stored although the position could not be used, so storing it must not wait for
  // a successful opening.
  EXPECT_EQ(f.presenter.PreferredMapService(), MapService::OpenStreetMap);

  f.view.entry = kNovosibirsk;
  f.platform.openSucceeds = false;
  // A choice that cannot be stored is not reported and does not stop the map from being opened.
  // The one new message is about the browser, and the preferred service stays at the earlier
  // OpenStreetMap.
  f.platform.registryWritable = false;
  f.presenter.ShowInMapService(MapService::TwoGis);
  EXPECT_EQ(f.view.messages, (std::vector<std::string>{kEnterNumberText, kNoBrowserText}));
  EXPECT_EQ(f.platform.opened.size(), 1u);
  EXPECT_EQ(f.presenter.PreferredMapService(), MapService::OpenStreetMap);
}

// ---- Hemisphere letters from the keyboard ----

TEST(HemisphereKeyTest, ALetterOfTheRowSetsItsHemisphere) {
  struct Case {
    EntryField where;
    const char* typed;
    const char* letter;  // what the row shows afterwards
  };
  // Latin and Cyrillic letters count in either case, typed on the letter itself or in a number
  // field of its row. The row always shows the Cyrillic letter.
  const Case cases[] = {
      {Hemisphere::Latitude, "S", "Ю"},    {Hemisphere::Latitude, "ю", "Ю"},   {Field::LatitudeSecond, "s", "Ю"},
      {Field::LatitudeDegree, "N", "С"},   {Field::LatitudeMSecond, "с", "С"}, {Hemisphere::Latitude, "n", "С"},
      {Hemisphere::Longitude, "W", "З"},   {Hemisphere::Longitude, "З", "З"},  {Field::LongitudeDegree, "w", "З"},
      {Field::LongitudeMSecond, "e", "В"}, {Field::LongitudeMinute, "В", "В"}, {Hemisphere::Longitude, "E", "В"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ViewerFixture f;
    f.view.entry = kNovosibirsk;
    // The place is a variant of field or hemisphere. The index is tested first because std::get
    // throws when the variant holds the other type, and the comparison relies on the latitude
    // fields standing before LongitudeDegree in the enumeration.
    const bool latitude = c.where == EntryField{Hemisphere::Latitude} ||
                          (c.where.index() == 0 && std::get<Field>(c.where) < Field::LongitudeDegree);
    // A reference into the view's entry, so that the assignment below changes what the presenter
    // will see.
    std::string& row = latitude ? f.view.entry.latitudeLetter : f.view.entry.longitudeLetter;
    // The row starts with the other letter, the other row is left alone.
    row = latitude ? ToggleLatitudeLetter(c.letter) : ToggleLongitudeLetter(c.letter);
    // Copied after the row was set to its other letter, then given the wanted one. Comparing whole
    // entries thus shows that the numbers and the other row were not touched.
    EntryTexts expected = f.view.entry;
    (latitude ? expected.latitudeLetter : expected.longitudeLetter) = c.letter;
    EXPECT_TRUE(f.presenter.TypeHemisphereLetter(c.where, c.typed));
    EXPECT_EQ(f.view.entry, expected);
    // A new hemisphere is a new position, so the city field has to be refreshed, and just once for
    // a letter.
    EXPECT_EQ(f.view.cityNameWrites, 1);
  }
}

TEST(HemisphereKeyTest, OtherCharactersAndOtherRowsAreLeftToTheField) {
  ViewerFixture f;
  f.view.entry = kNovosibirsk;
  // A letter counts only in its own row: E in a latitude field is refused, as is N in a longitude
  // field. The "C" here is the Latin one, which merely looks like the Cyrillic С for north, and
  // "NS" is more than one character.
  const std::pair<EntryField, const char*> cases[] = {
      {Field::LatitudeDegree, "E"},  {Field::LatitudeDegree, "З"},  {Hemisphere::Latitude, "W"},
      {Field::LongitudeSecond, "N"}, {Field::LongitudeSecond, "Ю"}, {Hemisphere::Longitude, "s"},
      {Field::LatitudeDegree, "5"},  {Hemisphere::Latitude, " "},   {Field::LatitudeDegree, "C"},
      {Field::LatitudeDegree, "NS"},
  };
  // False tells the caller that the character was not used and still belongs to the field, so
  // neither the entry nor the city name may change.
  for (const auto& [where, typed] : cases) EXPECT_FALSE(f.presenter.TypeHemisphereLetter(where, typed)) << typed;
  EXPECT_EQ(f.view.entry, kNovosibirsk);
  EXPECT_EQ(f.view.cityNameWrites, 0);
}

TEST(HemisphereKeyTest, TheNumberFieldIsNormalisedFirst) {
  ViewerFixture f;
  f.view.entry = kNovosibirsk;
  f.view.Type(Field::LongitudeDegree, "82");
  // The number is brought into shape before the letter is applied: "82" becomes "082", then W sets
  // З. The selection stays on the field that was being edited.
  EXPECT_TRUE(f.presenter.TypeHemisphereLetter(Field::LongitudeDegree, "W"));
  EXPECT_EQ(f.view.entry.longitude.degrees, "082");
  EXPECT_EQ(f.view.entry.longitudeLetter, "З");
  EXPECT_EQ(f.view.selectedAll, Field::LongitudeDegree);

  // Not a number: the error path, and the letter stays.
  f.view.Type(Field::LongitudeDegree, "");
  // The result is true although the letter was refused: the key has been dealt with and must not
  // be typed into the field as well. The degrees go back to "000".
  EXPECT_TRUE(f.presenter.TypeHemisphereLetter(Field::LongitudeDegree, "E"));
  EXPECT_EQ(f.view.messages, std::vector<std::string>{kEnterNumberText});
  EXPECT_EQ(f.view.entry.longitude.degrees, "000");
  EXPECT_EQ(f.view.entry.longitudeLetter, "З");
}

// ---- The window's keys ----

TEST(KeyTableTest, EveryCommandHasOneKeyOfItsOwnThatTypingNeverTakes) {
  // Modifiers and key are compared together, because Ctrl+M and Ctrl+Shift+M are two separate
  // bindings on one letter.
  std::set<std::pair<unsigned, unsigned>> taken;
  std::set<KeyCommand> commands;
  // The edit boxes' own keys, and Ctrl+H, which is kept free.
  const std::set<std::pair<unsigned, unsigned>> reserved = {
      {kCtrl, 'A'}, {kCtrl, 'C'},  {kCtrl, 'V'},   {kCtrl, 'X'},   {kCtrl, 'Z'},  {kCtrl, 'Y'},
      {kCtrl, 'H'}, {kCtrl, 0x2D}, {kShift, 0x2D}, {kShift, 0x2E}, {kCtrl, 0x2E},
  };
  for (const KeyBinding& binding : KeyBindings()) {
    SCOPED_TRACE(KeyText(binding));
    EXPECT_TRUE(taken.insert({binding.modifiers, binding.key}).second) << "a key used twice";
    EXPECT_TRUE(commands.insert(binding.command).second) << "a command with two keys";
    EXPECT_FALSE(reserved.count({binding.modifiers, binding.key}));
    // A key without Ctrl or Alt would be typed into a field.
    EXPECT_TRUE(binding.modifiers & (kCtrl | kAlt));
  }
  // The loop above sees the bindings that exist and would not notice a missing one. This list is
  // written by hand, so a new command has to be added here to be covered.
  for (KeyCommand command : {KeyCommand::ShowIn2Gis, KeyCommand::ShowInGoogleEarth, KeyCommand::ShowInGoogleMaps,
                             KeyCommand::MapMenu, KeyCommand::Close, KeyCommand::CopyPosition})
    EXPECT_TRUE(commands.count(command));
}

TEST(KeyTableTest, KeysAreNamedAsWindowsNamesThem) {
  const std::pair<KeyCommand, const char*> cases[] = {
      {KeyCommand::ShowIn2Gis, "Ctrl+D"},
      {KeyCommand::ShowInGoogleEarth, "Ctrl+E"},
      {KeyCommand::ShowInGoogleMaps, "Ctrl+M"},
      {KeyCommand::MapMenu, "Ctrl+Shift+M"},
      {KeyCommand::Close, "Alt+F4"},
      {KeyCommand::CopyPosition, "Ctrl+Shift+C"},
  };
  // KeyOf gives an optional; value() throws for a command without a key, which fails the test
  // instead of comparing an empty result.
  for (const auto& [command, text] : cases) EXPECT_EQ(KeyText(KeyOf(command).value()), text);
}

}  // namespace
}  // namespace tarni::viewer::testing
