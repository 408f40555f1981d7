// The viewer while its installed bases are still on their way, against a
// stand-in shell made slow on purpose (a delay before it hands out its class,
// a delay per call) or one that never answers: the window comes at once and
// takes input, a status asked for meanwhile is answered on arrival, "Show in
// 2GIS" waits for the bases, and closing never waits for the shell.
#include <windows.h>
#include <oleauto.h>
#include <shlobj.h>

#include <tlhelp32.h>

#include "viewer_fixture.h"

namespace tarni::test {
namespace {

inline constexpr wchar_t kChecking[] = L"Проверка…";
// What the status is drawn in while pending: the system's grey text.
COLORREF Grey() { return GetSysColor(COLOR_GRAYTEXT); }

// How long a closed viewer may take to be gone: far below the slow shell's
// start below (so the exit did not wait for it), with room for a machine
// busy with other work.
constexpr DWORD kPromptExitMs = 2500;

class PendingTest : public ViewerTest {
 protected:
  // Places the browser recorder for web addresses and pages.
  void UseBrowser() {
    browser_ = rec::Place(ui::WindowsPath(TARNI_RECORDER_EXE), Folder(L"browser"), L"browser-recorder.exe");
    ASSERT_FALSE(browser_.empty());
    ASSERT_TRUE(handlers_.Register(browser_, {L"http", L"https", L".html"}));
  }
  // Clicks "   Выход   "; fails unless the process ends with code 0 within
  // `limitMs`.
  void CloseAndTime(DWORD limitMs) {
    const ULONGLONG start = GetTickCount64();
    EXPECT_TRUE(ui::Click(Item(bbClose)));
    const auto code = viewer_.WaitForExit(limitMs + 4000);
    const DWORD took = static_cast<DWORD>(GetTickCount64() - start);
    EXPECT_EQ(code, std::optional<DWORD>(0u)) << "the viewer did not end with exit code 0";
    EXPECT_LE(took, limitMs) << "the viewer took " << took << " ms to end";
  }
  bool WaitCalls(const std::vector<std::wstring>& expected, DWORD timeoutMs) {
    return ui::WaitUntil([&] { return ShellCalls() == expected && ShellLive() == 0; }, timeoutMs);
  }
  bool Waiting() const { return !IsWindowEnabled(window_); }

