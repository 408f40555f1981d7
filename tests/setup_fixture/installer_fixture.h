// What the installer's tests set up around the program and take down again:
// a scratch folder per test, an install medium built in it, the shell class's
// registration in the registry, the desktop folder, and the stand-in
// packages that a test may have installed.
#pragma once
#include <windows.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "file_reads.h"
#include "installer_driver.h"

namespace tarni::test {

// The shell class's local-server registration, relative to HKEY_CLASSES_ROOT
// (HKLM\Software\Classes here).
inline constexpr wchar_t kShellClassKey[] = L"Software\\Classes\\CLSID\\{1FE40EA0-BCD0-4235-B5F1-72123E3BA724}";
inline constexpr wchar_t kShellPackageName[] = L"2GISShell-3.0.2.msi";

// Product codes of the stand-in packages (see standins/shell_packages/*.wxs).
inline constexpr wchar_t kShellProduct[] = L"{52FFD91A-7997-4ACF-BEEC-FBD49ED4BF74}";
inline constexpr wchar_t kHoldProduct[] = L"{93E14DCC-1B5E-465A-A5D2-555C95BEB37E}";
inline constexpr wchar_t kOmsk1Product[] = L"{FBF69F62-0F31-4C89-88C2-9E0CA2DB210A}";
inline constexpr wchar_t kOmsk2Product[] = L"{1E60B54E-8C37-4232-A45B-83DBBBBA651D}";
inline constexpr wchar_t kKazanProduct[] = L"{F5B98349-F2F2-4F6B-86D3-EBFF913D45B2}";
inline constexpr wchar_t kNovosibirskProduct[] = L"{8B6FFB45-EBB5-49CE-8F3F-091BCAAB2D51}";
inline constexpr wchar_t kFailingProduct[] = L"{25240E13-5EC5-43A7-A696-D2A45DCA8FDD}";
inline constexpr wchar_t kCancelProduct[] = L"{3C0A6E1B-7F59-4D0E-9B2A-6E8F1D4C5A37}";
inline constexpr wchar_t kRestartKazanProduct[] = L"{6D1F3A2B-8C4E-4B7A-9E05-3F2A1C8D7B64}";
inline constexpr wchar_t kRestartOmskProduct[] = L"{C47B2E91-6A3F-4D58-B2E0-8F1D7C4A9B35}";

// Captions of the 22 city boxes, in the installer city list order (IDs 311..332).
inline constexpr const wchar_t* kCityCaptions[kCityCount] = {
    L"Астрахань", L"Барнаул",  L"Бийск",  L"Екатеринбург", L"Иркутск", L"Казань",   L"Кемерово",     L"Красноярск",
    L"Курган",    L"Нижневартовск", L"Нижний Новгород", L"Новокузнецк", L"Новосибирск", L"Одесса", L"Омск",
    L"Пермь",     L"Самара",   L"Тольятти", L"Томск", L"Тюмень", L"Уфа", L"Челябинск"};
// The box ID of a city by its index in that list.
inline constexpr int CityBox(int index) { return kFirstCityBox + index; }
enum City : int { kAstrakhan = 0, kBarnaul = 1, kKazan = 5, kKemerovo = 6, kNovosibirsk = 12, kOmsk = 14,
                  kPerm = 15, kTomsk = 18, kUfa = 20, kChelyabinsk = 21 };

// "%SystemRoot%\Temp\", where the installer makes its log folders.
std::wstring SystemTempFolder();

// Paths of this build, in Windows form.
std::wstring InstallerExe();
std::wstring UninstallExe();
std::wstring StandinShellExe();
std::wstring PackageFile(const std::wstring& name);  // a stand-in package of the build
std::wstring LokamirExe();                           // empty when the viewer is not built

// Files.
bool FileExists(const std::wstring& path);
bool FolderExists(const std::wstring& path);
using tarni::uidriver::ReadWholeFile;
bool WriteWholeFile(const std::wstring& path, const std::string& content);
void CopyOrFail(const std::wstring& from, const std::wstring& to);
void MakeFolders(const std::wstring& path);
// Full paths of the items in `folder` matching `pattern`.
std::vector<std::wstring> ItemsIn(const std::wstring& folder, const std::wstring& pattern);
std::wstring SystemFolder();
std::wstring ProgramFilesFolder();
// Makes `link` a symbolic link to `target` with the system's own ln, which
// Wine starts as it starts any program (Wine makes no Windows links); false
// when it cannot. The Unix names go through the Unix code page: Latin paths
// only.
bool MakeUnixLink(const std::wstring& target, const std::wstring& link);
// A link made so for the life of the object, then removed with the system's
// rm (Wine cannot remove a link to a folder, and removing the scratch folder
// would follow it and leave it dangling for the next test of that name).
class UnixLink {
 public:
  UnixLink(const std::wstring& target, const std::wstring& link);
  ~UnixLink();
  UnixLink(const UnixLink&) = delete;
  UnixLink& operator=(const UnixLink&) = delete;
  bool made() const { return made_; }

