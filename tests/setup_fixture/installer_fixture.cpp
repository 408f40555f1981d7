// Set-up and take-down for the installer's tests; see installer_fixture.h.
#include "installer_fixture.h"

#include <msi.h>
#include <shlobj.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include <filesystem>

#include "build_path.h"
#include "seal_folder.h"
#include "file_tree.h"
#include "tarni/win/handles.h"
#include "tarni/win/text.h"

namespace tarni::test {
namespace {

using namespace std::chrono_literals;
using tarni::win::UniqueHandle;
using tarni::win::UniqueKey;
using tarni::uidriver::RemoveTree;
using tarni::uidriver::WindowsPath;

const wchar_t* const kStandinProducts[] = {kShellProduct,  kHoldProduct,        kOmsk1Product,   kOmsk2Product,
                                           kKazanProduct,  kNovosibirskProduct, kFailingProduct, kCancelProduct,
                                           kRestartKazanProduct, kRestartOmskProduct};

std::wstring ServerKey() { return std::wstring(kShellClassKey) + L"\\LocalServer32"; }

// Opens the key or creates it with its missing parents, in the registry view given. It is opened
// for writing values only. A failure is recorded without ending the test, and the returned key is
// then empty.
UniqueKey CreateServerKey(REGSAM view) {
  UniqueKey key;
  EXPECT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_LOCAL_MACHINE, ServerKey().c_str(), 0, nullptr, 0,
                                           KEY_SET_VALUE | view, nullptr, key.put(), nullptr));
  return key;
}

// The size in bytes of a string registry value, with its terminating null.
DWORD StringBytes(const std::wstring& value) {
  // For example, "abc" takes (3 + 1) * 2 = 8 bytes.
  return static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));
}

// Writes a string value (`name` null: the default value) of the server key.
void SetServerString(REGSAM view, const wchar_t* name, DWORD type, const std::wstring& value) {
  UniqueKey key = CreateServerKey(view);
  EXPECT_EQ(ERROR_SUCCESS, RegSetValueExW(key.get(), name, 0, type, reinterpret_cast<const BYTE*>(value.c_str()),
                                          StringBytes(value)));
}

// Runs msiexec with `arguments` and waits (bounded; killed when the time is
// up); its exit code.
DWORD RunMsiexec(const std::wstring& arguments) {
  tarni::uidriver::LaunchOptions options;
  options.arguments = arguments;
  tarni::uidriver::Process msiexec = tarni::uidriver::Launch(SystemFolder() + L"msiexec.exe", options);
  if (!msiexec) return GetLastError();
  // A run that gives no exit code within 60 seconds yields WAIT_TIMEOUT, which is not the code
  // UninstallStandinProducts retries on.
  return msiexec.WaitForExit(60000).value_or(WAIT_TIMEOUT);
}

// Together with the process id this gives each test of a run a scratch folder of its own.
std::atomic<int> scratchCounter{0};

}  // namespace

std::wstring InstallerExe() { return WindowsPath(TARNI_INSTALLER_EXE); }
std::wstring UninstallExe() { return WindowsPath(TARNI_UNINSTALL_EXE); }
std::wstring StandinShellExe() { return WindowsPath(TARNI_STANDIN_SHELL_EXE); }
std::wstring PackageFile(const std::wstring& name) { return WindowsPath(TARNI_PACKAGES_DIR) + L"\\" + name; }
std::wstring LokamirExe() {
  const char* path = TARNI_LOKAMIR_EXE;
  return *path ? WindowsPath(path) : std::wstring();
}

