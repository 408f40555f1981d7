// Checks the stand-in map shell on its own, through COM as a client sees it:
// registration, the objects at their method positions, the settings that
// withhold objects or end the enumeration, the log and the live count.
#include <windows.h>
#include <wrl/client.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GrymCore_TLB.h"
#include "build_path.h"
#include "mapshell_control.h"
#include "tarni/win/handles.h"

using Microsoft::WRL::ComPtr;
namespace ms = tarni::mapshell;

namespace {

const wchar_t kNovosibirsk[] = L"\u041D\u043E\u0432\u043E\u0441\u0438\u0431\u0438\u0440\u0441\u043A";

// Each test starts with a fresh registration and no log, calls Configure before it connects, and
// then judges the shell by what ReadLog finds in log_.
class MapShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // The process id keeps test programs that run at the same time from sharing a log.
    log_ = std::wstring(temp) + L"mapshell_tests_" + std::to_wstring(GetCurrentProcessId()) + L".log";
    DeleteFileW(log_.c_str());
    // A fatal failure here skips the test's body, but TearDown still runs and removes what was
    // registered.
    ASSERT_TRUE(ms::Register(tarni::uidriver::WindowsPath(TARNI_MAPSHELL_DLL), tarni::uidriver::WindowsPath(TARNI_SHELL_SERVER)));
  }
  void TearDown() override {
    ms::Unregister();
    ms::ClearSettings();
    DeleteFileW(log_.c_str());
  }
  void Configure(ms::Settings settings) {
    // Replaces any path the test gave, so the shell writes to the file that Calls and Live read.
    settings.logPath = log_;
    ASSERT_TRUE(ms::WriteSettings(settings));
  }
  // Failure shows as an empty pointer; the status is not kept. Both kinds of server are allowed,
  // so the same call works with the registration from SetUp and with the local server alone.
  ComPtr<grym::IShellApplication> Connect() {
    ComPtr<grym::IShellApplication> app;
    CoCreateInstance(grym::CLSID_ShellApplication, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER,
                     grym::IID_IShellApplication, reinterpret_cast<void**>(app.GetAddressOf()));
    return app;
  }
  // Walks the enumeration as the viewer does; returns the names and statuses.
  std::vector<std::wstring> Enumerate() {
    std::vector<std::wstring> names;
    auto app = Connect();
    if (!app) return names;
    ComPtr<grym::IBaseList> list;
    app->GetBaseList(&list);
    if (!list) return names;
    ComPtr<grym::IBaseEnumerator> enumerator;
    list->GetEnumerator(&enumerator);
    if (!enumerator) return names;
    ComPtr<grym::IBaseEntry> entry;
    // The status of this first fetch is not looked at, only whether an entry came; the later
    // fetches are judged by both.
    enumerator->Next(&entry);
    while (entry) {
      tarni::win::UniqueBstr name;
      entry->GetName(name.put());
      names.emplace_back(name.view());
      entry.Reset();
      // An entry that arrives together with S_FALSE is dropped without its name being read. A
      // fetch that returns S_OK but no entry ends the loop through its condition instead.
      if (enumerator->Next(&entry) == S_FALSE) break;
    }
    return names;
  }
  std::vector<std::wstring> Calls() { return ms::Calls(ms::ReadLog(log_)); }
  long Live() { return ms::LastLive(ms::ReadLog(log_)); }

  // As a fixture member it is built before SetUp and destroyed after TearDown, so it outlives the
  // COM pointers that are local to the test bodies.
  tarni::win::ComApartment apartment_;
  std::wstring log_;
};

