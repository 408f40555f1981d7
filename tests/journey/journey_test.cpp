// One journey from the install disc to the map, as a user walks it, in a
// fresh Wine prefix (run_journey.sh makes it, extracts the medium's ISO image
// and maps it as a CD-ROM drive with read-only files; the drive comes in
// TARNI_JOURNEY_DRIVE, e.g. "D:").
//
// Installer.exe from the disc installs the stand-in shell from the shell
// package, then the ticked bases (one on the disc, one missing), then deploys
// the viewer; the viewer started from the desktop shortcut's target finds the
// base that the city package installed through the installed shell (a COM
// local server), and "  ДубльГис  " brings the shell's map to the point and
// rewrites Tarni.bin beside the plug-in library. The deployment's entry
// shows in Wine's own list of installed programs, once after two
// deployments, and its command removes what was deployed and nothing else.
// Nothing is set by hand between the steps.
#include <windows.h>
#include <msi.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "installer_driver.h"
#include "mapshell_control.h"
#include "tarni/coordinates.h"
#include "tarni/formats.h"
#include "tarni/win/text.h"
#include "file_reads.h"
#include "uidriver.h"

namespace {

namespace ui = tarni::uidriver;
using namespace std::chrono_literals;
using tarni::uidriver::ReadShortcut;
using tarni::uidriver::ReadWholeFile;
using tarni::test::InstallerApp;
using tarni::win::Narrow;

// The installer's window contract (tests/setup_fixture/installer_driver.h) and
// the boxes of this journey.
constexpr int kNovosibirskBox = tarni::test::kFirstCityBox + 12;
constexpr int kTomskBox = tarni::test::kFirstCityBox + 18;
constexpr wchar_t kShellProduct[] = L"{52FFD91A-7997-4ACF-BEEC-FBD49ED4BF74}";
constexpr wchar_t kNovosibirskProduct[] = L"{8B6FFB45-EBB5-49CE-8F3F-091BCAAB2D51}";

// The viewer's window contract (viewer/include/control_ids.h).
constexpr wchar_t kViewerClass[] = L"TfMain";
constexpr wchar_t kViewerTitle[] = L"TarniGPS";
constexpr int kFirstLatitudeField = 101;   // degrees, minutes, seconds, hundredths
constexpr int kFirstLongitudeField = 105;  // the same for the longitude
constexpr int kCityName = 111;
constexpr int kStatus = 112;
constexpr int kFind = 113;
constexpr int kClose = 117;

struct Position {
  std::array<const wchar_t*, 4> lat, lon;
};
// 55° 01′ 30.50″ N, 82° 55′ 10.00″ E: Новосибирск, whose base is on the disc.
constexpr Position kNovosibirsk{{L"55", L"01", L"30", L"50"}, {L"082", L"55", L"10", L"00"}};
// 56° 30′ N, 85° 00′ E: Томск, whose base is not on the disc.
constexpr Position kTomsk{{L"56", L"30", L"00", L"00"}, {L"085", L"00", L"00", L"00"}};

std::wstring Environment(const wchar_t* name) {
  wchar_t value[512] = {};
  const DWORD n = GetEnvironmentVariableW(name, value, static_cast<DWORD>(std::size(value)));
  return n > 0 && n < std::size(value) ? std::wstring(value, n) : std::wstring();
}

std::string Bytes(const std::array<std::uint8_t, 16>& bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Tarni.bin as the viewer writes it for a position.
std::string HandoffFor(const Position& p) {
  const auto lat = tarni::CoordinateMagnitude({Narrow(p.lat[0]), Narrow(p.lat[1]), Narrow(p.lat[2]), Narrow(p.lat[3])});
  const auto lon = tarni::CoordinateMagnitude({Narrow(p.lon[0]), Narrow(p.lon[1]), Narrow(p.lon[2]), Narrow(p.lon[3])});
  return lat && lon ? Bytes(tarni::HandoffFileContent({tarni::Latitude{*lat}, tarni::Longitude{*lon}})) : std::string();
}

// The lines that Wine's "uninstaller --list" prints, one per entry of the
// machine's list of installed programs: "<key>|||<display name>".
std::vector<std::string> ListedPrograms() {
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  const std::wstring output = std::wstring(temp) + L"journey-programs.txt";
  {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    tarni::win::UniqueHandle file(CreateFileW(output.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                                              FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return {"(the list could not be written)"};
    wchar_t system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(system) + L"\\uninstaller.exe\" --list";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = file.get();
    startup.hStdError = file.get();
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                        &started))
      return {"(uninstaller --list did not start)"};
    tarni::win::UniqueHandle process(started.hProcess), thread(started.hThread);
    if (WaitForSingleObject(process.get(), 30000) != WAIT_OBJECT_0) return {"(uninstaller --list did not end)"};
  }
  const std::string text = ReadWholeFile(output);
  DeleteFileW(output.c_str());
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(line);
    at = end + 1;
  }
  return lines;
}

int ListedAsOurs(const std::vector<std::string>& lines) {
  int count = 0;
  for (const std::string& line : lines) count += line.rfind("TarniGPS|", 0) == 0;
  return count;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

constexpr wchar_t kUninstallKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\TarniGPS";

std::wstring EntryText(const wchar_t* name) {
  wchar_t value[2048] = {};
  DWORD size = sizeof value;
  if (RegGetValueW(HKEY_LOCAL_MACHINE, kUninstallKey, name, RRF_RT_REG_SZ, nullptr, value,
                   &size) != ERROR_SUCCESS)
    return {};
  return value;
}

std::wstring SpecialFolder(int csidl) {
  wchar_t path[MAX_PATH] = {};
  SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path);
  return std::wstring(path) + L"\\";
}

class JourneyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::wstring drive = Environment(L"TARNI_JOURNEY_DRIVE");
    ASSERT_FALSE(drive.empty()) << "TARNI_JOURNEY_DRIVE is not set: run this test through run_journey.sh";
    disc_ = drive + L"\\";
    shellFolder_ = SpecialFolder(CSIDL_PROGRAM_FILES) + L"Tarni Stand-in Shell\\";
    viewerFolder_ = shellFolder_ + L"Plugins\\Tarni Ostrel\\";
    uninstallerFolder_ = SpecialFolder(CSIDL_PROGRAM_FILES) + L"TarniGPS\\";
  }
  void TearDown() override {
    if (HasFailure()) ui::SaveScreenshot(Environment(L"TARNI_JOURNEY_SCREENSHOT"));
  }

  // Expects one message box of the installer with `text`, and presses OK.
  void ExpectInstallerMessage(const std::wstring& text, std::chrono::milliseconds timeout) {
    auto box = installer_.WaitMessageBox(timeout);
    ASSERT_TRUE(box) << "no message box; expected: " << Narrow(text);
    EXPECT_EQ(Narrow(text), Narrow(box->text));
    EXPECT_EQ(Narrow(tarni::test::kInstallerCaption), Narrow(box->caption));
    EXPECT_TRUE(tarni::test::PressOk(box->window));
  }

  void Tick(int box) {
    installer_.Click(box);
    ASSERT_TRUE(ui::WaitUntil([&] { return installer_.Checked(box); }, 5000));
  }

  // Types the position into the viewer's fields key by key and presses
  // Enter in the last one; waits until the city's name shows.
  void TypePosition(const Position& p, const std::wstring& city) {
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(ui::TypeInto(ui::Control(viewerWindow_, kFirstLatitudeField + i), p.lat[i]));
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(ui::TypeInto(ui::Control(viewerWindow_, kFirstLongitudeField + i), p.lon[i]));
    ui::PressKey(VK_RETURN);
    ASSERT_TRUE(ui::WaitUntil([&] { return ViewerText(kCityName) == city; }, 10000))
        << "the city shows \"" << Narrow(ViewerText(kCityName)) << "\", expected \"" << Narrow(city) << "\"";
    ui::Settle(viewerWindow_);
  }
  std::wstring ViewerText(int id) const { return ui::Text(ui::Control(viewerWindow_, id)); }

  std::wstring ShellCalls() const {
    return tarni::win::Widen(ReadWholeFile(shellFolder_ + L"standin_shell_calls.log"));
  }

  std::wstring disc_, shellFolder_, viewerFolder_, uninstallerFolder_;
  InstallerApp installer_;
  HWND viewerWindow_ = nullptr;
};