bool FileExists(const std::wstring& path) {
  const DWORD a = GetFileAttributesW(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool FolderExists(const std::wstring& path) {
  const DWORD a = GetFileAttributesW(path.c_str());
  // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit included, so without the first
  // check a missing path would pass for a folder.
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool WriteWholeFile(const std::wstring& path, const std::string& content) {
  UniqueHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  DWORD written = 0;
  // The count is compared as well, so a short write is reported as a failure. The content goes out
  // byte for byte, zeros included.
  return WriteFile(file.get(), content.data(), static_cast<DWORD>(content.size()), &written, nullptr) &&
         written == content.size();
}

// An existing target is overwritten. The assertion leaves only this helper, so a caller that must
// not go on after a failed copy has to check HasFatalFailure itself.
void CopyOrFail(const std::wstring& from, const std::wstring& to) {
  ASSERT_TRUE(CopyFileW(from.c_str(), to.c_str(), FALSE))
      << tarni::win::Narrow(from) << " -> " << tarni::win::Narrow(to) << ": error " << GetLastError();
}

void MakeFolders(const std::wstring& path) {
  for (size_t i = path.find(L'\\', 3); i != std::wstring::npos; i = path.find(L'\\', i + 1))
    CreateDirectoryW(path.substr(0, i).c_str(), nullptr);
  CreateDirectoryW(path.c_str(), nullptr);
}

// The folder must end in a backslash, since pattern and names are appended directly. The results
// are full paths of files and folders alike, without a trailing backslash, and the list is empty
// when nothing matches.
std::vector<std::wstring> ItemsIn(const std::wstring& folder, const std::wstring& pattern) {
  std::vector<std::wstring> items;
  WIN32_FIND_DATAW data;
  const tarni::win::UniqueFind find(FindFirstFileW((folder + pattern).c_str(), &data));
  if (!find) return items;
  do {
    const std::wstring name = data.cFileName;
    if (name != L"." && name != L"..") items.push_back(folder + name);
  } while (FindNextFileW(find.get(), &data));
  return items;
}

std::wstring SystemFolder() {
  wchar_t path[MAX_PATH];
  const UINT n = GetSystemDirectoryW(path, MAX_PATH);
  return std::wstring(path, n) + L"\\";
}

// This is the Temp folder under Windows, not the user's own; the log folders are looked for here
// both before and after the installer runs.
std::wstring SystemTempFolder() {
  wchar_t path[MAX_PATH];
  const UINT n = GetSystemWindowsDirectoryW(path, MAX_PATH);
  return std::wstring(path, n) + L"\\Temp\\";
}

std::wstring ProgramFilesFolder() {
  wchar_t path[MAX_PATH] = {};
  SHGetFolderPathW(nullptr, CSIDL_PROGRAM_FILES, nullptr, SHGFP_TYPE_CURRENT, path);
  return std::wstring(path) + L"\\";
}

std::wstring UninstallerFolder() { return ProgramFilesFolder() + L"TarniGPS\\"; }

// Errors are ignored because any of these keys may be absent. The uninstall key is deleted in both
// registry views. For .kml only the OpenWithProgids subkey goes, while the other keys in the list
// go with all they contain.
void DeleteUninstallEntry() {
  RegDeleteKeyExW(HKEY_LOCAL_MACHINE, kUninstallKey, KEY_WOW64_64KEY, 0);
  RegDeleteKeyExW(HKEY_LOCAL_MACHINE, kUninstallKey, KEY_WOW64_32KEY, 0);
  // What the deployment registers for .gpx, .kml and geo: links.
  for (const wchar_t* key : {L"Software\\Classes\\TarniGPS.Position", L"Software\\TarniGPS",
                             L"Software\\Classes\\.gpx", L"Software\\Classes\\.kml\\OpenWithProgids",
                             L"Software\\Classes\\geo"})
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, key);
  // RegisteredApplications is shared, with one value for each program, so only this value is
  // removed and the key stays.
  RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, L"Software\\RegisteredApplications", L"TarniGPS");
}

bool ProductInstalled(const wchar_t* productCode) {
  // Only a fully installed product counts; one that is unknown or merely advertised does not.
  return MsiQueryProductStateW(productCode) == INSTALLSTATE_DEFAULT;
}

void UninstallStandinProducts() {
  for (const wchar_t* product : kStandinProducts) {
    // The state is asked before each attempt, so a product that is not installed costs no msiexec
    // run. Any result other than "already running" ends the attempts for this product; otherwise
    // there are up to ten, half a second apart.
    for (int attempt = 0; attempt < 10 && ProductInstalled(product); ++attempt) {
      // 1618: an installation of the test (a held package) is still ending.
      if (RunMsiexec(std::wstring(L"/x ") + product + L" /qn") != ERROR_INSTALL_ALREADY_RUNNING) break;
      std::this_thread::sleep_for(500ms);
    }
  }
  // The folders go after the uninstalls, to clear what those leave behind.
  RemoveTree(ProgramFilesFolder() + L"Tarni Stand-in Shell");
  RemoveTree(ProgramFilesFolder() + L"Tarni Stand-in Bases");
}

std::vector<std::string> StandinShellRecord(const std::wstring& folder) {
  const std::string text = ReadWholeFile(folder + L"standin_shell.log");
  std::vector<std::string> lines;
  // Splits at CR LF and keeps a last line that has none: "a\r\nb" gives "a" and "b". A break at
  // the very end adds no empty line, because start then equals the size and the loop stops.
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

std::string FolderLine(const std::wstring& folder) {
  return "folder " + WithoutTrailingBackslash(tarni::win::Narrow(folder));
}

std::string WithoutTrailingBackslash(std::string line) {
  if (!line.empty() && line.back() == '\\') line.pop_back();
  return line;
}

void EndStandinShells() {
  // Each round deals with one window, so at most three shells are ended.
  for (int round = 0; round < 3; ++round) {
    HWND window = FindWindowW(L"TarniStandinShell", nullptr);
    if (!window) return;
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    // The handle is taken before the close is posted; afterwards the process might be gone and its
    // id of no use. SYNCHRONIZE is needed for the wait and PROCESS_TERMINATE for a shell that
    // ignores the close.
    UniqueHandle process(OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, pid));
    PostMessageW(window, WM_CLOSE, 0, 0);
    if (process && WaitForSingleObject(process.get(), 3000) != WAIT_OBJECT_0) TerminateProcess(process.get(), 1);
    // Without this wait the next round could find the same dying window again and use up its turn.
    WaitUntil([&] { return !IsWindow(window); }, 3s);
  }
}

// --- Shell class registration ----------------------------------------------

namespace {
// The position in this array is also the index into saved_, so the constructor and the destructor
// must go through it in the same order.
constexpr REGSAM kViews[2] = {KEY_WOW64_64KEY, KEY_WOW64_32KEY};
}

// Saves the server key's values from both registry views and then clears the key, so a test starts
// with no shell registered. Whether the class key existed is kept separately, because the
// destructor must know if it may delete that key.
ShellClassRegistration::ShellClassRegistration() {
  for (int i = 0; i < 2; ++i) {
    UniqueKey classKey;
    saved_[i].classKey = RegOpenKeyExW(HKEY_LOCAL_MACHINE, kShellClassKey, 0, KEY_READ | kViews[i],
                                       classKey.put()) == ERROR_SUCCESS;
    UniqueKey serverKey;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, ServerKey().c_str(), 0, KEY_READ | kViews[i], serverKey.put()) !=
        ERROR_SUCCESS)
      continue;
    saved_[i].serverKey = true;
    for (DWORD index = 0;; ++index) {
      wchar_t name[256];
      DWORD nameLength = static_cast<DWORD>(std::size(name));
      DWORD type = 0;
      DWORD size = 0;
      // Called without a data buffer, this tells the type and size of the value; the second call
      // below fetches the bytes. An error, normally the end of the values, stops the loop.
      if (RegEnumValueW(serverKey.get(), index, name, &nameLength, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
        break;
      Value value{std::wstring(name, nameLength), type, std::vector<BYTE>(size)};
      // The first call replaced the capacity with the length of the name it found, which leaves no
      // room for the null. It has to be 256 again or the second call would fail.
      nameLength = static_cast<DWORD>(std::size(name));
      RegEnumValueW(serverKey.get(), index, name, &nameLength, nullptr, &type, value.data.data(), &size);
      value.data.resize(size);
      saved_[i].values.push_back(std::move(value));
    }
  }
  Clear();
}

// First removes what the test registered, then puts the saved values back. The per-user key is
// deleted whole, with nothing saved from it, as SetUserDefault is what writes there.
ShellClassRegistration::~ShellClassRegistration() {
  Clear();
  RegDeleteTreeW(HKEY_CURRENT_USER, kShellClassKey);
  for (int i = 0; i < 2; ++i) {
    // There are three cases for each view. If the server key existed, it is made again with its
    // values; if only the class key existed, that key is left alone; if neither did, the class key
    // is deleted too.
    if (saved_[i].serverKey) {
      UniqueKey key;
      if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, ServerKey().c_str(), 0, nullptr, 0, KEY_SET_VALUE | kViews[i], nullptr,
                          key.put(), nullptr) == ERROR_SUCCESS)
        for (const auto& v : saved_[i].values)
          RegSetValueExW(key.get(), v.name.empty() ? nullptr : v.name.c_str(), 0, v.type, v.data.data(),
                         static_cast<DWORD>(v.data.size()));
    } else if (!saved_[i].classKey) {
      // Our class key goes only if nothing else lives under it.
      RegDeleteKeyExW(HKEY_LOCAL_MACHINE, kShellClassKey, kViews[i], 0);
    }
  }
}