TEST_F(MapShellTest, RegistrationIsSeenThroughClassesRootWithQuotedServer) {
  tarni::win::UniqueKey key;
  // The class id is spelled out instead of taken from kClassKey, so a wrong constant there would
  // be noticed.
  ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT,
                          L"CLSID\\{1FE40EA0-BCD0-4235-B5F1-72123E3BA724}\\LocalServer32", 0,
                          KEY_READ, key.put()),
            ERROR_SUCCESS);
  wchar_t value[MAX_PATH * 2] = {};
  // One character is held back from the size, so the zeroed buffer stays terminated even if the
  // stored text has no null.
  DWORD size = sizeof(value) - sizeof(wchar_t);
  ASSERT_EQ(RegQueryValueExW(key.get(), nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(std::wstring(value), L"\"" + tarni::uidriver::WindowsPath(TARNI_SHELL_SERVER) + L"\"");
}

TEST_F(MapShellTest, EnumeratesBasesInOrderAndLogsEveryCall) {
  // The trailing space and the two spellings of Omsk show that names come back untrimmed, with
  // their case kept and unmerged.
  Configure({.bases = {kNovosibirsk, L"Omsk ", L"omsk"}});
  EXPECT_EQ(Enumerate(), (std::vector<std::wstring>{kNovosibirsk, L"Omsk ", L"omsk"}));
  const auto calls = Calls();
  // Three bases take four fetches: each of the first three is followed by its name call, and the
  // fourth brings no entry and S_FALSE, which ends the walk.
  const std::vector<std::wstring> expected = {
      L"create ->app", L"app.3 ->list", L"list.1 ->enumerator",
      std::wstring(L"enumerator.1 ->\"") + kNovosibirsk + L"\" S_OK",
      std::wstring(L"entry.1 ->\"") + kNovosibirsk + L"\"",
      L"enumerator.1 ->\"Omsk \" S_OK", L"entry.1 ->\"Omsk \"",
      L"enumerator.1 ->\"omsk\" S_OK", L"entry.1 ->\"omsk\"",
      L"enumerator.1 ->none S_FALSE"};
  EXPECT_EQ(calls, expected);
  // Enumerate's pointers are released when it returns, so anything above 0 would be a reference
  // that was not given back.
  EXPECT_EQ(Live(), 0);
}

TEST_F(MapShellTest, EndStatusWithAnEntryAndWithheldEntries) {
  // The position counts from 0: fetch 0 gives A with S_OK and fetch 1 gives B with S_FALSE. The
  // walk stops there, so B is in the log but not among the names.
  Configure({.bases = {L"A", L"B", L"C"}, .falseAt = 1u});
  EXPECT_EQ(Enumerate(), (std::vector<std::wstring>{L"A"}));
  ASSERT_FALSE(Calls().empty());
  EXPECT_EQ(Calls().back(), L"enumerator.1 ->\"B\" S_FALSE");
  EXPECT_EQ(Live(), 0);

  // Each part starts with a new log, so its last line and live count belong to that part alone.
  DeleteFileW(log_.c_str());
  // Fetches 0 and 1 deliver A and B, and fetch 2 delivers nothing although its status is S_OK.
  // Only the null entry tells the walk to stop.
  Configure({.bases = {L"A", L"B", L"C"}, .withhold = {L"entry"}, .withholdAt = 2});
  EXPECT_EQ(Enumerate(), (std::vector<std::wstring>{L"A", L"B"}));
  ASSERT_FALSE(Calls().empty());
  EXPECT_EQ(Calls().back(), L"enumerator.1 ->none S_OK");

  DeleteFileW(log_.c_str());
  Configure({.bases = {L"A"}, .withhold = {L"enumerator"}});
  EXPECT_TRUE(Enumerate().empty());
  ASSERT_FALSE(Calls().empty());
  EXPECT_EQ(Calls().back(), L"list.1 ->none");
  EXPECT_EQ(Live(), 0);
}

TEST_F(MapShellTest, WithheldApplicationFailsAtOnce) {
  Configure({.bases = {L"A"}, .withhold = {L"application"}});
  const ULONGLONG start = GetTickCount64();
  EXPECT_FALSE(Connect());
  // A refused application must be reported promptly, not after a long wait for a server. The
  // single log line below shows that just one creation was recorded.
  EXPECT_LT(GetTickCount64() - start, 3000u);
  EXPECT_EQ(Calls(), std::vector<std::wstring>{L"create ->none"});
}

TEST_F(MapShellTest, ShowsAPointThroughTheConvertedMapPoint) {
  Configure({.bases = {kNovosibirsk}});
  {
    auto app = Connect();
    ASSERT_TRUE(app);
    ComPtr<grym::IBaseList> list;
    app->GetBaseList(&list);
    ComPtr<grym::IBaseEntry> entry;
    tarni::win::UniqueBstr name(kNovosibirsk);
    list->FindBase(name.get(), &entry);
    ASSERT_TRUE(entry);
    ComPtr<grym::IBaseView> view;
    app->OpenBaseView(entry.Get(), -1, 0, &view);
    ASSERT_TRUE(view);
    view->Activate(1);
    ComPtr<grym::IPointFactory> factory;
    view->GetPointFactory(&factory);
    ComPtr<grym::IMapContainer> container;
    view->GetMapContainer(&container);
    ComPtr<grym::IMap> map;
    container->GetMap(&map);
    ComPtr<grym::IMapPoint> geo;
    // The longitude goes first: 82 + 55/60 + 10/3600 = 82.919444 and 55 + 1/60 + 30.5/3600 =
    // 55.025139.
    factory->CreateGeoPoint(82.91944444444445, 55.02513888888889, &geo);
    ComPtr<IUnknown> source;
    map->GetConverterSource(&source);
    ComPtr<grym::ICoordinateConverter> converter;
    // The source is only an IUnknown; the converter is reached by asking it for the interface,
    // which the log records as "source.QI".
    ASSERT_EQ(source->QueryInterface(grym::IID_ICoordinateConverter, reinterpret_cast<void**>(converter.GetAddressOf())), S_OK);
    ComPtr<grym::IMapPoint> mapPoint;
    converter->GeoToMap(geo.Get(), &mapPoint);
    double first = 0, second = 0;
    mapPoint->GetFirst(&first);
    mapPoint->GetSecond(&second);
    // The converted point is passed, not the geographic one. The log tells them apart as
    // "map(...)" and "geo(...)", so passing the wrong one would fail the comparison below.
    map->MoveTo(mapPoint.Get(), 2000, -1, 0);
    map->Refresh(-1);
    // A count above 0 while the pointers are held shows that the counter moves, which gives the 0
    // after the block its meaning.
    EXPECT_GT(Live(), 0);
  }
  const std::wstring city = std::wstring(L"\"") + kNovosibirsk + L"\"";
  // The coordinates read back from the map point are checked only here, through the two "mappoint"
  // lines.
  const std::vector<std::wstring> expected = {
      L"create ->app", L"app.3 ->list", L"list.2 " + city + L" ->entry",
      L"app.4 base=" + city + L" -1 0 ->view", L"view.2 1", L"view.4 ->factory",
      L"view.7 ->container", L"container.2 ->map",
      L"factory.4 82.91944444444445 55.02513888888889 ->geopoint", L"map.12 ->source",
      L"source.QI converter ->converter",
      L"converter.2 point=geo(82.91944444444445,55.02513888888889) ->mappoint",
      L"mappoint.1 ->82.91944444444445", L"mappoint.3 ->55.02513888888889",
      L"map.4 point=map(82.91944444444445,55.02513888888889) 2000 -1 0", L"map.3 -1"};
  EXPECT_EQ(Calls(), expected);
  EXPECT_EQ(Live(), 0);
}

TEST_F(MapShellTest, WithholdsTheConverterInterfaceAndObjectsOfTheView) {
  // Two roles are withheld together: the factory is missing as a null pointer, the converter as a
  // refused interface, while the other objects of the view still work.
  Configure({.bases = {L"A"}, .withhold = {L"converter", L"factory"}});
  {
    auto app = Connect();
    ASSERT_TRUE(app);
    ComPtr<grym::IBaseList> list;
    app->GetBaseList(&list);
    ComPtr<grym::IBaseEntry> entry;
    tarni::win::UniqueBstr name(L"A");
    list->FindBase(name.get(), &entry);
    ComPtr<grym::IBaseView> view;
    app->OpenBaseView(entry.Get(), -1, 0, &view);
    ComPtr<grym::IPointFactory> factory;
    view->GetPointFactory(&factory);
    EXPECT_FALSE(factory);
    ComPtr<grym::IMapContainer> container;
    view->GetMapContainer(&container);
    ComPtr<grym::IMap> map;
    container->GetMap(&map);
    ComPtr<IUnknown> source;
    map->GetConverterSource(&source);
    ComPtr<grym::ICoordinateConverter> converter;
    EXPECT_EQ(source->QueryInterface(grym::IID_ICoordinateConverter, reinterpret_cast<void**>(converter.GetAddressOf())), E_NOINTERFACE);
    // The base is called "A", so this lookup also shows that names are matched with their case.
    tarni::win::UniqueBstr unknown(L"a");
    ComPtr<grym::IBaseEntry> missing;
    list->FindBase(unknown.get(), &missing);
    EXPECT_FALSE(missing);
  }
  const auto calls = Calls();
  ASSERT_GE(calls.size(), 2u);
  // The refused converter and the failed lookup are the last two calls made, so they close the
  // list once the "free " lines are left out.
  EXPECT_EQ(calls[calls.size() - 2], L"source.QI converter ->none");
  EXPECT_EQ(calls.back(), L"list.2 \"a\" ->none");
  EXPECT_EQ(Live(), 0);
}

TEST_F(MapShellTest, LogsAReleasePastZero) {
  Configure({.bases = {L"A"}});
  auto app = Connect();
  ASSERT_TRUE(app);
  grym::IShellApplication* raw = app.Detach();
  raw->Release();
  raw->Release();
  const auto log = ms::ReadLog(log_);
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back().text, L"ERROR over-release app");
}

