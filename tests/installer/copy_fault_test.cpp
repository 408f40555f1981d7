// The deployment's copy with failing hardware: a scratched medium whose file
// cannot be read past its middle, and a disk that fills up while a file is
// written. Run by the CTest entry installer_fault_tests, which preloads the
// fault library (faults/file_faults.c) into its Wine processes; each test
// writes the library's control file before it starts the installer.
#include <algorithm>

#include "installer_fixture.h"

#include "tarni/win/system.h"
#include "tarni/win/text.h"

namespace tarni::test {
namespace {

using namespace std::chrono_literals;
using tarni::win::Narrow;

constexpr wchar_t kDeployed[] = L"Программа GPS навигации установлена";

// The host path of a Windows path, as the fault library compares it.
std::string UnixPath(const std::wstring& path) {
  using Fn = char*(__cdecl*)(const wchar_t*);
  auto convert = reinterpret_cast<Fn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (!convert) return {};
  char* unix = convert(path.c_str());
  if (!unix) return {};
  std::string result(unix);
  HeapFree(GetProcessHeap(), 0, unix);
  return result;
}

std::string Pattern(char seed, std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(seed + i * 7 + i / 251);
  return bytes;
}

class CopyFaultTest : public InstallerTest {
 protected:
  void SetUp() override {
    wchar_t control[MAX_PATH] = L"";
    if (!GetEnvironmentVariableW(L"TARNI_FAULTS", control, MAX_PATH) || control[0] != L'/')
      GTEST_SKIP() << "run through the CTest entry installer_fault_tests, which preloads the fault library";
    control_ = L"Z:" + std::wstring(control);
    for (auto& c : control_)
      if (c == L'/') c = L'\\';
    DeleteFileW(control_.c_str());
    InstallerTest::SetUp();
    if (HasFatalFailure()) return;
    desktop_ = scratch() + L"Desktop\\";
    MakeFolders(desktop_);
    redirect_.emplace(desktop_.substr(0, desktop_.size() - 1));
    const std::wstring exe = RegisterFakeShell();
    viewer_ = exe.substr(0, exe.find_last_of(L'\\') + 1) + L"Plugins\\Tarni Ostrel\\";
  }
  void TearDown() override {
    if (!control_.empty()) DeleteFileW(control_.c_str());
    InstallerTest::TearDown();
    redirect_.reset();
  }

  // A first, sound deployment of a 300 000-byte viewer; the program is
  // closed afterwards.
  void DeployEarlierCopy() {
    ASSERT_TRUE(WriteWholeFile(sourceFolder() + L"Lokamir.exe", Pattern('A', 300000)));
    StartInstaller();
    app_.Click(kSetupGPS);
    ASSERT_NO_FATAL_FAILURE(ExpectMessage(kDeployed));
    app_.Close();
    ASSERT_TRUE(app_.WaitExit(10s));
    ASSERT_EQ(Pattern('A', 300000), ReadWholeFile(viewer_ + L"Lokamir.exe"));
    // A newer viewer on the medium, which the faulty run tries to copy.
    ASSERT_TRUE(WriteWholeFile(sourceFolder() + L"Lokamir.exe", Pattern('B', 300000)));
  }

  // The next program started meets the fault.
  void Fault(const std::string& line) {
    ASSERT_TRUE(WriteWholeFile(control_, line + "\n"));
  }

  // The deployment ends with the error box; its text begins with `start`
  // and goes on with the system's text for the failure.
  void ExpectCopyError(const std::wstring& start) {
    StartInstaller();
    app_.Click(kSetupGPS);
    auto box = app_.WaitMessageBox(20s);
    ASSERT_TRUE(box);
    DeleteFileW(control_.c_str());
    EXPECT_EQ(Icon::kError, box->icon);
    EXPECT_EQ(0u, box->text.rfind(start, 0)) << Narrow(box->text);
    EXPECT_GT(box->text.size(), start.size() + 1) << "no reason given: " << Narrow(box->text);
    ASSERT_TRUE(PressOk(box->window));
    EXPECT_TRUE(app_.NoMessageBoxFor(1s)) << "a message followed the error";
  }

  // The earlier copy is whole and nothing else lies in the viewer folder.
  void ExpectEarlierCopyUntouched() {
    EXPECT_EQ(Pattern('A', 300000), ReadWholeFile(viewer_ + L"Lokamir.exe")) << "the earlier viewer was damaged";
    std::vector<std::wstring> names;
    for (const auto& item : ItemsIn(viewer_, L"*")) names.push_back(item.substr(viewer_.size()));
    std::sort(names.begin(), names.end());
    EXPECT_EQ((std::vector<std::wstring>{L"Lokamir.exe", L"Markolin.dll", L"Tarni.bin", L"point_f.png"}), names)
        << "a temporary file was left behind";
  }

  std::wstring control_, desktop_, viewer_;
  std::optional<DesktopRedirect> redirect_;
};

TEST_F(CopyFaultTest, ReadErrorInTheMiddleOfTheSourceLeavesTheEarlierCopy) {
  ASSERT_NO_FATAL_FAILURE(DeployEarlierCopy());
  const std::wstring source = sourceFolder() + L"Lokamir.exe";
  ASSERT_NO_FATAL_FAILURE(Fault("read 150000 " + UnixPath(source)));
  ASSERT_NO_FATAL_FAILURE(ExpectCopyError(L"Cannot read file \"" + source + L"\". "));
  ExpectEarlierCopyUntouched();
}

TEST_F(CopyFaultTest, DiskFullPartwayLeavesTheEarlierCopy) {
  ASSERT_NO_FATAL_FAILURE(DeployEarlierCopy());
  ASSERT_NO_FATAL_FAILURE(Fault("write 150000 " + UnixPath(viewer_)));
  ASSERT_NO_FATAL_FAILURE(ExpectCopyError(L"Cannot write file \"" + viewer_ + L"Lokamir.exe\". "));
  ExpectEarlierCopyUntouched();
  // With room again, the next deployment replaces the copy whole.
  StartInstaller();
  app_.Click(kSetupGPS);
  ExpectMessage(kDeployed);
  EXPECT_EQ(Pattern('B', 300000), ReadWholeFile(viewer_ + L"Lokamir.exe"));
}

}  // namespace
}  // namespace tarni::test