// RegDeleteTreeW takes no registry view, so the class key is opened in the wanted view and the
// deletion goes through that handle. The class key itself stays, and a missing one is no error.
void ShellClassRegistration::Clear() {
  for (REGSAM view : kViews) {
    UniqueKey classKey;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kShellClassKey, 0, KEY_ALL_ACCESS | view, classKey.put()) == ERROR_SUCCESS)
      RegDeleteTreeW(classKey.get(), L"LocalServer32");
  }
}

// The type is written as given while the data is always a null-terminated string, so a test can
// register a REG_EXPAND_SZ command as well.
void ShellClassRegistration::SetDefault(DWORD type, const std::wstring& value, REGSAM view) {
  SetServerString(view, nullptr, type, value);
}

void ShellClassRegistration::SetUserDefault(const std::wstring& value) {
  EXPECT_EQ(ERROR_SUCCESS, RegSetKeyValueW(HKEY_CURRENT_USER, ServerKey().c_str(), nullptr, REG_SZ, value.c_str(),
                                           StringBytes(value)));
}

// Puts a number where a command string belongs; ReadDefault returns nothing for such a value.
void ShellClassRegistration::SetDefaultDword(DWORD value, REGSAM view) {
  UniqueKey key = CreateServerKey(view);
  EXPECT_EQ(ERROR_SUCCESS,
            RegSetValueExW(key.get(), nullptr, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value));
}

