// The installer's Windows-layer routines called directly in the test's own
// process: the grant on the handoff file, the registry key the shell lookup
// opens, and how the installed shell is started.
#include <thread>

#include "ShellLookup.h"
#include "ShellStart.h"
#include "Deployment.h"
#include "installer_fixture.h"
#include "tarni/win/handles.h"
#include "tarni/win/text.h"

namespace tarni::test {
namespace {

using namespace std::chrono_literals;
using tarni::win::Narrow;
using tarni::win::UniqueKey;
namespace installer = tarni::installer;

// The key's full name in the registry's own namespace
// ("\REGISTRY\MACHINE\..."), as the kernel names the open key.
std::wstring KernelName(HKEY key) {
  using NtQueryKeyFn = LONG(NTAPI*)(HANDLE, int, void*, ULONG, ULONG*);
  auto query = reinterpret_cast<NtQueryKeyFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryKey")));
  if (!query) return {};
  constexpr int kKeyNameInformation = 3;
  std::vector<BYTE> buffer(4096);
  ULONG size = 0;
  if (query(key, kKeyNameInformation, buffer.data(), static_cast<ULONG>(buffer.size()), &size) < 0) return {};
  const ULONG bytes = *reinterpret_cast<const ULONG*>(buffer.data());
  std::wstring name(reinterpret_cast<const wchar_t*>(buffer.data() + sizeof(ULONG)), bytes / sizeof(wchar_t));
  CharUpperW(name.data());
  return name;
}

using InstallerSystemTest = InstallerTest;

TEST_F(InstallerSystemTest, TheLookupOpensTheMachinesClassesAndIgnoresTheUsers) {
  const std::wstring exe = MakeFakeShell();
  // A registration that the user's own programs could write, without
  // elevation: not looked at.
  const std::wstring quoted = L"\"" + exe + L"\"";
  ShellClassRegistration::SetUserDefault(quoted);
  // Tests run as an administrator, as the installer does.
  EXPECT_EQ(installer::ClassesRoot::Machine, installer::ClassesRootForThisProcess());
  EXPECT_EQ(installer::LookupOutcome::NotInstalled, installer::LookUpShell().outcome);

  // The machine's registration is found, and the key opened is the machine's
  // in either view.
  ShellClassRegistration::SetDefault(REG_SZ, quoted, KEY_WOW64_32KEY);
  ShellClassRegistration::SetDefault(REG_SZ, quoted, KEY_WOW64_64KEY);
  const installer::LookupResult found = installer::LookUpShell();
  EXPECT_EQ(installer::LookupOutcome::Installed, found.outcome);
  EXPECT_EQ(Narrow(exe), found.serverPath);
  for (const REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) {
    const UniqueKey key = installer::OpenServerKey(installer::ClassesRoot::Machine, view);
    ASSERT_TRUE(key) << view;
    const std::wstring name = KernelName(key.get());
    EXPECT_EQ(0u, name.rfind(L"\\REGISTRY\\MACHINE\\SOFTWARE\\CLASSES\\", 0)) << Narrow(name);
    EXPECT_NE(std::wstring::npos, name.find(L"\\CLSID\\{1FE40EA0-BCD0-4235-B5F1-72123E3BA724}\\LOCALSERVER32"))
        << Narrow(name);
  }
}

TEST_F(InstallerSystemTest, UsersGrantOnTheHandoffFileIsAcceptedAndRepeatable) {
  // Wine keeps no file permissions: what shows here is that the calls are
  // accepted, on a Cyrillic path, again over an earlier grant, and that the
  // file is left as it was; the permissions themselves need a real Windows.
  const std::wstring folder = scratch() + L"Плагины\\";
  MakeFolders(folder);
  const std::wstring file = folder + L"Tarni.bin";
  const std::string content("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f\x10", 16);
  ASSERT_TRUE(WriteWholeFile(file, content));
  EXPECT_TRUE(installer::GrantUsersReadWrite(file));
  EXPECT_TRUE(installer::GrantUsersReadWrite(file));
  EXPECT_EQ(content, ReadWholeFile(file));
  EXPECT_EQ(std::vector<std::wstring>{file}, ItemsIn(folder, L"*.*"));
  EXPECT_FALSE(installer::GrantUsersReadWrite(folder + L"Missing.bin"));
}

// Lines of the stand-in shell's record beside `exe`.
std::vector<std::string> RecordOf(const std::wstring& exe) {
  return StandinShellRecord(exe.substr(0, exe.find_last_of(L'\\') + 1));
}

TEST_F(InstallerSystemTest, ShellStartedOnceThroughTheDesktopShellInItsFolder) {
  const std::wstring exe = MakeFakeShell();
  const std::wstring folder = exe.substr(0, exe.find_last_of(L'\\') + 1);
  const tarni::win::ComApartment apartment;
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(installer::StartRoute::DesktopShell, installer::StartAsDesktopUser(exe, installer::WaitStyle{}));
  EXPECT_LT(std::chrono::steady_clock::now() - started, 10s) << "the start was waited for";
  ASSERT_TRUE(WaitUntil([&] { return RecordOf(exe).size() >= 2; }, 15s)) << "the shell was not started";
  std::this_thread::sleep_for(500ms);
  const auto record = RecordOf(exe);
  ASSERT_EQ(2u, record.size()) << "started more than once, or ended at once";
  EXPECT_NE(std::string::npos, record[0].find(Narrow(exe))) << record[0];
  EXPECT_EQ(FolderLine(folder), WithoutTrailingBackslash(record[1]));
}

TEST_F(InstallerSystemTest, WithoutADesktopShellTheShellIsStartedDirectlyOnceAndWaitedFor) {
  const std::wstring exe = MakeFakeShell();
  const std::wstring folder = exe.substr(0, exe.find_last_of(L'\\') + 1);
  const DesktopShellWithheld withheld;
  const tarni::win::ComApartment apartment;
  bool started = true;
  EXPECT_FALSE(installer::StartThroughDesktopShell(exe, folder, started));
  EXPECT_FALSE(started);
  EXPECT_TRUE(RecordOf(exe).empty());

  // The stand-in ends by itself after a second: the start returns after it.
  SetEnvironmentVariableW(L"TARNI_STANDIN_SHELL_MS", L"1000");
  EXPECT_EQ(installer::StartRoute::Direct, installer::StartAsDesktopUser(exe, installer::WaitStyle{}));
  SetEnvironmentVariableW(L"TARNI_STANDIN_SHELL_MS", nullptr);
  const auto record = RecordOf(exe);
  ASSERT_EQ(3u, record.size()) << "not started once, or not waited for";
  EXPECT_NE(std::string::npos, record[0].find(Narrow(exe))) << record[0];
  EXPECT_EQ(FolderLine(folder), WithoutTrailingBackslash(record[1]));
  EXPECT_EQ("end", record[2]);
}

}  // namespace
}  // namespace tarni::test
