// The setup program's command line: spellings, cities by both names, `all`,
// and what cannot be followed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tarni/deployment/session.h"
#include "tarni/installer/command_line.h"

using namespace tarni::installer;

namespace {

// Checks how the setup's arguments become a SetupOptions or a refusal text, how a city's name is
// resolved to its index in InstallerCities(), and that the help text keeps step with both. The
// parsing tests are tables: each row's arguments go through ParseSetupCommandLine, and either the
// whole options struct or the error and the silent flag are compared. Chosen cities are compared
// as indexes, so these constants and the literal indexes further down hold only while the city
// list keeps its order.
constexpr std::size_t kNNovgorod = 10, kNovosibirsk = 12, kOmsk = 14;

SetupOptions Silent() {
  SetupOptions options;
  options.silent = true;
  return options;
}

TEST(SetupCommandLine, SwitchesInTheirUsualSpellings) {
  // Applies a row's changes to its own copy of the silent options, so an expected value fits
  // inside the table and no row sees another's changes.
  const auto with = [](auto change) {
    SetupOptions options = Silent();
    change(options);
    return options;
  };
  const struct {
    std::vector<std::string> arguments;
    SetupOptions expected;
  } rows[] = {
      {{}, {}},
      {{"/S"}, Silent()},
      {{"/s"}, Silent()},
      {{"-quiet"}, Silent()},
      {{"/SILENT"}, Silent()},
      {{"/VerySilent"}, Silent()},
      {{"/qn"}, Silent()},
      {{"/?"}, {.help = true}},
      {{"-Help"}, {.help = true}},
      {{"/S", "/noshell", "/NoDeploy", "/cities=Omsk"}, with([](SetupOptions& o) {
         // Both steps may be switched off here because /cities leaves something to install; the
         // same pair without /cities is refused in the next test.
         o.noShell = o.noDeploy = true;
         o.cities = CityChoice{false, {kOmsk}};
       })},
      // Cities by package name or caption, in any case, in list order, once.
      {{"/S", "/cities=Omsk,Новосибирск"}, with([](SetupOptions& o) {
         // Typed as 14 then 12 but expected as 12, 14: the choice follows the city list, not the
         // command line.
         o.cities = CityChoice{false, {kNovosibirsk, kOmsk}};
       })},
      {{"-s", "-CITIES: n_novgorod , ОМСК,omsk"}, with([](SetupOptions& o) {
         // Blanks around the names are dropped, and ОМСК and omsk are both index 14, so three
         // names give two entries.
         o.cities = CityChoice{false, {kNNovgorod, kOmsk}};
       })},
      {{"/S", "/cities=Нижний Новгород"}, with([](SetupOptions& o) {
         o.cities = CityChoice{false, {kNNovgorod}};
       })},
      {{"/S", "/cities=ALL"}, with([](SetupOptions& o) {
         o.cities = CityChoice{true, {}};
       })},
      {{"/S", "/cities=Omsk,all"}, with([](SetupOptions& o) {
         // `all` outweighs a city named beside it: index 14 is dropped, not kept next to the flag.
         o.cities = CityChoice{true, {}};
       })},
      // The log's path keeps its own colon; the windowed setup takes /log,
      // /norestart and /force as well.
      {{"/log:C:\\Logs\\TarniGPS setup.log", "/norestart", "/Force"},
       {.noRestart = true, .force = true, .logFile = "C:\\Logs\\TarniGPS setup.log"}},
      {{"/S", "/log=relative.log"}, with([](SetupOptions& o) { o.logFile = "relative.log"; })},
  };
  for (const auto& row : rows) {
    std::string line;
    // Joined only for the failure trace; the parser gets the vector, so an argument with blanks
    // stays whole.
    for (const std::string& argument : row.arguments) line += argument + " ";
    SCOPED_TRACE(line);
    const ParsedCommandLine parsed = ParseSetupCommandLine(row.arguments);
    EXPECT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.options, row.expected);
  }
}

