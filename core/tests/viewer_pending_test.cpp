// The viewer while the installed-base table is still being read: the status
// shown meanwhile and its answer on arrival, and "Show in 2GIS" waiting for
// the table, then carrying on or giving up.
#include <gtest/gtest.h>

#include <functional>

#include "viewer_fakes.h"

namespace tarni::viewer::testing {
namespace {

// Covers the time before the shell's table of installed bases is there, when the presenter can
// name the city but not say whether its base is installed. A status refresh then shows a checking
// text, and BasesArrived replaces it with the answer for the latest position. ShowIn2Gis writes
// its handoff file, starts a timed wait, and is finished by either BasesArrived or BasesWaitOver,
// whichever comes first. The tests call these two directly in place of real loading and a real
// timer, so the order of events is exact.
const std::string kHandoffPath = "C:\\Program Files\\ДубльГИС\\Plugins\\Tarni Ostrel\\Tarni.bin";
constexpr const char* kNovosibirskMessage = "Тревога! 55°01'30.5\" с.ш., 82°55'10\" в.д.";

// A presenter whose shell has not yet delivered its table.
struct PendingFixture : ViewerFixture {
  PendingFixture() { shell.basesKnown = false; }
  // The flag goes up before the call because BasesArrived asks the table straight away, for a
  // pending status as well as for a waiting show.
  void Arrive() {
    shell.basesKnown = true;
    presenter.BasesArrived();
  }
};

// Stands for a city whose base is not installed, as the tests here list only Novosibirsk.
void EnterKazan(ViewerFixture& f) { f.Enter("55", "47", "24", "00", "С", "049", "07", "12", "00", "В"); }
// Lies outside every city the viewer knows, so there is no base to ask about.
void EnterOutside(ViewerFixture& f) { f.Enter("55", "45", "00", "00", "С", "037", "30", "00", "00", "В"); }

// Every way the status is refreshed, each on the Novosibirsk position.
struct Refresh {
  const char* name;
  std::function<void(ViewerFixture&)> run;
};
const Refresh kRefreshes[] = {
    {"field exit",
     [](ViewerFixture& f) {
       f.EnterNovosibirsk();
       f.presenter.FieldExit(Field::LongitudeMSecond);
     }},
    {"Enter",
     [](ViewerFixture& f) {
       f.EnterNovosibirsk();
       f.presenter.FieldEnter(Field::LatitudeMSecond);
     }},
    {"letter click",
     [](ViewerFixture& f) {
       f.EnterNovosibirsk();
       // The wrong letter is set first so that the click turns it back to В and the position ends
       // up in Novosibirsk.
       f.view.entry.longitudeLetter = "З";
       f.presenter.HemisphereClick(Hemisphere::Longitude);
     }},
    {"paste", [](ViewerFixture& f) { f.presenter.PasteText(Field::LatitudeDegree, kNovosibirskMessage); }},
    {"undo",
     [](ViewerFixture& f) {
       f.EnterNovosibirsk();
       // This position is outside every city, so the Novosibirsk name and the checking status
       // expected later can only come from the undo.
       f.presenter.PasteText(Field::LatitudeDegree, "55°45' с.ш. 37°30' в.д.");
       f.presenter.Undo(Field::LatitudeDegree);
     }},
};

TEST(PendingStatusTest, EveryRefreshShowsTheCityAndANeutralStatusThenTheAnswerOnArrival) {
  for (const bool installed : {true, false}) {
    for (const Refresh& refresh : kRefreshes) {
      SCOPED_TRACE(std::string(refresh.name) + (installed ? ", installed" : ", not installed"));
      PendingFixture f;
      if (installed) f.shell.installed = {"Новосибирск"};
      refresh.run(f);
      EXPECT_EQ(f.view.cityName, "Новосибирск");
      EXPECT_EQ(f.view.statusCaption, kCheckingText);
      EXPECT_EQ(f.view.statusColour, StatusColour::Neutral);
      // Finding the city needs no table, which is why its name can be shown at once while the
      // status has to wait.
      EXPECT_TRUE(f.shell.asked.empty()) << "the table was asked before it arrived";

      f.Arrive();
      EXPECT_EQ(f.view.statusCaption, installed ? kInstalledText : kNotInstalledText);
      EXPECT_EQ(f.view.statusColour, installed ? StatusColour::Blue : StatusColour::Red);
      EXPECT_EQ(f.view.cityName, "Новосибирск");
      EXPECT_TRUE(f.view.messages.empty());
    }
  }
}

// A pending status is not tied to the position that first asked for it. Each case changes the
// entry between the request and the arrival, and the answer must fit what is shown by then.
TEST(PendingStatusTest, TheArrivalAnswersForThePositionShownLast) {
  struct Case {
    const char* name;
    std::function<void(PendingFixture&)> after;
    std::string caption;
    std::optional<StatusColour> colour;
  };
  const Case cases[] = {
      {"moved to another city",
       [](PendingFixture& f) {
         EnterKazan(f);
         f.presenter.FieldExit(Field::LongitudeDegree);
       },
       kNotInstalledText, StatusColour::Red},
      {"moved out of every city",
       [](PendingFixture& f) {
         EnterOutside(f);
         f.presenter.FieldExit(Field::LongitudeDegree);
       },
       "", StatusColour::Neutral},
      // The error path keeps the status as it was, so the pending one is
      // still answered.
      {"a text that is not a number",
       [](PendingFixture& f) {
         // Leaving the field with this text runs the error path, which asks for no new status, so
         // the Novosibirsk request is still open.
         f.view.Type(Field::LatitudeSecond, "ab");
         f.presenter.FieldExit(Field::LatitudeSecond);
       },
       kInstalledText, StatusColour::Blue},
      // An undo back to a text that is not yet a number empties the status.
      {"undo to an unfinished entry",
       [](PendingFixture& f) {
         // Typed but not left, so the paste stores "ab" as part of the entry and the undo brings
         // it back. That cancels the pending request, since there is no position to answer for.
         f.view.Type(Field::LatitudeSecond, "ab");
         f.presenter.PasteText(Field::LatitudeDegree, "55°45' с.ш. 37°30' в.д.");
         f.presenter.Undo(Field::LatitudeDegree);
       },
       "", StatusColour::Neutral},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PendingFixture f;
    f.shell.installed = {"Новосибирск"};
    f.EnterNovosibirsk();
    f.presenter.FieldExit(Field::LongitudeMSecond);
    ASSERT_EQ(f.view.statusCaption, kCheckingText);
    c.after(f);
    // Counted after the change and before the arrival. Where the caption is already empty the
    // arrival must add no write, and an equal caption alone would not show that.
    const int writes = f.view.statusWrites;
    f.Arrive();
    EXPECT_EQ(f.view.statusCaption, c.caption);
    EXPECT_EQ(f.view.statusColour, c.colour);
    if (c.caption.empty()) EXPECT_EQ(f.view.statusWrites, writes) << "the arrival wrote an empty status";
  }
}

TEST(PendingStatusTest, AnArrivalWithNoStatusAskedWritesNothing) {
  PendingFixture f;
  f.shell.installed = {"Новосибирск"};
  f.Arrive();
  // No refresh came before the arrival, so there is nothing to answer. Writing here would put a
  // status beside an entry nobody has filled in.
  EXPECT_EQ(f.view.statusWrites, 0);
  EXPECT_FALSE(f.view.statusColour.has_value());
  EXPECT_EQ(f.view.cityName, kNoCityText);
  // From now on the answer comes at once.
  f.EnterNovosibirsk();
  f.presenter.FieldExit(Field::LongitudeMSecond);
  EXPECT_EQ(f.view.statusCaption, kInstalledText);
  EXPECT_EQ(f.view.statusColour, StatusColour::Blue);
}

// ---- "Show in 2GIS" before the table has arrived ----

TEST(PendingShowTest, WaitsAfterTheHandoffFileAndCarriesOnWhenTheTableArrives) {
  for (const bool installed : {true, false}) {
    SCOPED_TRACE(installed ? "installed" : "not installed");
    PendingFixture f;
    if (installed) f.shell.installed = {"Новосибирск"};
    f.EnterNovosibirsk();
    // A name that does not fit the position on purpose: it shows that the wait leaves the city
    // alone and that only a show that goes ahead corrects it. With the base missing, Омск stays.
    f.view.cityName = "Омск";
    f.presenter.ShowIn2Gis();
    EXPECT_EQ(f.platform.files[kHandoffPath].size(), 16u) << "the handoff file is written before the wait";
    EXPECT_EQ(f.view.waitTimeout, kBasesWaitMs);
    EXPECT_TRUE(f.presenter.Waiting());
    EXPECT_TRUE(f.presenter.Busy());
    EXPECT_TRUE(f.view.messages.empty());
    EXPECT_TRUE(f.shell.asked.empty());
    EXPECT_EQ(f.view.cityName, "Омск");
    // A second press while waiting starts nothing.
    f.presenter.ShowIn2Gis();

    f.Arrive();
    EXPECT_EQ(f.view.waitsEnded, 1);
    EXPECT_FALSE(f.view.waitTimeout.has_value());
    EXPECT_FALSE(f.presenter.Busy());
    if (installed) {
      EXPECT_TRUE(f.view.messages.empty());
      EXPECT_EQ(f.view.cityName, "Новосибирск");
      ASSERT_EQ(f.shell.shown.size(), 1u);
      EXPECT_EQ(f.shell.shown[0].city, "Новосибирск");
      // Decimal degrees of the entry: 82 + 55/60 + 10/3600 = 82.919444 and, for the latitude, 55 +
      // 1/60 + 30.5/3600 = 55.025139.
      EXPECT_DOUBLE_EQ(f.shell.shown[0].longitude, 82.91944444444445);
      EXPECT_DOUBLE_EQ(f.shell.shown[0].latitude, 55.02513888888889);
    } else {
      EXPECT_EQ(f.view.messages, std::vector<std::string>{BaseMissingText("Новосибирск")});
      EXPECT_EQ(f.view.cityName, "Омск");
      EXPECT_TRUE(f.shell.shown.empty());
    }
    // The wait timer that fires late changes nothing.
    f.presenter.BasesWaitOver();
    // The arrival has already ended the wait, so the late timer must neither end it again nor
    // repeat the show or its message.
    EXPECT_EQ(f.view.waitsEnded, 1);
    EXPECT_EQ(f.shell.shown.size(), installed ? 1u : 0u);
  }
}

// Running out of time counts as having no base, even though the table would have listed
// Novosibirsk. The user gets the missing-base message instead of an open-ended wait.
TEST(PendingShowTest, AWaitThatRunsOutGoesOnAsIfNoBaseWereInstalled) {
  PendingFixture f;
  f.shell.installed = {"Новосибирск"};
  f.EnterNovosibirsk();
  // Leaves a status request open next to the show. The two are tracked apart: the timeout ends
  // only the show, and the checking text stays until the table comes.
  f.presenter.FieldExit(Field::LongitudeMSecond);
  f.presenter.ShowIn2Gis();
  ASSERT_TRUE(f.presenter.Waiting());
  f.presenter.BasesWaitOver();
  EXPECT_EQ(f.view.waitsEnded, 1);
  EXPECT_FALSE(f.presenter.Busy());
  EXPECT_EQ(f.view.messages, std::vector<std::string>{BaseMissingText("Новосибирск")});
  EXPECT_TRUE(f.shell.shown.empty());
  EXPECT_EQ(f.view.statusCaption, kCheckingText);
  // A table that comes after all answers the status, and starts no show.
  f.Arrive();
  EXPECT_EQ(f.view.statusCaption, kInstalledText);
  // The show was given up with a message, so the late table must not open the map unasked.
  EXPECT_TRUE(f.shell.shown.empty());
  EXPECT_EQ(f.view.waitsEnded, 1);
}

// The entry is checked and its city looked up before any wait begins. An entry that fails either
// step gets its message at once, although the table is still unread.
TEST(PendingShowTest, NoWaitWhereTheTableIsNotNeeded) {
  struct Case {
    const char* name;
    std::function<void(PendingFixture&)> enter;
    std::string message;
  };
  const Case cases[] = {
      {"outside every city", [](PendingFixture& f) { EnterOutside(f); }, kOutsideCitiesText},
      {"not a number",
       [](PendingFixture& f) {
         f.EnterNovosibirsk();
         // The other fields hold a good position, so this one text alone stops the show.
         f.view.Type(Field::LongitudeSecond, "1a");
       },
       kEnterNumberText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PendingFixture f;
    c.enter(f);
    f.presenter.ShowIn2Gis();
    EXPECT_EQ(f.view.messages, std::vector<std::string>{c.message});
    EXPECT_FALSE(f.view.waitTimeout.has_value());
    EXPECT_FALSE(f.presenter.Waiting());
  }
}

}  // namespace
}  // namespace tarni::viewer::testing