void ShellClassRegistration::SetNamed(const std::wstring& name, const std::wstring& value, REGSAM view) {
  SetServerString(view, name.c_str(), REG_SZ, value);
}

// The returned handle closes at once and leaves a server key to which no value was added.
void ShellClassRegistration::CreateKeyOnly(REGSAM view) { CreateServerKey(view); }

// Reads the 64-bit view only, whatever view a test has written to. Nothing is returned for a
// missing key, a missing value or one that does not fit in the buffer.
std::optional<std::wstring> ShellClassRegistration::ReadDefault() {
  UniqueKey key;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, ServerKey().c_str(), 0, KEY_READ | KEY_WOW64_64KEY, key.put()) != ERROR_SUCCESS)
    return std::nullopt;
  wchar_t value[1024];
  DWORD size = sizeof value;
  if (RegGetValueW(key.get(), nullptr, nullptr, RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS)
    return std::nullopt;
  return std::wstring(value);
}

// --- Desktop shell --------------------------------------------------------------

namespace {
constexpr wchar_t kShellWindowsKey[] = L"Software\\Classes\\CLSID\\{9BA05972-F6A8-11CF-A442-00A0C90A8F39}";
constexpr wchar_t kNobodysClass[] = L"{7A3C2F4E-5B1D-4E8A-9C6F-0D2E4B6A8C10}";
}  // namespace

// TreatAs makes COM use another class in place of the one asked for. While no server is registered
// for the class named there, creating the shell windows object fails, as it would without a
// desktop shell.
DesktopShellWithheld::DesktopShellWithheld() {
  UniqueKey existing;
  // This has to be asked before the value is set, because RegSetKeyValueW creates the missing keys
  // on the way and the class key would then seem to have been there.
  classKeyExisted_ = RegOpenKeyExW(HKEY_LOCAL_MACHINE, kShellWindowsKey, 0, KEY_READ, existing.put()) == ERROR_SUCCESS;
  const std::wstring key = std::wstring(kShellWindowsKey) + L"\\TreatAs";
  EXPECT_EQ(ERROR_SUCCESS, RegSetKeyValueW(HKEY_LOCAL_MACHINE, key.c_str(), nullptr, REG_SZ, kNobodysClass,
                                           StringBytes(kNobodysClass)));
}

DesktopShellWithheld::~DesktopShellWithheld() {
  // A class key that was there before loses only the TreatAs subkey; one that came into being here
  // is removed whole.
  if (classKeyExisted_)
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, (std::wstring(kShellWindowsKey) + L"\\TreatAs").c_str());
  else
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, kShellWindowsKey);
}

// --- Desktop ------------------------------------------------------------------

