// The path the system gives an open item, without the "\\?\" it puts in
// front.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "tarni/win/handles.h"
#include "tarni/win/system.h"
#include "tarni/win/text.h"

namespace {

using tarni::win::Narrow;

bool SameName(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

tarni::win::UniqueHandle OpenItem(const std::wstring& path) {
  return tarni::win::UniqueHandle(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

TEST(FinalPath, NamesAnOpenFileOrFolderWithoutThePrefix) {
  wchar_t temp[MAX_PATH + 1];
  ASSERT_NE(0u, GetTempPathW(MAX_PATH + 1, temp));
  wchar_t full[MAX_PATH + 1];
  ASSERT_NE(0u, GetFullPathNameW(temp, MAX_PATH + 1, full, nullptr));
  std::wstring folder = std::wstring(full) + L"tarni-final-path-" + std::to_wstring(GetCurrentProcessId());
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr)) << GetLastError();
  const std::wstring top = folder;

  // A file of an ordinary length.
  const std::wstring file = folder + L"\\Файл.txt";
  {
    const tarni::win::UniqueHandle made(
        CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(made);
    EXPECT_TRUE(SameName(file, tarni::win::FinalPathOf(made.get()))) << Narrow(tarni::win::FinalPathOf(made.get()));
  }

  // A folder, opened as one. (Wine 8 names nothing past MAX_PATH: it
  // answers ERROR_MORE_DATA whatever the buffer, so a longer path is not
  // tried here.)
  {
    const tarni::win::UniqueHandle opened = OpenItem(L"\\\\?\\" + folder);
    ASSERT_TRUE(opened) << GetLastError();
    const std::wstring named = tarni::win::FinalPathOf(opened.get());
    EXPECT_TRUE(SameName(folder, named)) << Narrow(named);
    EXPECT_NE(0u, named.rfind(L"\\\\?\\", 0));
  }
  EXPECT_TRUE(tarni::win::FinalPathOf(INVALID_HANDLE_VALUE).empty());

  DeleteFileW(file.c_str());
  RemoveDirectoryW(top.c_str());
}

}  // namespace
