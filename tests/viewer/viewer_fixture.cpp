// Fixture for the viewer's Wine tests (see viewer_fixture.h).
#include "viewer_fixture.h"

#include <algorithm>
#include <atomic>

#include "file_tree.h"

namespace tarni::test {
namespace {

// The fixture gives each test a private folder, starts the viewer from a copy inside it, drives
// the window and reads the shell's log back. A test first chooses folders, shell settings,
// environment and arguments, which are only stored or registered. Start then runs through
// StartWindow and Launch, which fill viewer_ and window_, and the entry, message and status
// helpers work on those two. The free functions build the call lists that a test can compare with
// ShellCalls. Waits carry time limits, and most report a timeout as a test failure or a false
// result.
std::atomic<int> g_testNumber{0};

}  // namespace

// An empty file gives an empty string, so nullopt means only that the file could not be opened.
// Write sharing is granted, so a file that another process still has open for writing can be read,
// if that process shares reading.
std::optional<std::string> ReadFileBytes(const std::wstring& path) {
  tarni::win::UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return std::nullopt;
  std::string bytes;
  char buffer[4096];
  DWORD read = 0;
  while (ReadFile(file.get(), buffer, sizeof(buffer), &read, nullptr) && read > 0) bytes.append(buffer, read);
  return bytes;
}

// Three opening calls come first, then five for each base, then the enumerator's closing answer.
// One base gives 3 + 5 + 1 = 9 calls, and no bases give 4.
std::vector<std::wstring> LoadCalls(const std::vector<std::wstring>& bases) {
  std::vector<std::wstring> calls = {L"create ->app", L"app.3 ->list", L"list.1 ->enumerator"};
  for (size_t i = 0; i < bases.size(); ++i) {
    const std::wstring name = L"\"" + bases[i] + L"\"";
    calls.push_back(L"enumerator.1 ->" + name + L" S_OK");
    calls.push_back(L"entry.1 ->" + name);
    // The number follows the base's position in the list: the first has 1000, the second 1001.
    calls.push_back(L"entry.2 ->" + std::to_wstring(1000 + i));
    calls.push_back(L"entry.3 ->\"detail1 " + bases[i] + L"\"");
    calls.push_back(L"entry.4 ->\"detail2 " + bases[i] + L"\"");
  }
  calls.push_back(L"enumerator.1 ->none S_FALSE");
  return calls;
}

// Points are written longitude first. The numbers are kNovosibirskPoint in degrees: 82 + 55/60 +
// 10/3600 = 82.91944… and 55 + 1/60 + 30.5/3600 = 55.02513….
std::vector<std::wstring> NovosibirskShowCalls() {
  return {
      L"create ->app",
      L"app.3 ->list",
      L"list.2 \"Новосибирск\" ->entry",
      L"app.4 base=\"Новосибирск\" -1 0 ->view",
      L"view.2 1",
      L"view.4 ->factory",
      L"view.7 ->container",
      L"container.2 ->map",
      L"factory.4 82.91944444444445 55.02513888888889 ->geopoint",
      L"map.12 ->source",
      L"source.QI converter ->converter",
      L"converter.2 point=geo(82.91944444444445,55.02513888888889) ->mappoint",
      L"mappoint.1 ->82.91944444444445",
      L"mappoint.3 ->55.02513888888889",
      L"map.4 point=map(82.91944444444445,55.02513888888889) 2000 -1 0",
      L"map.3 -1",
  };
}

// A `from` beyond the end is clamped to the size, so the result is empty instead of a range that
// starts past the end.
std::vector<std::wstring> After(const std::vector<std::wstring>& calls, size_t from) {
  return {calls.begin() + static_cast<std::ptrdiff_t>(std::min(from, calls.size())), calls.end()};
}

void ViewerTest::SetUp() {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::wstring base = std::wstring(temp) + L"lokamir-tests\\";
  // The result is not checked, because the shared parent usually exists already from another test.
  CreateDirectoryW(base.c_str(), nullptr);
  // The process id separates test programs running at the same time, and the counter separates
  // tests within one program.
  root_ = base + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++g_testNumber) + L"\\";
  // Process ids are reused, so a killed run may have left a folder of this very name, and
  // CreateDirectoryW below fails on an existing one.
  tarni::uidriver::RemoveTree(root_);
  ASSERT_TRUE(CreateDirectoryW(root_.c_str(), nullptr));
  // Nothing of an earlier, interrupted run may leak in.
  shell::Unregister();
  shell::ClearSettings();
  rec::ClearGoogleEarth();
  ASSERT_TRUE(handlers_.Register(L"", {L".kml", L".html"}));
}

