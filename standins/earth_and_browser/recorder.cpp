// Stand-in for Google Earth (copied as googleearth.exe into the folder that a
// test names in the registry) and for the browser and the .kml file type
// (registered as the open command of .kml, .html, http and https in the test
// prefix). It records how it was started and exits: its exact command line
// (GetCommandLineW), UTF-8 without a line break, in "<own name>.cmdline" next
// to its own executable, e.g. googleearth.cmdline beside googleearth.exe. The
// file is written under a temporary name and then renamed, so a reader never
// sees half of it.
#include <windows.h>

#include <string>

#include "tarni/win/handles.h"
#include "tarni/win/text.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  wchar_t own[MAX_PATH * 4];
  const DWORD n = GetModuleFileNameW(nullptr, own, static_cast<DWORD>(std::size(own)));
  std::wstring path(own, n);
  const auto dot = path.find_last_of(L'.');
  const auto slash = path.find_last_of(L"\\/");
  if (dot != std::wstring::npos && (slash == std::wstring::npos || dot > slash)) path.resize(dot);
  const std::wstring target = path + L".cmdline";
  const std::wstring partial = target + L".partial";
  const std::string text = tarni::win::Narrow(GetCommandLineW());
  {
    tarni::win::UniqueHandle file(CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr,
                                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return 1;
    DWORD written = 0;
    if (!WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr))
      return 1;
  }
  return MoveFileExW(partial.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING) ? 0 : 1;
}
