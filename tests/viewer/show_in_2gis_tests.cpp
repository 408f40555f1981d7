// "Show in 2GIS" and the map shell client through the real window: the
// handoff file, the messages, the exact calls into the stand-in shell, and
// that no shell object is left alive after any operation, faults included.
#include "viewer_fixture.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <thread>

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

// ---- The handoff file rewritten in place ----
//
// The installed Tarni.bin may be given to standard users for reading and
// writing its data only, and the map plug-in may read it at any moment. Wine
// keeps no file permissions, so the rights the viewer asks for are read from
// Wine's own trace of the kernel call (WINEDEBUG=+pid,trace+file in the
// viewer's environment; the CTest entry viewer_handoff sends the test's
// standard error, which the viewer inherits, into the file named by
// TARNI_VIEWER_TRACE).

// One opening of a file as Wine's NtCreateFile traced it.
struct TracedOpen {
  unsigned long access;
  int disposition;  // FILE_OPEN 1, FILE_CREATE 2, FILE_OVERWRITE_IF 5, ...
};

// The openings by process `pid` of files whose name ends with `name`, in the
// trace's text from byte `from`.
std::vector<TracedOpen> TracedOpens(const std::string& trace, size_t from, DWORD pid, const std::string& name) {
  char prefix[16];
  snprintf(prefix, sizeof prefix, "%04lx:", static_cast<unsigned long>(pid));
  std::vector<TracedOpen> opens;
  size_t start = from;
  while (start < trace.size()) {
    size_t end = trace.find('\n', start);
    if (end == std::string::npos) end = trace.size();
    const std::string line = trace.substr(start, end - start);
    start = end + 1;
    if (line.rfind(prefix, 0) != 0 || line.find(":trace:file:NtCreateFile ") == std::string::npos) continue;
    if (line.find("\\\\" + name + "\" ") == std::string::npos) continue;
    const size_t access = line.find(" access="), disposition = line.find(" disp=");
    if (access == std::string::npos || disposition == std::string::npos) continue;
    opens.push_back({std::stoul(line.substr(access + 8, 8), nullptr, 16), std::stoi(line.substr(disposition + 6))});
  }
  return opens;
}

// What kernelbase adds to every CreateFileW request, as on Windows.
constexpr unsigned long kAddedByCreateFile = SYNCHRONIZE | FILE_READ_ATTRIBUTES;
constexpr int kFileOpen = 1, kFileCreate = 2;

// The volume and file index: the same while the file is the same file.
std::optional<std::pair<DWORD, ULONGLONG>> FileIdentity(const std::wstring& path) {
  tarni::win::UniqueHandle file(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                            OPEN_EXISTING, 0, nullptr));
  BY_HANDLE_FILE_INFORMATION info;
  if (!file || !GetFileInformationByHandle(file.get(), &info)) return std::nullopt;
  return std::make_pair(info.dwVolumeSerialNumber,
                        (static_cast<ULONGLONG>(info.nFileIndexHigh) << 32) | info.nFileIndexLow);
}

// Polls a file's length from another thread of the test's process until
// stopped: how often it was seen, and how often it was missing or empty.
class LengthPoller {
 public:
  explicit LengthPoller(std::wstring path) : path_(std::move(path)), thread_([this] { Run(); }) {}
  ~LengthPoller() { Stop(); }
  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  long polls() const { return polls_; }
  long empty() const { return empty_; }
  long missing() const { return missing_; }

 private:
  void Run() {
    while (!stop_) {
      WIN32_FILE_ATTRIBUTE_DATA data;
      if (!GetFileAttributesExW(path_.c_str(), GetFileExInfoStandard, &data))
        ++missing_;
      else if (data.nFileSizeLow == 0 && data.nFileSizeHigh == 0)
        ++empty_;
      ++polls_;
    }
  }
  std::wstring path_;
  std::atomic<bool> stop_{false};
  std::atomic<long> polls_{0}, empty_{0}, missing_{0};
  std::thread thread_;
};

