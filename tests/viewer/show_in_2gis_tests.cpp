// "Show in 2GIS" and the map shell client through the real window: the
// handoff file, the messages, the exact calls into the stand-in shell, and
// that no shell object is left alive after any operation, faults included.
#include "viewer_fixture.h"

#include <ostream>
#include <string>

namespace tarni::test {
namespace {

// Tarni.bin for 82° 55′ 10.00″ and 55° 01′ 30.50″: the two magnitudes,
// longitude first, IEEE 754 double little-endian (82.91944444444445,
// 55.02513888888889).
const std::string kNovosibirskBin("\x2e\xd8\x82\x2d\xd8\xba\x54\x40"
                                  "\x5a\xd1\x48\xc0\x37\x83\x4b\x40",
                                  16);
// Tarni.bin for longitude 37° 30′ 00.00″ and latitude 55° 45′ 00.00″.
const std::string kOutsideBin("\x00\x00\x00\x00\x00\xc0\x42\x40"
                              "\x00\x00\x00\x00\x00\xe0\x4b\x40",
                              16);

bool HasErrorLine(const std::vector<shell::LogLine>& log) {
  for (const auto& line : log)
    if (line.text.rfind(L"ERROR", 0) == 0) return true;
  return false;
}

using TwoGisTest = ViewerTest;

TEST_F(TwoGisTest, NovosibirskIsShownEndToEnd) {
  UseShell({.bases = {kOmsk, kNovosibirsk}});
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(EnterPosition(kNovosibirskPoint, kNovosibirsk));
  ASSERT_TRUE(WaitStatus(kInstalled, kBlue));
  // An older, longer file (as the installer leaves one) is replaced whole.
  ASSERT_NO_FATAL_FAILURE(Prefill(appDir_ + L"Tarni.bin", std::string(40, '\x5a')));
  const size_t before = ShellCalls().size();
  ASSERT_TRUE(ui::Click(Item(bbFind)));
  ASSERT_TRUE(WaitShellIdle(L"map.3 -1", before)) << "the map was not brought to the point";
  ExpectNoMessage();
  EXPECT_EQ(After(ShellCalls(), before), NovosibirskShowCalls());
  EXPECT_EQ(ShellLive(), 0);
  EXPECT_FALSE(HasErrorLine(ShellLog()));
  EXPECT_EQ(TextOf(eCityName), kNovosibirsk);
  EXPECT_EQ(ReadFileBytes(appDir_ + L"Tarni.bin"), kNovosibirskBin);
}

// The hemisphere letters play no part: the same file, the same city, the same
// calls, although the status shows no city for the signed position. The
// program and its temporary folder sit in Cyrillic-named folders.
TEST_F(TwoGisTest, SouthAndWestChangeNothingAndCyrillicFoldersWork) {
  UseFolders(L"Тарни Острел", L"временные файлы");
  UseShell({.bases = {kNovosibirsk}});
  ASSERT_NO_FATAL_FAILURE(Start());
  Position south = kNovosibirskPoint;
  south.south = true;
  south.west = true;
  ASSERT_NO_FATAL_FAILURE(EnterPosition(south, kNoCity));
  const size_t before = ShellCalls().size();
  ASSERT_TRUE(ui::Click(Item(bbFind)));
  ASSERT_TRUE(WaitShellIdle(L"map.3 -1", before));
  ExpectNoMessage();
  EXPECT_EQ(After(ShellCalls(), before), NovosibirskShowCalls());
  EXPECT_EQ(TextOf(eCityName), kNovosibirsk);
  EXPECT_EQ(ReadFileBytes(appDir_ + L"Tarni.bin"), kNovosibirskBin);
}

TEST_F(TwoGisTest, ACityWithoutItsBaseGivesTheJoinedMessageAndLeavesTheCityField) {
  UseShell({.bases = {kOmsk, L"новосибирск", L"Новосибирск "}});
  ASSERT_NO_FATAL_FAILURE(Start());
  // South: the status shows no city, while the button names Novosibirsk.
  ASSERT_NO_FATAL_FAILURE(EnterPosition(SouthNovosibirsk(), kNoCity));
  const size_t before = ShellCalls().size();
  ASSERT_TRUE(ui::Click(Item(bbFind)));
  const auto box = TakeMessage();
  EXPECT_EQ(box.text, L"Эти координаты попадают в Новосибирск, но база не установлена");
  EXPECT_EQ(TextOf(eCityName), kNoCity);
  EXPECT_EQ(ReadFileBytes(appDir_ + L"Tarni.bin"), kNovosibirskBin);
  ExpectNoMessage(200);
  EXPECT_EQ(ShellCalls().size(), before) << "the shell was called for a city without a base";
  EXPECT_EQ(ShellLive(), 0);
}

TEST_F(TwoGisTest, APointOutsideEveryCityStillWritesTheHandoffFile) {
  UseShell({.bases = {kNovosibirsk}});
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(EnterPosition(kOutsidePoint, kNoCity));
  const size_t before = ShellCalls().size();
  ASSERT_TRUE(ui::Click(Item(bbFind)));
  const auto box = TakeMessage();
  EXPECT_EQ(box.text, L"Эти координаты не попадают ни в один из городов базы");
  EXPECT_EQ(ReadFileBytes(appDir_ + L"Tarni.bin"), kOutsideBin);
  EXPECT_EQ(ShellCalls().size(), before);
  ExpectNoMessage(200);
}

TEST_F(TwoGisTest, ALockedHandoffFileIsReportedAndTheMapIsStillShown) {
  UseShell({.bases = {kNovosibirsk}});
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(EnterPosition(kNovosibirskPoint, kNovosibirsk));
  const std::wstring bin = appDir_ + L"Tarni.bin";
  auto lock = LockFile(bin);
  ASSERT_TRUE(lock);
  const size_t before = ShellCalls().size();
  ASSERT_TRUE(ui::Click(Item(bbFind)));
  const auto box = TakeMessage();
  EXPECT_EQ(box.text, L"Файл Tarni.bin используется");
  EXPECT_TRUE(WaitShellIdle(L"map.3 -1", before)) << "the map was not shown after the file message";
  EXPECT_EQ(After(ShellCalls(), before), NovosibirskShowCalls());
  lock.reset();
  EXPECT_EQ(ReadFileBytes(bin), std::string()) << "the locked file was changed";
  ExpectNoMessage(200);
}

// Faults of the shell while showing the point: the operation ends without a
// message, nothing is moved, and every object obtained is released.
struct ShowFault {
  const wchar_t* withheld;
  const wchar_t* lastCall;  // the call that came back empty
};

void PrintTo(const ShowFault& fault, std::ostream* out) { *out << "withheld " << Narrow(fault.withheld); }

class ShowFaultTest : public ViewerTest, public ::testing::WithParamInterface<ShowFault> {};

TEST_P(ShowFaultTest, EndsSilentlyAndReleasesEverything) {
  const auto& fault = GetParam();
  UseShell({.bases = {kNovosibirsk}, .withhold = {fault.withheld}});
  ASSERT_NO_FATAL_FAILURE(Start());
  // South: the status names no city, so eCityName shows that the operation
  // named the city before the shell let it down.
  ASSERT_NO_FATAL_FAILURE(EnterPosition(SouthNovosibirsk(), kNoCity));
  const size_t before = ShellCalls().size();
  ASSERT_TRUE(ui::Click(Item(bbFind)));
  ASSERT_TRUE(WaitShellIdle(fault.lastCall, before)) << "never reached " << Narrow(fault.lastCall);
  ExpectNoMessage();
  const auto calls = After(ShellCalls(), before);
  for (const auto& call : calls) EXPECT_EQ(call.rfind(L"map.4", 0), std::wstring::npos) << Narrow(call);
  EXPECT_EQ(ShellLive(), 0);
  EXPECT_FALSE(HasErrorLine(ShellLog()));
  EXPECT_EQ(TextOf(eCityName), kNovosibirsk);
  EXPECT_EQ(ReadFileBytes(appDir_ + L"Tarni.bin"), kNovosibirskBin);
  EXPECT_TRUE(viewer_.Running());
}

INSTANTIATE_TEST_SUITE_P(
    EachObject, ShowFaultTest,
    ::testing::Values(ShowFault{L"lookup", L"list.2 \"Новосибирск\" ->none"},
                      ShowFault{L"view", L"app.4 base=\"Новосибирск\" -1 0 ->none"},
                      ShowFault{L"factory", L"view.4 ->none"},
                      ShowFault{L"container", L"view.7 ->none"},
                      ShowFault{L"map", L"container.2 ->none"},
                      ShowFault{L"geopoint", L"factory.4 82.91944444444445 55.02513888888889 ->none"},
                      ShowFault{L"source", L"map.12 ->none"},
                      ShowFault{L"mappoint",
                                L"converter.2 point=geo(82.91944444444445,55.02513888888889) ->none"}));

TEST_F(TwoGisTest, AMapWithoutTheConverterGivesTheStandardErrorBoxAndTheProgramGoesOn) {
  UseShell({.bases = {kNovosibirsk}, .withhold = {L"converter"}});
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(EnterPosition(kNovosibirskPoint, kNovosibirsk));
  const size_t before = ShellCalls().size();
  ASSERT_TRUE(ui::Click(Item(bbFind)));
  const auto box = TakeMessage();
  EXPECT_EQ(box.text, L"Interface not supported");
  EXPECT_EQ(box.icon, ui::Icon::kError);
  EXPECT_TRUE(WaitShellIdle(L"source.QI converter ->none", before));
  EXPECT_EQ(ShellLive(), 0);
  EXPECT_FALSE(HasErrorLine(ShellLog()));
  // The program goes on: the next press works up to the same point again.
  const size_t second = ShellCalls().size();
  ASSERT_TRUE(ui::Click(Item(bbFind)));
  EXPECT_EQ(TakeMessage().text, L"Interface not supported");
  EXPECT_TRUE(WaitShellIdle(L"source.QI converter ->none", second));
  EXPECT_TRUE(viewer_.Running());
}

// Faults while reading the installed bases at start: what the status then
// shows for Novosibirsk (and Kazan), and that nothing is left alive.
struct EnumerationFault {
  const char* name;
  std::vector<std::wstring> bases;
  std::vector<std::wstring> withhold;
  unsigned withholdAt;
  std::optional<unsigned> falseAt;
  bool novosibirsk;  // installed?
  bool kazan;
};

std::vector<std::wstring> ManyBasesThen(std::vector<std::wstring> tail, size_t fillers) {
  std::vector<std::wstring> bases;
  for (size_t i = 0; i < fillers; ++i) bases.push_back(L"База " + std::to_wstring(i + 1));
  bases.insert(bases.end(), tail.begin(), tail.end());
  return bases;
}

void PrintTo(const EnumerationFault& fault, std::ostream* out) { *out << fault.name; }

class EnumerationFaultTest : public ViewerTest, public ::testing::WithParamInterface<EnumerationFault> {};

TEST_P(EnumerationFaultTest, StatusFollowsWhatWasReadAndNothingLeaks) {
  const auto& fault = GetParam();
  shell::Settings settings{.bases = fault.bases, .withhold = fault.withhold, .withholdAt = fault.withholdAt,
                           .falseAt = fault.falseAt};
  UseShell(settings);
  ASSERT_NO_FATAL_FAILURE(Start());
  EXPECT_EQ(ShellLive(), 0);
  EXPECT_FALSE(HasErrorLine(ShellLog()));
  ASSERT_NO_FATAL_FAILURE(EnterPosition(kNovosibirskPoint, kNovosibirsk));
  EXPECT_TRUE(WaitStatus(fault.novosibirsk ? kInstalled : kNotInstalled, fault.novosibirsk ? kBlue : kRed));
  ASSERT_NO_FATAL_FAILURE(EnterPosition(kKazanPoint, kKazan));
  EXPECT_TRUE(WaitStatus(fault.kazan ? kInstalled : kNotInstalled, fault.kazan ? kBlue : kRed));
  ExpectNoMessage(200);
  EXPECT_TRUE(viewer_.Running());
}

INSTANTIATE_TEST_SUITE_P(
    EachStep, EnumerationFaultTest,
    ::testing::Values(
        EnumerationFault{"NoBases", {}, {}, 0, std::nullopt, false, false},
        EnumerationFault{"NoApplication", {kNovosibirsk}, {L"application"}, 0, std::nullopt, false, false},
        EnumerationFault{"NoBaseList", {kNovosibirsk}, {L"baselist"}, 0, std::nullopt, false, false},
        EnumerationFault{"NoEnumerator", {kNovosibirsk}, {L"enumerator"}, 0, std::nullopt, false, false},
        EnumerationFault{"NoFirstEntry", {kNovosibirsk, kKazan}, {L"entry"}, 0, std::nullopt, false, false},
        EnumerationFault{"NoSecondEntry", {kNovosibirsk, kKazan}, {L"entry"}, 1, std::nullopt, true, false},
        EnumerationFault{"EndStatusWithTheFirstEntry", {kNovosibirsk, kKazan}, {}, 0, 0u, true, true},
        EnumerationFault{"EndStatusWithTheSecondEntry", {kNovosibirsk, kKazan}, {}, 0, 1u, true, false},
        EnumerationFault{"Duplicates", {kNovosibirsk, kNovosibirsk, kKazan}, {}, 0, std::nullopt, true, true},
        EnumerationFault{"CaseAndTrailingBlank", {L"новосибирск", L"Новосибирск ", L"Казань"}, {}, 0,
                         std::nullopt, false, true},
        EnumerationFault{"The101stBaseIsKeptThe102ndIsNot", ManyBasesThen({kNovosibirsk, kKazan}, 100), {}, 0,
                         std::nullopt, true, false},
        EnumerationFault{"FarMoreThan101Bases", ManyBasesThen({kKazan}, 300), {}, 0, std::nullopt, false,
                         false}),
    [](const ::testing::TestParamInfo<EnumerationFault>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarni::test
