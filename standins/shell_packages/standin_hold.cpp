// Stand-in for a city base whose installation takes a while. The slow city
// package installs this program and runs it as a custom action; it keeps
// Windows Installer busy while the file named by TARNI_HOLD_FILE exists (at
// most 30 s), so that a test can act while a pass of the installer waits for
// the package. On start it creates "<hold file>.entered" to tell the test
// that the package is running. Without TARNI_HOLD_FILE it ends at once.
#include <windows.h>

#include <string>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  wchar_t hold[MAX_PATH * 4];
  const DWORD n = GetEnvironmentVariableW(L"TARNI_HOLD_FILE", hold, static_cast<DWORD>(std::size(hold)));
  if (n == 0 || n >= std::size(hold)) return 0;
  const std::wstring entered = std::wstring(hold, n) + L".entered";
  HANDLE marker = CreateFileW(entered.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (marker != INVALID_HANDLE_VALUE) CloseHandle(marker);
  for (int i = 0; i < 600 && GetFileAttributesW(hold) != INVALID_FILE_ATTRIBUTES; ++i) Sleep(50);
  return 0;
}
