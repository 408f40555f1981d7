// Fixture for the viewer's Wine tests: each test gets its own folder with a
// copy of Lokamir.exe and its own temporary-files folder (TMP/TEMP), the
// stand-in map shell and the recorders as the test sets them up, and the
// viewer driven through its real window by the UI driver. Everything the test
// changed in the prefix is undone in TearDown, and the viewer is killed.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "build_path.h"
#include "mapshell_control.h"
#include "recorders_control.h"
#include "tarni/win/handles.h"
#include "tarni/win/text.h"
#include "uidriver.h"

namespace tarni::test {

namespace ui = tarni::uidriver;
namespace shell = tarni::mapshell;
namespace rec = tarni::recorders;
using tarni::win::Narrow;

// The window's contract.
inline constexpr wchar_t kWindowClass[] = L"TfMain";
inline constexpr wchar_t kTitle[] = L"TarniGPS";
enum Id : int {
  eLatitudeDegree = 101,
  eLatitudeMinute = 102,
  eLatitudeSecond = 103,
  eLatitudeMSecond = 104,
  eLongitudeDegree = 105,
  eLongitudeMinute = 106,
  eLongitudeSecond = 107,
  eLongitudeMSecond = 108,
  eLatVect = 109,
  eLongVect = 110,
  eCityName = 111,
  lSetuping = 112,
  bbFind = 113,
  bbFindGoogle = 114,
  cbLabelIs = 115,
  bbFindGoogleMap = 116,
  bbClose = 117,
  mInfo = 118,
  bbMapMenu = 119,
};

// Texts of the system.
inline constexpr wchar_t kNoCity[] = L"Не в ДубльГИС";
inline constexpr wchar_t kInstalled[] = L"Установлен";
inline constexpr wchar_t kNotInstalled[] = L"Не установлен";
inline constexpr wchar_t kEnterNumber[] = L"Введите пожалуйста число";
inline constexpr wchar_t kNovosibirsk[] = L"Новосибирск";
inline constexpr wchar_t kKazan[] = L"Казань";
inline constexpr wchar_t kOmsk[] = L"Омск";
inline constexpr COLORREF kBlue = RGB(0, 0, 255);
inline constexpr COLORREF kRed = RGB(255, 0, 0);

// The ten entry fields as texts: degrees, minutes, seconds, hundredths.
struct Position {
  const wchar_t* lat[4];
  const wchar_t* lon[4];
  bool south = false;
  bool west = false;
};
// 55° 01′ 30.50″ N, 82° 55′ 10.00″ E.
inline const Position kNovosibirskPoint{{L"55", L"01", L"30", L"50"}, {L"082", L"55", L"10", L"00"}};
// Novosibirsk's numbers in the southern hemisphere: a negative latitude, in
// no city.
inline Position SouthNovosibirsk() {
  Position p = kNovosibirskPoint;
  p.south = true;
  return p;
}
// 55° 47′ 24.00″ N, 49° 07′ 12.00″ E.
inline const Position kKazanPoint{{L"55", L"47", L"24", L"00"}, {L"049", L"07", L"12", L"00"}};
// 55° 45′ 00.00″ N, 37° 30′ 00.00″ E: in no city.
inline const Position kOutsidePoint{{L"55", L"45", L"00", L"00"}, {L"037", L"30", L"00", L"00"}};

// Whole file as bytes; nullopt when it cannot be read.
std::optional<std::string> ReadFileBytes(const std::wstring& path);

// The shell's calls while the viewer reads these bases at its start, in order.
std::vector<std::wstring> LoadCalls(const std::vector<std::wstring>& bases);
// The calls of one "Show in 2GIS" for Novosibirsk, in order.
std::vector<std::wstring> NovosibirskShowCalls();
// The calls from index `from` on.
std::vector<std::wstring> After(const std::vector<std::wstring>& calls, size_t from);

class ViewerTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Before Start: the name of the folder that receives Lokamir.exe (inside
  // the test's own folder) and of its temporary-files folder.
  void UseFolders(const std::wstring& appFolderName, const std::wstring& tempFolderName);
  // Registers the stand-in map shell with these settings (log added).
  void UseShell(shell::Settings settings);
  // Before Start: one more variable of the viewer's environment.
  void AddEnvironment(const std::wstring& name, const std::wstring& value) {
    environment_.emplace_back(name, value);
  }
  // Before Start: what follows the program's name on its command line.
  void UseArguments(const std::wstring& arguments) { arguments_ = arguments; }
  // Starts the viewer and waits for its window and, when a stand-in shell
  // without delays is registered, until the viewer has read its bases.
  void Start();
  // Starts the viewer and waits for its window only: the bases may still be
  // on their way.
  void StartWindow();
  // Starts the viewer and waits for nothing.
  void Launch();
  // Waits until the viewer has read the installed bases: the shell's log
  // has its calls and every object is released again.
  bool WaitBasesRead(DWORD timeoutMs = 10000);

  HWND Item(int id) const { return ui::Control(window_, id); }
  std::wstring TextOf(int id) const { return ui::Text(Item(id)); }

  // Puts the position into the fields (texts set directly, hemispheres by
  // clicks), then presses Enter in eLongitudeMSecond so that the viewer
  // normalises and refreshes; waits until eCityName shows `expectedCity`.
  void EnterPosition(const Position& position, const std::wstring& expectedCity);
  // Types into a numeric field as a user would and leaves it with `leaveKey`.
  void TypeAndLeave(int id, const std::wstring& text, WORD leaveKey = VK_TAB, unsigned modifiers = 0);

  // Waits for a message box, checks caption and owner, returns it closed.
  ui::MessageBoxInfo TakeMessage(DWORD timeoutMs = 10000);
  // Checks that no message box comes within a short time.
  void ExpectNoMessage(DWORD ms = 400);
  // Waits until lSetuping shows `caption` (and, if given, the colour on screen).
  bool WaitStatus(const std::wstring& caption, std::optional<COLORREF> colour);

  // The stand-in's log: calls (without releases), and the live count.
  std::vector<std::wstring> ShellCalls() const;
  long ShellLive() const;
  std::vector<shell::LogLine> ShellLog() const;
  // Waits until the shell log has a call equal to `call` after index `from`
  // and the live count is back to zero.
  bool WaitShellIdle(const std::wstring& lastCall, size_t from = 0);

  // Writes `bytes` to `path` (e.g. an older, longer file the viewer must
  // replace whole).
  static void Prefill(const std::wstring& path, const std::string& bytes);
  // Creates (or empties) `path` and holds it open with no sharing, so that
  // the viewer cannot open it until the handle is closed.
  static tarni::win::UniqueHandle LockFile(const std::wstring& path);

  // A folder that the test owns, created on demand: root_ + name + "\".
  std::wstring Folder(const std::wstring& name);

  std::wstring root_;      // the test's own folder, ends with '\'
  std::wstring appDir_;    // folder of the viewer's copy, ends with '\'
  std::wstring tempDir_;   // the viewer's temporary-files folder, ends with '\'
  std::wstring exe_;       // the viewer's copy
  std::wstring shellLog_;  // empty when no shell is registered
  shell::Settings shellSettings_;
  ui::Process viewer_;
  HWND window_ = nullptr;
  rec::HandlerRegistration handlers_;

 private:
  std::vector<std::pair<std::wstring, std::wstring>> environment_;
  std::wstring arguments_;
  std::wstring appName_ = L"app";
  std::wstring tempName_ = L"temp";
};

}  // namespace tarni::test