  std::wstring browser_;
};

TEST_F(PendingTest, TheWindowComesAtOnceAndTakesInputBeforeTheBasesArrive) {
  UseBrowser();
  UseShell({.bases = {kNovosibirsk}, .startDelayMs = 8000});
  ASSERT_NO_FATAL_FAILURE(StartWindow());
  // Typing, Tab, Enter.
  ui::TypeKeys(L"7");
  ui::PressKey(VK_TAB);
  EXPECT_TRUE(ui::WaitUntil([&] { return TextOf(eLatitudeDegree) == L"07"; }, 5000));
  EXPECT_TRUE(ui::WaitForFocus(Item(eLatitudeMinute), 5000));
  ASSERT_NO_FATAL_FAILURE(TypeAndLeave(eLatitudeMinute, L"5", VK_RETURN));
  EXPECT_TRUE(ui::WaitUntil([&] { return TextOf(eLatitudeMinute) == L"05"; }, 5000));
  EXPECT_TRUE(ui::WaitForFocus(Item(eLatitudeSecond), 5000));
  // The letter click.
  ASSERT_TRUE(ui::Click(Item(eLatVect)));
  EXPECT_TRUE(ui::WaitUntil([&] { return TextOf(eLatVect) == L"Ю"; }, 5000));
  // Paste and undo.
  ASSERT_TRUE(ui::SetClipboardText(L"55°01'30.5\" с.ш., 82°55'10\" в.д."));
  ASSERT_TRUE(ui::Focus(Item(eLongitudeDegree)));
  ui::PressKey('V', ui::kControl);
  EXPECT_TRUE(ui::WaitUntil([&] { return TextOf(eCityName) == kNovosibirsk; }, 5000));
  EXPECT_EQ(TextOf(eLatVect), L"С");
  ui::PressKey('Z', ui::kControl);
  EXPECT_TRUE(ui::WaitUntil([&] { return TextOf(eLatVect) == L"Ю"; }, 5000)) << "the paste was not undone";
  // Google Maps.
  ASSERT_TRUE(ui::Click(Item(bbFindGoogleMap)));
  EXPECT_TRUE(rec::WaitRecorded(browser_, 5000)) << "the browser was not started";
  ExpectNoMessage(200);
  // All of it before the shell had handed out anything.
  EXPECT_TRUE(ShellCalls().empty()) << "the bases were read before the window was used";

  // The bases come in by themselves, with the calls of every start.
  EXPECT_TRUE(WaitCalls(LoadCalls({kNovosibirsk}), 20000));
  EXPECT_EQ(ShellCalls(), LoadCalls({kNovosibirsk}));
}

TEST_F(PendingTest, AFieldLeftBeforeTheBasesArriveShowsANeutralStatusThenTheAnswer) {
  UseShell({.bases = {kNovosibirsk}, .startDelayMs = 4000});
  ASSERT_NO_FATAL_FAILURE(StartWindow());
  ASSERT_NO_FATAL_FAILURE(EnterPosition(kNovosibirskPoint, kNovosibirsk));
  EXPECT_TRUE(WaitStatus(kChecking, Grey())) << "lSetuping shows \"" << Narrow(TextOf(lSetuping)) << "\"";
  EXPECT_TRUE(ShellCalls().empty());
  // No input from here: the answer replaces the neutral status.
  EXPECT_TRUE(ui::WaitUntil([&] { return TextOf(lSetuping) == kInstalled; }, 20000));
  EXPECT_TRUE(WaitStatus(kInstalled, kBlue));
  EXPECT_FALSE(ui::ShowsColour(Item(lSetuping), Grey()));
  EXPECT_EQ(TextOf(eCityName), kNovosibirsk);
  // Known now: the next city is answered at once.
  ASSERT_NO_FATAL_FAILURE(EnterPosition(kKazanPoint, kKazan));
  EXPECT_EQ(TextOf(lSetuping), kNotInstalled);
  EXPECT_TRUE(WaitStatus(kNotInstalled, kRed));
  ExpectNoMessage(200);
}

TEST_F(PendingTest, ShowIn2GisBeforeTheBasesArriveWaitsThenMovesTheMap) {
  UseBrowser();
  UseShell({.bases = {kOmsk, kNovosibirsk}, .startDelayMs = 5000});
  ASSERT_NO_FATAL_FAILURE(StartWindow());
  ASSERT_NO_FATAL_FAILURE(EnterPosition(kNovosibirskPoint, kNovosibirsk));
  ASSERT_EQ(TextOf(lSetuping), kChecking);
  ASSERT_TRUE(ui::Click(Item(bbFind)));
  ASSERT_TRUE(ui::WaitUntil([&] { return Waiting(); }, 5000)) << "the window did not wait";
  // Waiting: another cursor (cursors of another process cannot be compared
  // with ours), the window answering and painting, input held back (a click
  // on Google Maps does nothing, now or later).
  CURSORINFO during = {sizeof during};
  EXPECT_TRUE(GetCursorInfo(&during));
  DWORD_PTR answer = 0;
  EXPECT_TRUE(SendMessageTimeoutW(window_, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, &answer));
  EXPECT_FALSE(IsHungAppWindow(window_));
  RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  EXPECT_TRUE(ui::WaitUntil([&] { return ui::ShowsColour(Item(lSetuping), Grey()); }, 3000))
      << "the window did not paint while waiting";
  ui::Click(Item(bbFindGoogleMap));
  EXPECT_TRUE(Waiting());
  EXPECT_TRUE(ReadFileBytes(appDir_ + L"Tarni.bin")) << "the handoff file is written before the wait";

  // The bases arrive and the operation carries on as always.
  std::vector<std::wstring> expected = LoadCalls({kOmsk, kNovosibirsk});
  for (const auto& call : NovosibirskShowCalls()) expected.push_back(call);
  EXPECT_TRUE(WaitCalls(expected, 20000)) << "the map was not brought to the point";
  EXPECT_EQ(ShellCalls(), expected);
  EXPECT_TRUE(ui::WaitUntil([&] { return !Waiting(); }, 5000));
  CURSORINFO after = {sizeof after};
  EXPECT_TRUE(GetCursorInfo(&after));
  EXPECT_NE(during.hCursor, after.hCursor) << "the cursor did not change for the wait";
  EXPECT_NE(during.hCursor, nullptr);
  ExpectNoMessage();
  EXPECT_TRUE(WaitStatus(kInstalled, kBlue));
  EXPECT_FALSE(rec::WaitRecorded(browser_, 300)) << "a click held back during the wait was carried out";
  EXPECT_TRUE(viewer_.Running());
}

TEST_F(PendingTest, ClosingWhileTheShellStartsEndsAtOnceAndTheNextStartWorks) {
  UseShell({.bases = {kNovosibirsk}, .startDelayMs = shell::kNever});
  ASSERT_NO_FATAL_FAILURE(StartWindow());
  CloseAndTime(kPromptExitMs);
  EXPECT_TRUE(ShellCalls().empty());

  UseShell({.bases = {kNovosibirsk}});
  ASSERT_NO_FATAL_FAILURE(Start());
  EXPECT_EQ(ShellCalls(), LoadCalls({kNovosibirsk}));
  ASSERT_NO_FATAL_FAILURE(EnterPosition(kNovosibirskPoint, kNovosibirsk));
  EXPECT_TRUE(WaitStatus(kInstalled, kBlue));
}

TEST_F(PendingTest, ClosingWhileTheShellListsStopsTheListingAndReleasesEverything) {
  std::vector<std::wstring> bases;
  for (int i = 1; i <= 30; ++i) bases.push_back(L"База " + std::to_wstring(i));
  UseShell({.bases = bases, .callDelayMs = 100});
  ASSERT_NO_FATAL_FAILURE(StartWindow());
  ASSERT_TRUE(ui::WaitUntil([&] { return ShellCalls().size() >= 8; }, 10000)) << "the listing did not begin";
  CloseAndTime(kPromptExitMs);
  const auto calls = ShellCalls();
  EXPECT_LT(calls.size(), LoadCalls(bases).size()) << "the listing went on after the window closed";
  EXPECT_EQ(ShellLive(), 0) << "objects of the shell were left";
  for (const auto& line : ShellLog()) EXPECT_NE(line.text.rfind(L"ERROR", 0), 0u) << Narrow(line.text);
}

TEST_F(PendingTest, AShellThatNeverAnswersLeavesEverythingElseUsable) {
  UseBrowser();
  UseShell({.bases = {kNovosibirsk}, .startDelayMs = shell::kNever});
  ASSERT_NO_FATAL_FAILURE(StartWindow());
  ASSERT_NO_FATAL_FAILURE(EnterPosition(kNovosibirskPoint, kNovosibirsk));
  EXPECT_TRUE(WaitStatus(kChecking, Grey()));
  ASSERT_TRUE(ui::Click(Item(bbFindGoogleMap)));
  EXPECT_TRUE(rec::WaitRecorded(browser_, 5000)) << "the browser was not started";
  ASSERT_NO_FATAL_FAILURE(TypeAndLeave(eLatitudeSecond, L"7"));
  EXPECT_TRUE(ui::WaitUntil([&] { return TextOf(eLatitudeSecond) == L"07"; }, 5000));

  // "Show in 2GIS" waits its bounded time, then goes on as if no base were
  // installed.
  const ULONGLONG start = GetTickCount64();
  ASSERT_TRUE(ui::Click(Item(bbFind)));
  ASSERT_TRUE(ui::WaitUntil([&] { return Waiting(); }, 5000));
  const auto box = TakeMessage(40000);
  const ULONGLONG waited = GetTickCount64() - start;
  EXPECT_EQ(box.text, L"Эти координаты попадают в Новосибирск, но база не установлена");
  EXPECT_GE(waited, 19000u);
  EXPECT_LE(waited, 30000u);
  EXPECT_TRUE(ui::WaitUntil([&] { return !Waiting(); }, 5000));
  EXPECT_TRUE(ShellCalls().empty());
  EXPECT_EQ(TextOf(lSetuping), kChecking);
  CloseAndTime(kPromptExitMs);
}

// The shell's own program as the class's local server, as an installed shell
// has it: COM starts it when the viewer connects, and a slow one holds the
// viewer's reading thread inside the connection.
class LocalShellTest : public PendingTest {
 protected:
  static constexpr GUID kTypeLibrary = {
      0x64b1d007, 0xbb8f, 0x4c95, {0x84, 0x89, 0xfd, 0x60, 0x3e, 0x9f, 0x51, 0x73}};

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(PendingTest::SetUp());
    // A copy of the stand-in shell in the test's folder, registered as the
    // class's local server with its interfaces and type library.
    server_ = Folder(L"shell") + L"StandinShell.exe";
    ASSERT_TRUE(CopyFileW(ui::WindowsPath(TARNI_STANDIN_SHELL_EXE).c_str(), server_.c_str(), FALSE));
    ASSERT_TRUE(shell::RegisterLocalServer(server_));
    ITypeLib* library = nullptr;
    ASSERT_EQ(LoadTypeLibEx(server_.c_str(), REGKIND_REGISTER, &library), S_OK);
    library->Release();
    registeredTypes_ = true;
    // The bases it lists: the first line of each file in its bases folder.
    wchar_t programFiles[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, CSIDL_PROGRAM_FILES, nullptr, SHGFP_TYPE_CURRENT, programFiles);
    const std::wstring folder = std::wstring(programFiles) + L"\\Tarni Stand-in Bases\\";
    CreateDirectoryW(folder.c_str(), nullptr);
    baseFile_ = folder + L"viewer_pending_test.txt";
    Prefill(baseFile_, Narrow(kNovosibirsk) + "\r\n");
    calls_ = Folder(L"shell") + L"standin_shell_calls.log";
  }
  void TearDown() override {
    EndServers();
    if (registeredTypes_) UnRegisterTypeLib(kTypeLibrary, 1, 0, 0, SYS_WIN64);
    DeleteFileW(baseFile_.c_str());
    PendingTest::TearDown();
  }
  // The stand-in's delays, read by the server at its start.
  void SetDelay(DWORD startDelayMs) { ASSERT_TRUE(shell::WriteSettings({.startDelayMs = startDelayMs})); }
  std::wstring Calls() const { return win::Widen(ReadFileBytes(calls_).value_or("")); }
  // Ends every process of the test's copy of the shell.
  void EndServers() {
    tarni::win::UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    PROCESSENTRY32W entry = {sizeof entry};
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more; more = Process32NextW(snapshot.get(), &entry)) {
      tarni::win::UniqueHandle process(
          OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE | SYNCHRONIZE, FALSE, entry.th32ProcessID));
      if (!process) continue;
      wchar_t image[MAX_PATH * 2] = {};
      DWORD size = MAX_PATH * 2;
      if (QueryFullProcessImageNameW(process.get(), 0, image, &size) && _wcsicmp(image, server_.c_str()) == 0) {
        TerminateProcess(process.get(), 0);
        WaitForSingleObject(process.get(), 5000);
      }
    }
  }

  std::wstring server_, baseFile_, calls_;
  bool registeredTypes_ = false;
};

TEST_F(LocalShellTest, ClosingWhileCOMStartsTheShellEndsAtOnceAndTheNextStartWorks) {
  SetDelay(8000);
  ASSERT_NO_FATAL_FAILURE(StartWindow());
  CloseAndTime(kPromptExitMs);

  SetDelay(0);
  ASSERT_NO_FATAL_FAILURE(StartWindow());
  EXPECT_TRUE(ui::WaitUntil([&] { return Calls().find(L"enumerator.1 ->none S_FALSE") != std::wstring::npos; },
                            30000))
      << "the bases were not read:\n" << Narrow(Calls());
  ASSERT_NO_FATAL_FAILURE(EnterPosition(kNovosibirskPoint, kNovosibirsk));
  EXPECT_TRUE(WaitStatus(kInstalled, kBlue));
}

}  // namespace
}  // namespace tarni::test