TEST_F(JourneyTest, FromTheDiscToTheMap) {
  // The disc as Windows sees it: a CD-ROM drive with read-only files, and
  // its ready-made Tarni.bin at the medium's documented default position.
  ASSERT_EQ(static_cast<UINT>(DRIVE_CDROM), GetDriveTypeW(disc_.c_str()));
  const DWORD attributes = GetFileAttributesW((disc_ + L"ZERIrededez\\Lokamir.exe").c_str());
  ASSERT_NE(INVALID_FILE_ATTRIBUTES, attributes);
  EXPECT_TRUE(attributes & FILE_ATTRIBUTE_READONLY);
  const std::string discHandoff = ReadWholeFile(disc_ + L"ZERIrededez\\Tarni.bin");
  EXPECT_EQ(HandoffFor({{L"55", L"45", L"00", L"00"}, {L"37", L"30", L"00", L"00"}}), discHandoff);

  // Installer.exe started from the disc, as AutoPlay or a double click does.
  ASSERT_TRUE(installer_.Start(disc_ + L"Installer.exe", disc_)) << Narrow(installer_.error());

  // The shell: Windows Installer runs the disc's shell package, then the
  // installer starts the installed shell; the user closes it.
  installer_.Click(tarni::test::kSetupGISCore);
  HWND shell = nullptr;
  ASSERT_TRUE(ui::WaitUntil([&] { return (shell = FindWindowW(L"TarniStandinShell", nullptr)) != nullptr; }, 90000))
      << "the installed shell was not started";
  EXPECT_TRUE(MsiQueryProductStateW(kShellProduct) == INSTALLSTATE_DEFAULT);
  PostMessageW(shell, WM_CLOSE, 0, 0);
  ASSERT_TRUE(ui::WaitUntil([&] { return !IsWindow(shell) && IsWindowEnabled(installer_.window()); }, 15000))
      << "the installer did not come back after the shell was closed";

  // Two cities: Новосибирск, whose package is on the disc, and Томск, whose
  // is not. The pass installs the one and reports the other.
  Tick(kNovosibirskBox);
  Tick(kTomskBox);
  installer_.Click(tarni::test::kSetupBase);
  ExpectInstallerMessage(L"Базы города Томск нет в каталоге", 120s);
  ASSERT_TRUE(ui::WaitUntil([&] { return !installer_.Checked(kNovosibirskBox) && !installer_.Checked(kTomskBox); },
                            10000));
  EXPECT_TRUE(MsiQueryProductStateW(kNovosibirskProduct) == INSTALLSTATE_DEFAULT);

  // The viewer with the plug-in, and the desktop shortcut.
  installer_.Click(tarni::test::kSetupGPS);
  ExpectInstallerMessage(L"Программа GPS навигации установлена", 30s);
  const std::wstring pluginFolder = shellFolder_ + L"Plugins\\";
  EXPECT_EQ(ReadWholeFile(disc_ + L"ZERIrededez\\Markolin.dgxpi"), ReadWholeFile(pluginFolder + L"Markolin.dgxpi"));
  for (const wchar_t* file : {L"Tarni.bin", L"Markolin.dll", L"Lokamir.exe", L"point_f.png"}) {
    const std::string copied = ReadWholeFile(viewerFolder_ + file);
    EXPECT_FALSE(copied.empty()) << Narrow(file);
    EXPECT_EQ(ReadWholeFile(disc_ + L"ZERIrededez\\" + file), copied) << Narrow(file);
  }
  const auto shortcut = ReadShortcut(SpecialFolder(CSIDL_DESKTOPDIRECTORY) + L"TarniGPS.lnk");
  ASSERT_TRUE(shortcut) << "no desktop shortcut TarniGPS.lnk";
  EXPECT_EQ(0, _wcsicmp((viewerFolder_ + L"Lokamir.exe").c_str(), shortcut->target.c_str()))
      << Narrow(shortcut->target);
  EXPECT_EQ("Программа для определения положения по GPS координатам", Narrow(shortcut->description));

  // Windows' list of installed programs names it, with its version.
  const std::vector<std::string> listed = ListedPrograms();
  EXPECT_NE(std::find(listed.begin(), listed.end(), "TarniGPS|||TarniGPS " TARNI_PROJECT_VERSION), listed.end())
      << Joined(listed);

  // The viewer, started from the shortcut's target, reads the installed
  // bases from the installed shell, which COM starts as its local server.
  ui::LaunchOptions fromShortcut;
  fromShortcut.workingFolder = viewerFolder_;
  ui::Process viewer = ui::Launch(shortcut->target, fromShortcut);
  ASSERT_TRUE(viewer) << "the viewer did not start: " << GetLastError();
  viewerWindow_ = ui::WaitForWindow(viewer.id(), kViewerClass, kViewerTitle, 30000);
  ASSERT_NE(nullptr, viewerWindow_);
  // The window comes first; the bases follow once the shell has started.
  EXPECT_TRUE(ui::WaitUntil([&] { return ShellCalls().find(L"enumerator.1 ->none S_FALSE") != std::wstring::npos; },
                            30000))
      << "the viewer did not finish reading the bases:\n" << Narrow(ShellCalls());
  EXPECT_NE(std::wstring::npos, ShellCalls().find(L"enumerator.1 ->\"Новосибирск\""))
      << "the shell did not list the installed base:\n" << Narrow(ShellCalls());
  EXPECT_NE(std::string::npos, ReadWholeFile(shellFolder_ + L"standin_shell.log").find("-Embedding"))
      << "the installed shell was not started by COM";

  TypePosition(kNovosibirsk, L"Новосибирск");
  EXPECT_TRUE(ui::WaitUntil([&] { return ViewerText(kStatus) == L"Установлен"; }, 10000))
      << "the status shows \"" << Narrow(ViewerText(kStatus)) << "\"";
  EXPECT_TRUE(ui::ShowsColour(ui::Control(viewerWindow_, kStatus), RGB(0, 0, 255))) << "the status is not blue";

  TypePosition(kTomsk, L"Томск");
  EXPECT_EQ("Не установлен", Narrow(ViewerText(kStatus)));
  EXPECT_TRUE(ui::ShowsColour(ui::Control(viewerWindow_, kStatus), RGB(255, 0, 0))) << "the status is not red";

  // "  ДубльГис  " at Новосибирск: the shell's map comes to the point and
  // the handoff file beside the plug-in library holds the position.
  TypePosition(kNovosibirsk, L"Новосибирск");
  ui::Click(ui::Control(viewerWindow_, kFind));
  const std::wstring moved = L"map.4 point=map(82.91944444444445,55.02513888888889) 2000 -1 0";
  EXPECT_TRUE(ui::WaitUntil([&] { return ShellCalls().find(moved) != std::wstring::npos; }, 20000))
      << "the shell's map was not brought to the point:\n" << Narrow(ShellCalls());
  EXPECT_TRUE(ui::NoMessageBoxFor(viewer.id(), 500));
  const std::string handoff = ReadWholeFile(viewerFolder_ + L"Tarni.bin");
  EXPECT_EQ(HandoffFor(kNovosibirsk), handoff);
  EXPECT_NE(discHandoff, handoff);

  ui::Click(ui::Control(viewerWindow_, kClose));
  EXPECT_TRUE(viewer.WaitForExit(10000)) << "the viewer did not close";
  // Across the process boundary too, every object the viewer obtained was
  // released exactly once.
  const std::wstring calls = ShellCalls();
  EXPECT_EQ(std::wstring::npos, calls.find(L"ERROR")) << Narrow(calls);
  EXPECT_EQ(0, tarni::mapshell::LastLive(tarni::mapshell::ReadLog(shellFolder_ + L"standin_shell_calls.log")))
      << "the shell still holds objects after the viewer closed:\n" << Narrow(calls);

  // A second deployment over the first replaces every file, Tarni.bin too.
  installer_.Click(tarni::test::kSetupGPS);
  ExpectInstallerMessage(L"Программа GPS навигации установлена", 30s);
  EXPECT_EQ(discHandoff, ReadWholeFile(viewerFolder_ + L"Tarni.bin"));
  EXPECT_TRUE(ReadShortcut(SpecialFolder(CSIDL_DESKTOPDIRECTORY) + L"TarniGPS.lnk"));
  const std::vector<std::string> listedAgain = ListedPrograms();
  EXPECT_EQ(1, ListedAsOurs(listedAgain)) << Joined(listedAgain);

  installer_.Close();
  EXPECT_TRUE(installer_.WaitExit(10s)) << "the installer did not close";

  // Removal through the entry's command, as the list of programs runs it,
  // with a file of the user's own beside the viewer.
  const std::wstring notes = viewerFolder_ + L"Мои заметки.txt";
  {
    tarni::win::UniqueHandle file(
        CreateFileW(notes.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(file);
  }
  const std::wstring command = EntryText(L"UninstallString");
  ASSERT_EQ(L"\"" + uninstallerFolder_ + L"Uninstall.exe\"", command);
  EXPECT_EQ(ReadWholeFile(disc_ + L"ZERIrededez\\Uninstall.exe"), ReadWholeFile(uninstallerFolder_ + L"Uninstall.exe"));
  ui::Process uninstaller = ui::Launch(command.substr(1, command.size() - 2));
  ASSERT_TRUE(uninstaller) << "the entry's command did not start";
  for (const wchar_t* text : {L"Удалить программу TarniGPS?", L"Программа TarniGPS удалена."}) {
    const ui::MessageBoxInfo box = ui::WaitForMessageBox(uninstaller.id(), 20000);
    ASSERT_TRUE(box) << "no message box; expected: " << Narrow(text);
    EXPECT_EQ(Narrow(text), Narrow(box.text));
    EXPECT_EQ("Удаление программы TarniGPS", Narrow(box.caption));
    ui::PushButton(GetDlgItem(box.window, box.buttons.size() > 1 ? IDYES : IDOK));
    ASSERT_TRUE(ui::WaitUntil([&] { return !IsWindow(box.window); }, 10000));
  }
  EXPECT_EQ(0u, uninstaller.WaitForExit(10000).value_or(~0u));
  EXPECT_TRUE(ui::WaitUntil([&] { return GetFileAttributesW(uninstallerFolder_.c_str()) == INVALID_FILE_ATTRIBUTES; },
                            20000))
      << "the uninstaller did not remove itself and its folder";
  for (const wchar_t* file : {L"Tarni.bin", L"Markolin.dll", L"Lokamir.exe", L"point_f.png"})
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((viewerFolder_ + file).c_str())) << Narrow(file);
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((pluginFolder + L"Markolin.dgxpi").c_str()));
  EXPECT_FALSE(ReadShortcut(SpecialFolder(CSIDL_DESKTOPDIRECTORY) + L"TarniGPS.lnk"));
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(notes.c_str())) << "someone else's file was removed";
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((shellFolder_ + L"StandinShell.exe").c_str()));
  EXPECT_TRUE(MsiQueryProductStateW(kShellProduct) == INSTALLSTATE_DEFAULT);
  EXPECT_TRUE(MsiQueryProductStateW(kNovosibirskProduct) == INSTALLSTATE_DEFAULT);
  const std::vector<std::string> listedAfter = ListedPrograms();
  EXPECT_EQ(0, ListedAsOurs(listedAfter)) << Joined(listedAfter);
}

}  // namespace