namespace {
constexpr wchar_t kUserShellFolders[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
}

DesktopRedirect::DesktopRedirect(const std::wstring& folder) {
  wchar_t value[1024];
  DWORD size = sizeof value;
  // RRF_NOEXPAND keeps a value such as %USERPROFILE%\Desktop as it is written, so the destructor
  // puts back the variable and not its expansion. If there was no value, old_ stays empty and the
  // destructor deletes the one set here.
  if (RegGetValueW(HKEY_CURRENT_USER, kUserShellFolders, L"Desktop", RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ |
                   RRF_NOEXPAND, nullptr, value, &size) == ERROR_SUCCESS)
    old_ = value;
  EXPECT_EQ(ERROR_SUCCESS, RegSetKeyValueW(HKEY_CURRENT_USER, kUserShellFolders, L"Desktop", REG_EXPAND_SZ,
                                           folder.c_str(), StringBytes(folder)));
}

DesktopRedirect::~DesktopRedirect() {
  if (old_)
    RegSetKeyValueW(HKEY_CURRENT_USER, kUserShellFolders, L"Desktop", REG_EXPAND_SZ, old_->c_str(),
                    StringBytes(*old_));
  else
    RegDeleteKeyValueW(HKEY_CURRENT_USER, kUserShellFolders, L"Desktop");
}

// --- The test base ----------------------------------------------------------

void InstallerTest::SetUp() {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  scratch_ = std::wstring(temp) + L"tarni-installer-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
             std::to_wstring(++scratchCounter) + L"\\";
  RemoveTree(scratch_);
  medium_ = scratch_ + L"Носитель 1\\";
  temp_ = scratch_ + L"temp\\";
  MakeFolders(medium_ + L"data");
  MakeFolders(sourceFolder());
  MakeFolders(temp_);
  // Must be taken before the installer runs: NewLogFolders reports what is not in this list, and
  // TearDown deletes what it reports.
  logFoldersBefore_ = ItemsIn(SystemTempFolder(), L"TarniGPS-*");
  // Leftovers of an earlier run that was cut short.
  EndStandinShells();
  // The shells are ended before this because the file of a running program cannot be deleted.
  UninstallStandinProducts();
  DeleteUninstallEntry();
  RemoveTree(UninstallerFolder());
  // Saved only after the clean-up, so that a registration which goes away with a leftover product
  // is not recorded as the machine's own and put back later.
  registration_.emplace();

  CopyOrFail(InstallerExe(), medium_ + L"Installer.exe");
  // The maker's files: any content will do, the viewer is the real one when built.
  ASSERT_TRUE(WriteWholeFile(sourceFolder() + L"Markolin.dgxpi", "[Plugin]\r\nName=Markolin\r\n"));
  ASSERT_TRUE(WriteWholeFile(sourceFolder() + L"Tarni.bin", std::string("\x01\x02\x03\x04\x05\x06\x07\x08"
                                                                          "\x09\x0a\x0b\x0c\x0d\x0e\x0f\x10", 16)));
  ASSERT_TRUE(WriteWholeFile(sourceFolder() + L"Markolin.dll", "MZ stand-in for the maker's plug-in library"));
  // The setting may name a viewer that has not been built, so the file itself is checked too.
  if (!LokamirExe().empty() && FileExists(LokamirExe()))
    CopyOrFail(LokamirExe(), sourceFolder() + L"Lokamir.exe");
  else
    ASSERT_TRUE(WriteWholeFile(sourceFolder() + L"Lokamir.exe", "MZ stand-in for the viewer"));
  ASSERT_TRUE(WriteWholeFile(sourceFolder() + L"point_f.png", "\x89PNG\r\n\x1a\n stand-in picture"));
  CopyOrFail(UninstallExe(), sourceFolder() + L"Uninstall.exe");
}

void InstallerTest::TearDown() {
  // The hold file goes before the uninstalls, which have to retry as long as an installation of
  // the test is still ending.
  if (!holdFile_.empty()) DeleteFileW(holdFile_.c_str());
  // The installer runs from the scratch folder, and its file could not be deleted there while it
  // is running.
  app_.Kill();
  EndStandinShells();
  UninstallStandinProducts();
  DeleteUninstallEntry();
  RemoveTree(UninstallerFolder());
  // Restores the saved registration after the products are gone, so that their removal cannot take
  // the restored values away again.
  registration_.reset();
  RemoveTree(scratch_);
  for (const std::wstring& folder : NewLogFolders()) RemoveTree(folder);
}

// Compares full paths with the list from SetUp, so folders that were there before the test are
// neither read nor deleted.
std::vector<std::wstring> InstallerTest::NewLogFolders() const {
  std::vector<std::wstring> folders;
  for (const std::wstring& folder : ItemsIn(SystemTempFolder(), L"TarniGPS-*"))
    if (std::find(logFoldersBefore_.begin(), logFoldersBefore_.end(), folder) == logFoldersBefore_.end())
      folders.push_back(folder);
  return folders;
}

std::vector<std::wstring> InstallerTest::Logs() const {
  std::vector<std::wstring> logs;
  // ItemsIn returns folders without a trailing backslash but needs one, so it is added here. Only
  // logs directly inside a log folder are found.
  for (const std::wstring& folder : NewLogFolders())
    for (std::wstring& log : ItemsIn(folder + L"\\", L"*.log")) logs.push_back(std::move(log));
  return logs;
}

// The folder must end in a backslash. Packages put before the move stay in the old folder, so move
// first and then put them. TearDown does not remove a medium outside the scratch folder.
void InstallerTest::MoveMedium(const std::wstring& folder) {
  medium_ = folder;
  MakeFolders(medium_ + L"data");
  CopyOrFail(InstallerExe(), medium_ + L"Installer.exe");
}

// Whatever package a test chooses, it gets the one name the shell package has on the medium, so a
// second call replaces the first.
void InstallerTest::PutShellPackage(const std::wstring& package) {
  CopyOrFail(PackageFile(package), medium_ + L"data\\" + kShellPackageName);
}

// The name is relative to the root of the medium, and a folder in it must exist already.
void InstallerTest::PutPackage(const std::wstring& package, const std::wstring& name) {
  CopyOrFail(PackageFile(package), medium_ + name);
}

std::wstring InstallerTest::MakeFakeShell() {
  const std::wstring folder = scratch_ + L"Shell Folder\\";
  MakeFolders(folder + L"Plugins");
  CopyOrFail(StandinShellExe(), folder + L"StandinShell.exe");
  return folder + L"StandinShell.exe";
}

std::wstring InstallerTest::RegisterFakeShell() {
  const std::wstring exe = MakeFakeShell();
  // The quotes are needed because the path contains "Shell Folder": without them the command could
  // be split at the space.
  ShellClassRegistration::SetDefault(REG_SZ, L"\"" + exe + L"\"");
  return exe;
}

std::vector<std::pair<std::wstring, std::wstring>> InstallerTest::ProgramEnvironment(
    std::vector<std::pair<std::wstring, std::wstring>> environment) const {
  // The trailing backslash is cut off, as these variables normally have none. Files the installer
  // puts in its temporary folder thus land in the scratch folder, which TearDown removes.
  environment.emplace_back(L"TEMP", temp_.substr(0, temp_.size() - 1));
  environment.emplace_back(L"TMP", temp_.substr(0, temp_.size() - 1));
  environment.emplace_back(L"TARNI_STANDIN_SHELL_MS", L"20000");
  return environment;
}

void InstallerTest::SealMedium() const {
  // The result is an error text, so an empty optional means success.
  const std::optional<std::string> error = tarni::medium::SealMedium(std::filesystem::path(medium_));
  ASSERT_FALSE(error) << *error;
}

void InstallerTest::StartInstaller(std::vector<std::pair<std::wstring, std::wstring>> environment,
                                   const std::wstring& arguments) {
  // Sealed here and not in SetUp, because tests go on putting packages on the medium until they
  // start the installer.
  if (sealMedium_) SealMedium();
  // A failed assertion in SealMedium returns only from that function, so without this check the
  // installer would start all the same.
  if (HasFatalFailure()) return;
  // Started from outside the medium, so that a package named without its
  // folder is not found by chance in the working folder.
  ASSERT_TRUE(app_.Start(medium_ + L"Installer.exe", scratch_, ProgramEnvironment(std::move(environment)), arguments))
      << tarni::win::Narrow(app_.error());
}

void InstallerTest::ExpectMessage(const std::wstring& text, std::chrono::milliseconds timeout) {
  auto box = app_.WaitMessageBox(timeout);
  ASSERT_TRUE(box) << "no message box; expected: " << tarni::win::Narrow(text);
  // These checks do not end the test, so even a box with the wrong text is answered and the
  // installer is not left waiting. Only a missing box is fatal, as there is nothing to read or
  // press.
  EXPECT_EQ(tarni::win::Narrow(text), tarni::win::Narrow(box->text));
  EXPECT_EQ(tarni::win::Narrow(kInstallerCaption), tarni::win::Narrow(box->caption));
  EXPECT_TRUE(PressOk(box->window));
}

std::wstring FirstLine(const std::wstring& text) {
  const size_t end = text.find_first_of(L"\r\n");
  return end == std::wstring::npos ? text : text.substr(0, end);
}

std::wstring AfterFirstLine(const std::wstring& text) {
  const size_t end = text.find_first_of(L"\r\n");
  if (end == std::wstring::npos) return {};
  // Skips the whole run of line breaks, blank lines included: "A\r\n\r\nB" gives "B". Text with
  // nothing after the breaks gives an empty string.
  const size_t start = text.find_first_not_of(L"\r\n", end);
  return start == std::wstring::npos ? std::wstring() : text.substr(start);
}

// Looks for a log's path below the first line, ignoring letter case by lowering both sides. The
// loop takes each path by value since it changes it.
bool MessageNamesLog(const std::wstring& text, const std::vector<std::wstring>& logs) {
  std::wstring rest = AfterFirstLine(text);
  CharLowerW(rest.data());
  for (std::wstring log : logs) {
    CharLowerW(log.data());
    // An empty path would be found in any text, so it must not count.
    if (!log.empty() && rest.find(log) != std::wstring::npos) return true;
  }
  return false;
}

// --- Links ------------------------------------------------------------------

namespace {

// The Unix name of a Windows path under Wine; empty elsewhere.
std::string UnixName(const std::wstring& path) {
  using UnixNameFn = char*(CDECL*)(const wchar_t*);
  const auto unixName = reinterpret_cast<UnixNameFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  // Wine alone exports this function, so on Windows the name is empty and MakeUnixLink returns
  // false.
  if (!unixName) return {};
  char* name = unixName(path.c_str());
  if (!name) return {};
  std::string text(name);
  // Wine allocates the name on the process heap and leaves freeing it to the caller, so it is
  // copied first.
  HeapFree(GetProcessHeap(), 0, name);
  return text;
}

// Runs one of the system's own programs (Z:\bin\<name>) with these
// arguments, which Wine starts as it starts any program.
bool RunUnixProgram(const wchar_t* name, const std::wstring& arguments) {
  // Wine normally maps Z: to the root of the Unix file system, which makes Z:\bin\ln the program
  // /bin/ln.
  const std::wstring program = std::wstring(L"Z:\\bin\\") + name;
  if (!FileExists(program)) return false;
  // The command line starts with the program's name, which becomes its argument zero. It is a
  // modifiable string because CreateProcessW may write to the buffer.
  std::wstring command = std::wstring(name) + L" " + arguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &started))
    return false;
  // Both handles are closed without waiting, so true means only that the program was started;
  // callers watch for its effect.
  const tarni::win::UniqueHandle process(started.hProcess), thread(started.hThread);
  return true;
}

}  // namespace