 private:
  std::wstring link_;
  std::string unixName_;
  bool made_ = false;
};
// Where the deployment puts the uninstaller: "<Program Files>\TarniGPS\"
// (removed before and after each test, as the scratch folder is).
std::wstring UninstallerFolder();

// The uninstall entry that the deployment registers (HKLM, 64-bit view).
inline constexpr wchar_t kUninstallKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\TarniGPS";
void DeleteUninstallEntry();

// Whether a stand-in product is installed.
bool ProductInstalled(const wchar_t* productCode);
// Removes every stand-in product that is installed (msiexec /x, silently).
void UninstallStandinProducts();
// Closes the stand-in shell windows and ends their processes.
void EndStandinShells();
// Lines of the stand-in shell's record in `folder` (ending with a
// backslash): "start <command line>", "folder <working folder>", "end".
std::vector<std::string> StandinShellRecord(const std::wstring& folder);
// The record's folder line as it should be for `folder`, and a recorded
// line without a trailing backslash (Wine may or may not write one).
std::string FolderLine(const std::wstring& folder);
std::string WithoutTrailingBackslash(std::string line);

// The shell class's registration in both registry views: saved and cleared
// when made, restored when destroyed.
class ShellClassRegistration {
 public:
  ShellClassRegistration();
  ~ShellClassRegistration();
  ShellClassRegistration(const ShellClassRegistration&) = delete;
  ShellClassRegistration& operator=(const ShellClassRegistration&) = delete;

  // Writes the LocalServer32 default value (view: KEY_WOW64_64KEY or KEY_WOW64_32KEY).
  static void SetDefault(DWORD type, const std::wstring& value, REGSAM view = KEY_WOW64_64KEY);
  static void SetDefaultDword(DWORD value, REGSAM view = KEY_WOW64_64KEY);
  static void SetNamed(const std::wstring& name, const std::wstring& value, REGSAM view = KEY_WOW64_64KEY);
  static void CreateKeyOnly(REGSAM view = KEY_WOW64_64KEY);
  static void Clear();
  // Writes the default value among the user's own classes (HKCU); removed
  // when the registration is destroyed.
  static void SetUserDefault(const std::wstring& value);
  // The default value in the 64-bit view, if the key and value exist.
  static std::optional<std::wstring> ReadDefault();

 private:
  struct Value {
    std::wstring name;
    DWORD type = 0;
    std::vector<BYTE> data;
  };
  struct Saved {
    bool classKey = false;
    bool serverKey = false;
    std::vector<Value> values;
  };
  Saved saved_[2];
};

// While it lives, no program can reach the desktop's shell windows
// (IShellWindows): their class is redirected (TreatAs) to a class that no
// one serves, as on a machine where no desktop shell runs.
class DesktopShellWithheld {
 public:
  DesktopShellWithheld();
  ~DesktopShellWithheld();
  DesktopShellWithheld(const DesktopShellWithheld&) = delete;
  DesktopShellWithheld& operator=(const DesktopShellWithheld&) = delete;

