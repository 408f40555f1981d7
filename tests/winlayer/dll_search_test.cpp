// The elevated programs' DLL search: a DLL asked for by its bare name comes
// from the system folder by its full path, never from beside the program,
// and the delay-load helper is led there once the search is restricted.
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which it needs.
#include <delayimp.h>

#include <string>

#include "tarni/win/handles.h"
#include "tarni/win/system.h"
#include "tarni/win/text.h"

namespace {

using tarni::win::Narrow;

std::wstring ModuleFile(HMODULE module) { return tarni::win::ModulePath(module); }

bool SameName(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

TEST(DllSearch, BareNamesComeFromTheSystemFolderAndNeverFromBesideTheProgram) {
  HMODULE bcrypt = tarni::win::LoadSystemLibrary("bcrypt.dll");
  ASSERT_TRUE(bcrypt) << GetLastError();
  EXPECT_TRUE(SameName(tarni::win::SystemFolder() + L"\\bcrypt.dll", ModuleFile(bcrypt))) << Narrow(ModuleFile(bcrypt));
  FreeLibrary(bcrypt);

  // A "DLL" beside the program only: the ordinary search finds it there
  // (and fails on its content); the system folder has none.
  const std::wstring beside = tarni::win::ExeFolder() + L"tarni_beside_only.dll";
  {
    const tarni::win::UniqueHandle file(
        CreateFileW(beside.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(file);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(file.get(), "not a program", 13, &written, nullptr));
  }
  SetLastError(0);
  EXPECT_EQ(nullptr, LoadLibraryW(L"tarni_beside_only.dll"));
  EXPECT_NE(static_cast<DWORD>(ERROR_MOD_NOT_FOUND), GetLastError()) << "the ordinary search did not look beside";
  SetLastError(0);
  EXPECT_EQ(nullptr, tarni::win::LoadSystemLibrary("tarni_beside_only.dll"));
  EXPECT_EQ(static_cast<DWORD>(ERROR_MOD_NOT_FOUND), GetLastError());
  DeleteFileW(beside.c_str());

  // Never a path of any kind.
  for (const char* name : {"..\\bcrypt.dll", "C:bcrypt.dll", "system32/bcrypt.dll", "", "\\\\server\\x.dll"}) {
    SetLastError(0);
    EXPECT_EQ(nullptr, tarni::win::LoadSystemLibrary(name)) << name;
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_NAME), GetLastError()) << name;
  }
}

TEST(DllSearch, OnceRestrictedTheDelayLoadHelperLoadsFromTheSystemFolder) {
  // The program's own hook, not the runtime library's empty one.
  ASSERT_NE(nullptr, __pfnDliNotifyHook2);
  tarni::win::RestrictDllSearchToSystem();
  DelayLoadInfo info{};
  info.cb = sizeof info;
  info.szDll = "bcrypt.dll";
  // Only the question before a load is answered.
  EXPECT_EQ(nullptr, __pfnDliNotifyHook2(dliStartProcessing, &info));
  EXPECT_EQ(nullptr, __pfnDliNotifyHook2(dliNotePreGetProcAddress, &info));
  const auto module = reinterpret_cast<HMODULE>(__pfnDliNotifyHook2(dliNotePreLoadLibrary, &info));
  ASSERT_TRUE(module);
  EXPECT_TRUE(SameName(tarni::win::SystemFolder() + L"\\bcrypt.dll", ModuleFile(module))) << Narrow(ModuleFile(module));
  FreeLibrary(module);
}

}  // namespace