class HandoffFileTest : public ViewerTest {
 protected:
  void SetUp() override {
    ViewerTest::SetUp();
    const char* trace = getenv("TARNI_VIEWER_TRACE");
    if (!trace || !*trace) GTEST_SKIP() << "run through the CTest entry viewer_handoff, which keeps Wine's trace";
    tracePath_ = ui::WindowsPath(trace);
    AddEnvironment(L"WINEDEBUG", L"+pid,trace+file");
  }
  // The viewer's openings of Tarni.bin traced since `from` (a trace length).
  std::vector<TracedOpen> HandoffOpens(size_t from) {
    return TracedOpens(ReadFileBytes(tracePath_).value_or(""), from, viewer_.id(), "Tarni.bin");
  }
  size_t TraceLength() { return ReadFileBytes(tracePath_).value_or("").size(); }
  // One press of "  ДубльГис  " for Novosibirsk, up to the shell's last call.
  void ShowNovosibirsk() {
    const size_t before = ShellCalls().size();
    ASSERT_TRUE(ui::Click(Item(bbFind)));
    ASSERT_TRUE(WaitShellIdle(L"map.3 -1", before)) << "the map was not brought to the point";
  }

  std::wstring tracePath_;
};

TEST_F(HandoffFileTest, TheInstalledFileIsRewrittenInPlaceAskingOnlyToWriteItsData) {
  UseShell({.bases = {kNovosibirsk}});
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(EnterPosition(kNovosibirskPoint, kNovosibirsk));
  const std::wstring bin = appDir_ + L"Tarni.bin";
  // As the installer leaves it: another position, and longer than the new one.
  ASSERT_NO_FATAL_FAILURE(Prefill(bin, kOutsideBin + std::string(24, '\x5a')));
  const auto identity = FileIdentity(bin);
  ASSERT_TRUE(identity);
  const size_t from = TraceLength();
  constexpr int kPresses = 20;
  LengthPoller poller(bin);
  for (int i = 0; i < kPresses; ++i) ASSERT_NO_FATAL_FAILURE(ShowNovosibirsk());
  poller.Stop();
  ExpectNoMessage(200);

  EXPECT_EQ(ReadFileBytes(bin), kNovosibirskBin);
  EXPECT_EQ(FileIdentity(bin), identity) << "the file was replaced by another one";
  EXPECT_GT(poller.polls(), kPresses);
  EXPECT_EQ(poller.empty(), 0) << "a reader found the file empty";
  EXPECT_EQ(poller.missing(), 0) << "a reader found no file";
  const auto opens = HandoffOpens(from);
  ASSERT_EQ(opens.size(), static_cast<size_t>(kPresses)) << "openings of Tarni.bin in Wine's trace";
  for (const TracedOpen& open : opens) {
    ASSERT_EQ(open.access & ~kAddedByCreateFile, static_cast<unsigned long>(FILE_WRITE_DATA))
        << std::hex << "access " << open.access;
    ASSERT_EQ(open.disposition, kFileOpen) << "the existing file was not opened as it is";
  }
}

TEST_F(HandoffFileTest, AMissingFileIsCreatedWithTheSameRights) {
  UseShell({.bases = {kNovosibirsk}});
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(EnterPosition(kNovosibirskPoint, kNovosibirsk));
  const std::wstring bin = appDir_ + L"Tarni.bin";
  ASSERT_FALSE(ReadFileBytes(bin));
  const size_t from = TraceLength();
  ASSERT_NO_FATAL_FAILURE(ShowNovosibirsk());
  ExpectNoMessage(200);
  EXPECT_EQ(ReadFileBytes(bin), kNovosibirskBin);
  const auto opens = HandoffOpens(from);
  ASSERT_EQ(opens.size(), 2u) << "openings of Tarni.bin in Wine's trace";
  EXPECT_EQ(opens[0].disposition, kFileOpen);
  EXPECT_EQ(opens[1].disposition, kFileCreate) << "created otherwise than only when missing";
  for (const TracedOpen& open : opens)
    EXPECT_EQ(open.access & ~kAddedByCreateFile, static_cast<unsigned long>(FILE_WRITE_DATA))
        << std::hex << "access " << open.access;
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