void ViewerTest::TearDown() {
  // The picture has to be taken before Kill, since the window goes with its process.
  if (HasFailure()) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Left in the working folder (the build tree) for whoever reads the failure.
    std::string name = std::string(info->test_suite_name()) + "." + info->name() + ".bmp";
    // Names of parameterised tests contain slashes, which a file name cannot: "Suite/Case.Name/0"
    // becomes "Suite_Case.Name_0".
    std::replace(name.begin(), name.end(), '/', '_');
    ui::SaveScreenshot(ui::WindowsPath(name));
  }
  // The viewer ends before its folder is removed, because Windows does not delete the file of a
  // running program.
  viewer_.Kill();
  handlers_.Restore();
  shell::Unregister();
  shell::ClearSettings();
  rec::ClearGoogleEarth();
  tarni::uidriver::RemoveTree(root_);
  // The shared parent goes too once no test uses it (fails while one does).
  RemoveDirectoryW(root_.substr(0, root_.find_last_of(L'\\', root_.size() - 2) + 1).c_str());
}

void ViewerTest::Prefill(const std::wstring& path, const std::string& bytes) {
  tarni::win::UniqueHandle file(
      CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(file);
  DWORD written = 0;
  WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

// The lock lasts as long as the returned handle, so the caller must keep it in a variable.
tarni::win::UniqueHandle ViewerTest::LockFile(const std::wstring& path) {
  return tarni::win::UniqueHandle(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
}

// An existing folder is fine: a test can fill one early and Launch asks for it again. Only the
// last level is created, so the parent of a nested name must exist.
std::wstring ViewerTest::Folder(const std::wstring& name) {
  const std::wstring path = root_ + name + L"\\";
  CreateDirectoryW(path.c_str(), nullptr);
  return path;
}

void ViewerTest::UseFolders(const std::wstring& appFolderName, const std::wstring& tempFolderName) {
  appName_ = appFolderName;
  tempName_ = tempFolderName;
}

// Call it before the viewer starts, which reads the bases at its start. A non-empty shellLog_
// later tells Start that there is a shell to wait for.
void ViewerTest::UseShell(shell::Settings settings) {
  shellLog_ = root_ + L"shell.log";
  settings.logPath = shellLog_;
  shellSettings_ = settings;
  ASSERT_TRUE(shell::Register(ui::WindowsPath(TARNI_MAPSHELL_DLL), ui::WindowsPath(TARNI_SHELL_SERVER)));
  ASSERT_TRUE(shell::WriteSettings(settings));
}

void ViewerTest::Start() {
  ASSERT_NO_FATAL_FAILURE(StartWindow());
  // With a delay set, the test may want to see the window while the bases are still loading, so
  // Start does not wait for them.
  if (!shellLog_.empty() && shellSettings_.startDelayMs == 0 && shellSettings_.callDelayMs == 0) {
    ASSERT_TRUE(WaitBasesRead()) << "the viewer did not read the installed bases";
  }
}

bool ViewerTest::WaitBasesRead(DWORD timeoutMs) {
  return ui::WaitUntil(
      [&] {
        const auto log = ShellLog();
        // A log without entries means that the viewer has not called the shell yet, so a live
        // count of zero alone would not show that reading is over.
        return !log.empty() && shell::LastLive(log) == 0;
      },
      timeoutMs);
}

void ViewerTest::StartWindow() {
  ASSERT_NO_FATAL_FAILURE(Launch());
  window_ = ui::WaitForWindow(viewer_.id(), kWindowClass, kTitle, 30000);
  ASSERT_NE(window_, nullptr) << "no window of class TfMain captioned TarniGPS";
  // The window is ready for input once its first field has the focus.
  ui::WaitForFocus(Item(eLatitudeDegree), 3000);
}

void ViewerTest::Launch() {
  appDir_ = Folder(appName_);
  tempDir_ = Folder(tempName_);
  exe_ = appDir_ + L"Lokamir.exe";
  // FALSE lets the copy overwrite an earlier one, so a test can launch again once the first viewer
  // has ended.
  ASSERT_TRUE(CopyFileW(ui::WindowsPath(TARNI_LOKAMIR_EXE).c_str(), exe_.c_str(), FALSE));
  ui::LaunchOptions options;
  // Drops the trailing backslash: "…\temp\" becomes "…\temp".
  const std::wstring tempVariable = tempDir_.substr(0, tempDir_.size() - 1);
  options.environment = {{L"TMP", tempVariable}, {L"TEMP", tempVariable}};
  options.environment.insert(options.environment.end(), environment_.begin(), environment_.end());
  options.workingFolder = root_;
  options.arguments = arguments_;
  viewer_ = ui::Launch(exe_, options);
  ASSERT_TRUE(viewer_) << "cannot start " << Narrow(exe_) << " (error " << ui::LastLaunchError() << ")";
}

void ViewerTest::EnterPosition(const Position& position, const std::wstring& expectedCity) {
  // Relies on the identifiers being consecutive: i = 2 reaches 103 and 107, the two fields for
  // seconds.
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(ui::SetText(Item(eLatitudeDegree + i), position.lat[i]));
    ASSERT_TRUE(ui::SetText(Item(eLongitudeDegree + i), position.lon[i]));
  }
  const std::pair<int, bool> letters[] = {{eLatVect, position.south}, {eLongVect, position.west}};
  for (const auto& [id, negative] : letters) {
    const std::wstring wanted = id == eLatVect ? (negative ? L"Ю" : L"С") : (negative ? L"З" : L"В");
    // A click toggles the letter, so a field that is already right must be left alone.
    if (TextOf(id) != wanted) {
      ui::Click(Item(id));
      ASSERT_TRUE(ui::WaitUntil([&] { return TextOf(id) == wanted; }, 10000))
          << "hemisphere field " << id << " did not toggle";
    }
  }
  ASSERT_TRUE(ui::Focus(Item(eLongitudeMSecond)));
  ui::PressKey(VK_RETURN);
  // If the expected city was already shown, this passes at once. The focus wait that follows then
  // shows that Enter was handled, as the focus was moved away from the first field above.
  ASSERT_TRUE(ui::WaitUntil([&] { return TextOf(eCityName) == expectedCity; }, 10000))
      << "eCityName shows \"" << Narrow(TextOf(eCityName)) << "\", expected \"" << Narrow(expectedCity)
      << "\"";
  ASSERT_TRUE(ui::WaitForFocus(Item(eLatitudeDegree), 10000));
  ui::Settle(window_);
}

void ViewerTest::TypeAndLeave(int id, const std::wstring& text, WORD leaveKey, unsigned modifiers) {
  ASSERT_TRUE(ui::TypeInto(Item(id), text))
      << "field " << id << " shows \"" << Narrow(TextOf(id)) << "\" after typing \"" << Narrow(text) << "\"";
  ui::PressKey(leaveKey, modifiers);
  ui::Settle(window_);
}

// Failures here are not fatal: after a timeout the caller gets an empty box and runs on, so it
// should expect empty texts.
ui::MessageBoxInfo ViewerTest::TakeMessage(DWORD timeoutMs) {
  auto box = ui::WaitForMessageBox(viewer_.id(), timeoutMs);
  if (!box) {
    ADD_FAILURE() << "no message box appeared";
    return box;
  }
  EXPECT_EQ(box.caption, kTitle);
  EXPECT_EQ(box.owner, window_) << "the message box is not owned by the main window";
  EXPECT_TRUE(ui::CloseMessageBox(box)) << "the message box did not close";
  return box;
}

// A passing check takes the whole of `ms`. An unexpected box is closed so that it does not block
// the steps after it.
void ViewerTest::ExpectNoMessage(DWORD ms) {
  const auto box = ui::WaitForMessageBox(viewer_.id(), ms);
  if (box) {
    ADD_FAILURE() << "unexpected message box: \"" << Narrow(box.text) << "\"";
    ui::CloseMessageBox(box);
  }
}

// Without a colour only the text is compared. A timeout only returns false, so the caller must
// assert the result.
bool ViewerTest::WaitStatus(const std::wstring& caption, std::optional<COLORREF> colour) {
  HWND label = Item(lSetuping);
  return ui::WaitUntil(
      [&] { return TextOf(lSetuping) == caption && (!colour || ui::ShowsColour(label, *colour)); }, 10000);
}

// The file is read anew on each call, so two calls may differ while the viewer is running.
std::vector<shell::LogLine> ViewerTest::ShellLog() const { return shell::ReadLog(shellLog_); }
std::vector<std::wstring> ViewerTest::ShellCalls() const { return shell::Calls(ShellLog()); }
long ViewerTest::ShellLive() const { return shell::LastLive(ShellLog()); }

bool ViewerTest::WaitShellIdle(const std::wstring& lastCall, size_t from) {
  return ui::WaitUntil(
      [&] {
        const auto log = ShellLog();
        const auto calls = shell::Calls(log);
        // Keeps the search start inside the list and waits for at least one new call: with `from`
        // 9, ten calls are needed.
        if (calls.size() <= from) return false;
        // The call at index `from` itself counts. Both conditions are judged on one reading of the
        // log, so they describe the same moment.
        return std::find(calls.begin() + static_cast<std::ptrdiff_t>(from), calls.end(), lastCall) != calls.end() &&
               shell::LastLive(log) == 0;
      },
      10000);
}

}  // namespace tarni::test