 private:
  bool classKeyExisted_ = false;
};

// Points the user's desktop folder at a folder of the test and restores it.
class DesktopRedirect {
 public:
  explicit DesktopRedirect(const std::wstring& folder);
  ~DesktopRedirect();
  DesktopRedirect(const DesktopRedirect&) = delete;
  DesktopRedirect& operator=(const DesktopRedirect&) = delete;

 private:
  std::optional<std::wstring> old_;
};

// Base of the installer's tests: a scratch folder with an install medium
// ("Носитель 1", with Installer.exe, data\ and ZERIrededez\), a folder that
// the program gets as its TEMP, and a clean shell registration; afterwards
// the program is ended and every trace removed.
class InstallerTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The medium (ends with a backslash) and its parts.
  const std::wstring& medium() const { return medium_; }
  std::wstring sourceFolder() const { return medium_ + L"ZERIrededez\\"; }
  const std::wstring& scratch() const { return scratch_; }
  // The folder the program gets as its TEMP (ends with a backslash).
  const std::wstring& temp() const { return temp_; }

  // Makes a bare medium (Installer.exe only) in `folder` (ending with a
  // backslash) and uses it from now on.
  void MoveMedium(const std::wstring& folder);
  // Puts the shell package into data\ (a stand-in package of the build).
  void PutShellPackage(const std::wstring& package = kShellPackageName);
  // Puts a stand-in package of the build into the medium under `name`.
  void PutPackage(const std::wstring& package, const std::wstring& name);
  // Makes a shell folder "<scratch>Shell Folder\" with StandinShell.exe and
  // Plugins\, and returns the executable's path.
  std::wstring MakeFakeShell();
  // Registers the fake shell (quoted path) as installed.
  std::wstring RegisterFakeShell();

  // Writes the medium's payload list into its Installer.exe, with the
  // same code as the medium's assembly and scripts/medium --seal
  // (medium/seal): what the medium holds now is what the program trusts.
  // StartInstaller does it first unless sealMedium_ is false.
  void SealMedium() const;
  // Starts the program from the medium; extra environment as for InstallerApp.
  void StartInstaller(std::vector<std::pair<std::wstring, std::wstring>> environment = {},
                      const std::wstring& arguments = {});
  // The environment the program gets from StartInstaller (TEMP and TMP of
  // the test, a stand-in shell that ends by itself) plus `extra`.
  std::vector<std::pair<std::wstring, std::wstring>> ProgramEnvironment(
      std::vector<std::pair<std::wstring, std::wstring>> extra = {}) const;
  // Expects one message box of the program with `text` and its caption, and
  // presses OK.
  void ExpectMessage(const std::wstring& text, std::chrono::milliseconds timeout = std::chrono::seconds(30));
  // The Windows Installer logs written since the test began (in log
  // folders "%SystemRoot%\Temp\TarniGPS-*" made meanwhile).
  std::vector<std::wstring> Logs() const;
  // Log folders made since the test began.
  std::vector<std::wstring> NewLogFolders() const;

  InstallerApp app_;
  std::optional<ShellClassRegistration> registration_;
  std::wstring holdFile_;  // set by tests that hold a package open
  bool sealMedium_ = true;  // false: the program is started as built, without a list

 private:
  std::wstring scratch_;
  std::wstring medium_;
  std::wstring temp_;
  std::vector<std::wstring> logFoldersBefore_;
};

// The message box text's first line, and the rest.
std::wstring FirstLine(const std::wstring& text);
std::wstring AfterFirstLine(const std::wstring& text);
// Whether the text after a message's first line names one of `logs` (full
// paths; case does not matter).
bool MessageNamesLog(const std::wstring& text, const std::vector<std::wstring>& logs);

}  // namespace tarni::test