TEST(SetupCommandLine, WhatCannotBeFollowedIsRefusedWithItsReason) {
  const struct {
    std::vector<std::string> arguments;
    std::string error;
    // Checked for refused lines too. In the row with /bogus before /quiet the flag must still be
    // set, so a parser that returned at the first bad switch would fail.
    bool silent = true;
  } rows[] = {
      {{"/S", "/x"}, "Неизвестный ключ \"/x\"."},
      {{"/bogus", "/quiet"}, "Неизвестный ключ \"/bogus\"."},  // silent all the same
      {{"Omsk"}, "Непонятный аргумент \"Omsk\": ключи начинаются с / или -.", false},
      {{"/"}, "Непонятный аргумент \"/\": ключи начинаются с / или -.", false},
      {{"/S", "/cities=Москва"}, "Неизвестный город \"Москва\" в ключе /cities."},
      {{"/S", "/cities=Oms"}, "Неизвестный город \"Oms\" в ключе /cities."},
      {{"/S", "/cities=Omsk,,Kazan"}, "В ключе /cities пропущено имя города."},
      {{"/S", "/cities=Omsk,"}, "В ключе /cities пропущено имя города."},
      {{"/S", "/cities="}, "Ключу /cities нужно значение: /cities=Omsk,Новосибирск."},
      {{"/S", "/LOG"}, "Ключу /log нужно значение: /log=ФАЙЛ."},
      {{"/S=1"}, "Ключ \"/S=1\" не принимает значения."},
      {{"/S", "/log=a.log", "/log=b.log"}, "Ключ /log задан дважды."},
      {{"/S", "/cities=Omsk", "/cities=Kazan"}, "Ключ /cities задан дважды."},
      // Steps are chosen for a run without a window only.
      {{"/cities=Omsk"}, "Ключи /cities, /noshell и /nodeploy действуют только вместе с /S.", false},
      {{"/noshell"}, "Ключи /cities, /noshell и /nodeploy действуют только вместе с /S.", false},
      {{"/S", "/noshell", "/nodeploy"}, "Нечего устанавливать: заданы /noshell и /nodeploy, но не /cities."},
  };
  for (const auto& row : rows) {
    // back() needs at least one argument, so a row with an empty list cannot be added here.
    SCOPED_TRACE(row.arguments.back());
    const ParsedCommandLine parsed = ParseSetupCommandLine(row.arguments);
    EXPECT_EQ(parsed.error, row.error);
    EXPECT_EQ(parsed.options.silent, row.silent);
  }
}

TEST(SetupCommandLine, EveryCityGoesByItsPackageNameAndItsCaptionInAnyCase) {
  const auto& cities = InstallerCities();
  for (std::size_t i = 0; i < cities.size(); ++i) {
    const std::string name = CityPackageName(cities[i]);
    SCOPED_TRACE(name);
    // Ties the name to the package pattern: Omsk must give 2GISData_Omsk*.msi.
    EXPECT_EQ(std::string("2GISData_") + name + "*.msi", cities[i].pattern);
    std::string upper = name;
    // toupper is undefined for negative values, hence the cast. It works byte by byte, so Cyrillic
    // case is covered by the literals below instead.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(FindCity(name), i);
    EXPECT_EQ(FindCity(upper), i);
    EXPECT_EQ(FindCity(cities[i].caption), i);
  }
  EXPECT_EQ(FindCity("ЧЕЛЯБИНСК"), 21u);
  EXPECT_EQ(FindCity("тюмень"), 19u);
  EXPECT_EQ(FindCity("Biysk"), 2u);  // the package's spelling, not the box's
  EXPECT_EQ(FindCity("Biisk"), std::nullopt);
  EXPECT_EQ(FindCity(""), std::nullopt);
}

TEST(SetupCommandLine, HelpNamesEverySwitchEveryCityAndEveryExitCode) {
  const std::string help = SetupHelpText();
  for (const char* needed :
       {"/S", "/quiet", "/silent", "/verysilent", "/cities=", "all", "/noshell", "/nodeploy", "/log=", "/norestart",
        "/force", "/?", "TarniGPS-setup.log", "3010", "1602", "1603", "1618", "87"})
    EXPECT_NE(help.find(needed), std::string::npos) << needed;
  for (const InstallerCity& city : InstallerCities()) {
    // Each city must appear as its package name with the caption in brackets, the two spellings
    // FindCity accepts.
    EXPECT_NE(help.find(CityPackageName(city) + " (" + city.caption + ")"), std::string::npos) << city.caption;
  }
}

TEST(SetupSwitch, ReadsNameAndValue) {
  using tarni::deployment::ReadSwitch;
  using tarni::deployment::Switch;
  // The value starts after the first = or :, so a later one belongs to the value. The name comes
  // back in lower case.
  EXPECT_EQ(ReadSwitch("/Log=C:\\a=b.log"), (Switch{"log", "C:\\a=b.log"}));
  EXPECT_EQ(ReadSwitch("-LOG:C:\\a.log"), (Switch{"log", "C:\\a.log"}));
  // An empty value is not the same as none: a bare /S gives nullopt instead.
  EXPECT_EQ(ReadSwitch("/cities="), (Switch{"cities", ""}));
  EXPECT_EQ(ReadSwitch("/S"), (Switch{"s", std::nullopt}));
  EXPECT_EQ(ReadSwitch("/=x"), std::nullopt);
  EXPECT_EQ(ReadSwitch("S"), std::nullopt);
  EXPECT_EQ(ReadSwitch(""), std::nullopt);
}

}  // namespace
