// Pasting a whole position into the viewer's fields and undoing it.
#include <gtest/gtest.h>

#include "field_names.h"

#include "viewer_fakes.h"

namespace tarni::viewer::testing {
namespace {

// Drives the viewer's presenter against a fake view and shell to pin down what pasting a whole
// position does and how it is taken back. PasteText returns true when it has filled the fields
// itself and false when the ordinary paste should go on; Undo answers the same way, and CanUndo
// tells beforehand which it will be. The fake view records texts, selections, messages and write
// counts, so a needless refresh fails a test just as a wrong text does. Each test, and each loop
// pass, builds its own ViewerFixture, so no state carries over.
constexpr const char* kMessage = "Тревога! Автомобиль: 55°01'30.5\" с.ш., 82°55'10\" в.д. Скорость 0 км/ч";

// The texts kMessage must give. Longitude degrees are padded to three digits, so 82 becomes 082,
// and the last field holds hundredths of a second, so 30.5 splits into 30 and 50.
EntryTexts NovosibirskEntry() {
  EntryTexts entry;
  entry.latitude = {"55", "01", "30", "50"};
  entry.longitude = {"082", "55", "10", "00"};
  entry.latitudeLetter = "С";
  entry.longitudeLetter = "В";
  return entry;
}

TEST(PasteTest, AWholePositionFillsTheTenFieldsAndRefreshesTheCityOnce) {
  // The result must not depend on which field receives the paste, so number fields and both letter
  // fields are tried. Index 0 of the variant is a Field; otherwise it holds a Hemisphere.
  for (const EntryField where : {EntryField{Field::LatitudeDegree}, EntryField{Field::LongitudeMSecond},
                                 EntryField{Hemisphere::Latitude}, EntryField{Hemisphere::Longitude}}) {
    SCOPED_TRACE(where.index() == 0 ? tarni::testing::FieldName(std::get<Field>(where)) : "hemisphere field");
    ViewerFixture f;
    f.shell.installed = {"Новосибирск"};
    // Both letters start opposite to those in kMessage, so the comparison below holds only if the
    // paste writes them too.
    f.view.entry.latitudeLetter = "Ю";
    f.view.entry.longitudeLetter = "З";
    f.view.focused = where.index() == 0 ? std::optional<Field>(std::get<Field>(where)) : std::nullopt;

    EXPECT_TRUE(f.presenter.PasteText(where, kMessage));
    EXPECT_EQ(f.view.entry, NovosibirskEntry());
    EXPECT_EQ(f.view.cityName, "Новосибирск");
    // Refreshing after each field would raise this count and look up positions that are half old
    // and half new.
    EXPECT_EQ(f.view.cityNameWrites, 1);
    EXPECT_EQ(f.shell.asked, std::vector<std::string>{"Новосибирск"});
    EXPECT_EQ(f.view.statusCaption, kInstalledText);
    EXPECT_EQ(f.view.statusColour, StatusColour::Blue);
    EXPECT_TRUE(f.view.messages.empty());
    if (where.index() == 0) {
      EXPECT_EQ(f.view.selectedAll, std::get<Field>(where));
      EXPECT_EQ(f.view.focused, std::get<Field>(where));  // no exit ran, the focus stayed
    } else {
      EXPECT_EQ(f.view.selectedHemisphere, std::get<Hemisphere>(where));
      EXPECT_FALSE(f.view.selectedAll.has_value());
    }
  }
}

TEST(PasteTest, APositionInAnotherFormReplacesWhatWasTyped) {
  ViewerFixture f;
  f.view.Type(Field::LatitudeDegree, "5");  // typed, the field not yet left
  f.view.Type(Field::LongitudeDegree, "ab");
  // The link gives longitude first, with %2C as the encoded comma. The fraction of -49.2 is 0.2 *
  // 60 = 12 minutes and that of -55.75 is 0.75 * 60 = 45; the minus signs become the letters З and
  // Ю, not part of the degrees.
  EXPECT_TRUE(f.presenter.PasteText(Field::LatitudeDegree, "https://yandex.ru/maps/?pt=-49.2%2C-55.75&z=17"));
  EXPECT_EQ(f.view.entry.latitude, (CoordinateTexts{"55", "45", "00", "00"}));
  EXPECT_EQ(f.view.entry.longitude, (CoordinateTexts{"049", "12", "00", "00"}));
  EXPECT_EQ(f.view.entry.latitudeLetter, "Ю");
  EXPECT_EQ(f.view.entry.longitudeLetter, "З");
  EXPECT_EQ(f.view.cityName, kNoCityText);
  EXPECT_EQ(f.view.statusCaption, "");
  EXPECT_TRUE(f.view.messages.empty());
}

TEST(PasteTest, TextWithoutAWholePositionIsLeftToTheOrdinaryPaste) {
  // A bare number, a single coordinate, a phone number with a time of day, and nothing at all:
  // none holds both a latitude and a longitude.
  for (const char* text : {"12", "55.025138", "Позвони мне 8 913 123-45-67 в 14:30", ""}) {
    SCOPED_TRACE(text);
    ViewerFixture f;
    f.view.Type(Field::LatitudeMinute, "3");
    const EntryTexts before = f.view.entry;
    EXPECT_FALSE(f.presenter.PasteText(Field::LatitudeMinute, text));
    EXPECT_EQ(f.view.entry, before);
    EXPECT_EQ(f.view.cityNameWrites, 0);
    EXPECT_EQ(f.view.statusWrites, 0);
    EXPECT_FALSE(f.view.selectedAll.has_value());
    // A refused paste must not arm the undo, or a later Undo would take over from the field's own.
    EXPECT_FALSE(f.presenter.CanUndo());
    EXPECT_FALSE(f.presenter.Undo(Field::LatitudeMinute));
  }
}

TEST(UndoTest, PutsTheTenFieldsBackAndRefreshesTheCity) {
  ViewerFixture f;
  f.shell.installed = {"Новосибирск"};
  f.Enter("55", "47", "24", "00", "С", "049", "07", "12", "00", "В");  // Kazan, not installed
  f.view.SetCityNameText(f.presenter.RefreshCityStatus());
  const EntryTexts before = f.view.entry;
  ASSERT_TRUE(f.presenter.PasteText(Field::LongitudeMinute, kMessage));
  ASSERT_EQ(f.view.statusColour, StatusColour::Blue);
  ASSERT_TRUE(f.presenter.CanUndo());

  f.view.selectedAll.reset();
  // The undo is asked for from another field than the one pasted into. It restores all ten fields
  // regardless, and the selection goes to the field that asked.
  EXPECT_TRUE(f.presenter.Undo(Hemisphere::Longitude));
  EXPECT_EQ(f.view.entry, before);
  // City and status are worked out again for the restored position: Kazan has no base in the
  // installed list, so the blue of the paste turns red.
  EXPECT_EQ(f.view.cityName, "Казань");
  EXPECT_EQ(f.view.statusCaption, kNotInstalledText);
  EXPECT_EQ(f.view.statusColour, StatusColour::Red);
  EXPECT_EQ(f.view.selectedHemisphere, Hemisphere::Longitude);
  EXPECT_TRUE(f.view.messages.empty());
  // One step only: a second undo is the field's own.
  EXPECT_FALSE(f.presenter.CanUndo());
  EXPECT_FALSE(f.presenter.Undo(Field::LongitudeMinute));
  EXPECT_EQ(f.view.entry, before);
}

// The undo belongs to the paste only while the entry is still as the paste left it. Otherwise Undo
// would throw away the later change along with the paste.
TEST(UndoTest, AfterAnotherChangeTheUndoIsNotThePastes) {
  struct Change {
    const char* name;
    void (*apply)(ViewerFixture&);
  };
  const Change changes[] = {
      {"typing", [](ViewerFixture& f) { f.view.Type(Field::LatitudeSecond, "3"); }},
      {"a letter click", [](ViewerFixture& f) { f.presenter.HemisphereClick(Hemisphere::Latitude); }},
      {"an exit that normalises", [](ViewerFixture& f) {
         f.view.Type(Field::LongitudeDegree, "83");
         f.presenter.FieldExit(Field::LongitudeDegree);
       }},
      {"an ordinary paste of other text", [](ViewerFixture& f) { f.view.Type(Field::LatitudeMSecond, "7"); }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    ViewerFixture f;
    ASSERT_TRUE(f.presenter.PasteText(Field::LatitudeDegree, kMessage));
    change.apply(f);
    // Taken after the change, so the checks below show that the refused Undo keeps the change and
    // writes no city.
    const EntryTexts changed = f.view.entry;
    const int writes = f.view.cityNameWrites;
    EXPECT_FALSE(f.presenter.CanUndo());
    EXPECT_FALSE(f.presenter.Undo(Field::LatitudeDegree));
    EXPECT_EQ(f.view.entry, changed);
    EXPECT_EQ(f.view.cityNameWrites, writes);
  }
}

TEST(UndoTest, AFieldThatWasNotYetANumberComesBackWithoutABox) {
  ViewerFixture f;
  f.shell.installed = {"Новосибирск"};
  f.view.focused = Field::LatitudeMinute;
  // The paste has to remember the texts as they stand, even an empty one that could not be read as
  // a number.
  f.view.Type(Field::LatitudeMinute, "");  // emptied, the field not yet left
  ASSERT_TRUE(f.presenter.PasteText(Field::LatitudeMinute, kMessage));
  ASSERT_EQ(f.view.statusCaption, kInstalledText);

  EXPECT_TRUE(f.presenter.Undo(Field::LatitudeMinute));
  EXPECT_EQ(f.view.entry[Field::LatitudeMinute], "");
  EXPECT_TRUE(f.view.messages.empty());
  // With an empty minute field there is no position to look up, so the undo clears city and status
  // and leaves the error message to the field's exit.
  EXPECT_EQ(f.view.cityName, "");
  EXPECT_EQ(f.view.statusCaption, "");
  EXPECT_EQ(f.view.selectedAll, Field::LatitudeMinute);
  // Leaving the field then takes the usual error path.
  f.view.FocusField(Field::LatitudeSecond);
  EXPECT_EQ(f.view.messages, std::vector<std::string>{kEnterNumberText});
  EXPECT_EQ(f.view.entry[Field::LatitudeMinute], "00");
}

}  // namespace
}  // namespace tarni::viewer::testing