// The stand-in as the class's only server, in a process of its own: the
// same objects and log across processes, the proxy/stub library carrying
// texts and 64-bit values, and the server ending once everything is released.
TEST_F(MapShellTest, LocalServerServesAcrossProcessesAndEndsWhenReleased) {
#ifndef TARNI_SHELL_PROXY
  GTEST_SKIP() << "the proxy/stub library is not built (widl missing)";
#else
  const std::wstring proxy = tarni::uidriver::WindowsPath(TARNI_SHELL_PROXY);
  // Replaces the registration made in SetUp, so that Enumerate, which also accepts an in-process
  // server, reaches the separate process too.
  ASSERT_TRUE(ms::RegisterLocalServer(tarni::uidriver::WindowsPath(TARNI_SHELL_SERVER), proxy));
  Configure({.bases = {kNovosibirsk, L"Omsk "}});
  {
    ComPtr<grym::IShellApplication> app;
    CoCreateInstance(grym::CLSID_ShellApplication, nullptr, CLSCTX_LOCAL_SERVER, grym::IID_IShellApplication,
                     reinterpret_cast<void**>(app.GetAddressOf()));
    ASSERT_TRUE(app);
    ComPtr<grym::IBaseList> list;
    app->GetBaseList(&list);
    ASSERT_TRUE(list);
    ComPtr<grym::IBaseEntry> entry;
    tarni::win::UniqueBstr name(L"Omsk ");
    list->FindBase(name.get(), &entry);
    ASSERT_TRUE(entry);
    LONGLONG extra = 0;
    entry->GetExtra(&extra);
    EXPECT_EQ(extra, 1001);
  }
  // The pointers of the first connection are gone by now. This is the second connection, and the
  // counts below expect it to have had a server of its own.
  EXPECT_EQ(Enumerate(), (std::vector<std::wstring>{kNovosibirsk, L"Omsk "}));

  // Each connection started a server (COM passes -Embedding) that ended after
  // its client let go, with its count of calls received.
  std::vector<ms::LogLine> log;
  // The servers end in their own time after the release, so the log is read again every 50 ms, for
  // at most about 10 seconds. If that runs out, the last log read goes to the checks below, which
  // then fail.
  for (int i = 0; i < 200; ++i, Sleep(50)) {
    log = ms::ReadLog(log_);
    int ended = 0;
    for (const auto& line : log) ended += line.text.rfind(L"server round trips ", 0) == 0;
    if (ended == 2) break;
  }
  std::vector<long> roundTrips;
  int started = 0;
  for (const auto& line : log) {
    // The longer prefix must be tested first, because these lines also begin with "server ". The
    // number starts at 19, the length of "server round trips ".
    if (line.text.rfind(L"server round trips ", 0) == 0)
      roundTrips.push_back(std::stol(line.text.substr(19)));
    else if (line.text.rfind(L"server ", 0) == 0)
      started += line.text.find(L"Embedding") != std::wstring::npos;
  }
  EXPECT_EQ(started, 2);
  ASSERT_EQ(roundTrips.size(), 2u);
  // At least the calls made: application 3, list 2, entry 2; then 3, 1, 3x1
  // fetches and 2 names.
  EXPECT_GE(roundTrips[0], 3);
  EXPECT_GE(roundTrips[1], 8);
  // Every object was released in the server once the client let go.
  long live = -1;
  // LastLive would take the final line, which can be a server's own, so the count comes from the
  // last line about an object. Starting at -1 makes a log without such lines fail.
  for (const auto& line : log)
    if (line.text.rfind(L"server ", 0) != 0) live = line.live;
  EXPECT_EQ(live, 0);
  // TearDown removes the class and the settings but not the proxy/stub library's registration, so
  // that is undone here.
  ms::UnregisterProxy(proxy);
#endif
}

}  // namespace
