// Checks the recorders and how Wine's ShellExecute and CreateProcess reach
// them: the exact command line each start leaves behind.
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <string>

#include "build_path.h"
#include "recorders_control.h"
#include "tarni/win/handles.h"

namespace rec = tarni::recorders;

namespace {

// Sets up a folder under the temp path, with the process id in its name so that parallel test
// processes do not share it. Handler changes go through handlers_, so that TearDown can put them
// back.
class RecorderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // A Cyrillic folder name: paths must survive the trip through the shell.
    folder_ = std::wstring(temp) + L"recorders \u0442\u0435\u0441\u0442 " +
              std::to_wstring(GetCurrentProcessId()) + L"\\";
    recorder_ = rec::Place(tarni::uidriver::WindowsPath(TARNI_RECORDER_EXE), folder_, L"browser-recorder.exe");
    ASSERT_FALSE(recorder_.empty());
    file_ = folder_ + L"Tarni.kml";
    // The file only has to exist. Share mode 0 bars other openers, so the handle is a temporary
    // that is gone before a handler is started on the file.
    ASSERT_TRUE(tarni::win::UniqueHandle(CreateFileW(file_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr)));
  }
  // Runs after a failed SetUp too, and deleting a file that a test did not create simply fails.
  // RemoveDirectoryW takes only an empty folder, so a file that a new test leaves behind must be
  // added to this list.
  void TearDown() override {
    handlers_.Restore();
    for (const wchar_t* name : {L"browser-recorder.exe", L"browser-recorder.cmdline",
                                L"googleearth.exe", L"googleearth.cmdline", L"Tarni.kml"})
      DeleteFileW((folder_ + name).c_str());
    RemoveDirectoryW(folder_.c_str());
  }
  std::wstring folder_, recorder_, file_;
  rec::HandlerRegistration handlers_;
};

TEST_F(RecorderTest, RecordsTheExactCommandLineOfAProcessStart) {
  const std::wstring earth = rec::Place(tarni::uidriver::WindowsPath(TARNI_RECORDER_EXE), folder_, L"googleearth.exe");
  // CreateProcessW may write into its command line, hence the mutable string here and the expected
  // text built afresh below.
  std::wstring commandLine = L"\"" + earth + L"\" \"" + file_ + L"\"";
  STARTUPINFOW si{sizeof(si)};
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                             nullptr, &si, &pi));
  // The recorder must have finished before its record is read, because Recorded is asked only
  // once.
  WaitForSingleObject(pi.hProcess, 10000);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  EXPECT_EQ(rec::Recorded(earth), L"\"" + earth + L"\" \"" + file_ + L"\"");
  EXPECT_FALSE(rec::Recorded(recorder_));
}

TEST_F(RecorderTest, ShellOpenOfAKmlFileReachesTheRegisteredHandler) {
  ASSERT_TRUE(handlers_.Register(recorder_, {L".kml"}));
  const auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"open", file_.c_str(), nullptr, nullptr, SW_HIDE));
  // ShellExecuteW reports success as a value above 32; values up to 32 are error codes.
  EXPECT_GT(result, 32);
  // No process handle comes back from ShellExecuteW, so the test waits for the record itself, for
  // up to 10 seconds.
  EXPECT_EQ(rec::WaitRecorded(recorder_, 10000), L"\"" + recorder_ + L"\" \"" + file_ + L"\"");
}

TEST_F(RecorderTest, ShellOpenOfAKmlFileFailsWithoutAHandler) {
  ASSERT_TRUE(handlers_.Register(L"", {L".kml"}));
  const auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"open", file_.c_str(), nullptr, nullptr, SW_HIDE));
  EXPECT_LE(result, 32);
}

// Wine registers winebrowser for http and https in HKEY_CLASSES_ROOT; the
// scheme's shell\open\command there is what ShellExecute runs, so replacing
// it reaches the recorder with the address unchanged.
TEST_F(RecorderTest, ShellOpenOfAWebAddressReachesTheRegisteredHandler) {
  ASSERT_TRUE(handlers_.Register(recorder_, {L"http", L"https"}));
  const std::wstring address = L"https://maps.google.com/maps?&t=m&hl=ru&ll=-55.75,37.5&z=14";
  const auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  EXPECT_GT(result, 32);
  EXPECT_EQ(rec::WaitRecorded(recorder_, 10000), L"\"" + recorder_ + L"\" \"" + address + L"\"");
}

TEST_F(RecorderTest, GoogleEarthValuesAreWrittenAndCleared) {
  ASSERT_TRUE(rec::SetGoogleEarth(L"C:\\GE", std::nullopt));
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, rec::kGoogleEarthAutoupdateKey, 0, KEY_READ, &key),
            ERROR_SUCCESS);
  wchar_t value[64] = {};
  // Keeps the last character out of reach: 128 bytes less 2 leaves 126, so the zeroed buffer stays
  // terminated even if the stored string is not.
  DWORD size = sizeof(value) - sizeof(wchar_t);
  EXPECT_EQ(RegQueryValueExW(key, L"AppPath", nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size),
            ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_STREQ(value, L"C:\\GE");
  rec::ClearGoogleEarth();
  EXPECT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, rec::kGoogleEarthKey, 0, KEY_READ, &key), ERROR_SUCCESS);
}

}  // namespace