// The target comes first and the link second, as ln expects. Both are quoted because the test
// folders have spaces in their names.
bool MakeUnixLink(const std::wstring& target, const std::wstring& link) {
  const std::string from = UnixName(target), to = UnixName(link);
  if (from.empty() || to.empty()) return false;
  if (!RunUnixProgram(L"ln", L"-s \"" + tarni::win::Widen(from) + L"\" \"" + tarni::win::Widen(to) + L"\""))
    return false;
  // Wine may report a Unix program ended before it has run.
  return WaitUntil([&] { return GetFileAttributesW(link.c_str()) != INVALID_FILE_ATTRIBUTES; },
                   std::chrono::seconds(10));
}

// The Unix name is worked out before the link is made and kept for the destructor, which does
// nothing if the link could not be made.
UnixLink::UnixLink(const std::wstring& target, const std::wstring& link) : link_(link), unixName_(UnixName(link)) {
  made_ = MakeUnixLink(target, link);
}

UnixLink::~UnixLink() {
  if (!made_) return;
  // rm takes the link itself, never what it points at.
  if (RunUnixProgram(L"rm", L"-f \"" + tarni::win::Widen(unixName_) + L"\""))
    WaitUntil([&] { return GetFileAttributesW(link_.c_str()) == INVALID_FILE_ATTRIBUTES; }, std::chrono::seconds(10));
}

}  // namespace tarni::test
