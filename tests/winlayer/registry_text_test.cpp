// Registry text values read with a buffer that must grow: values around and
// far beyond the first buffer's size, an expandable value that grows when
// expanded, values stored without their terminating zero, and the statuses
// of a missing value and one of the wrong type. Also the program's own
// folder and the temporary-files folder.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "tarni/win/handles.h"
#include "tarni/win/system.h"

namespace {

constexpr wchar_t kTestKey[] = L"Software\\TarniGPS Tests\\Windows layer";

class RegistryText : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, kTestKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                             key_.put(), nullptr));
  }
  void TearDown() override {
    key_.reset();
    RegDeleteKeyW(HKEY_CURRENT_USER, kTestKey);
  }
  // Stores the bytes of `text`, with or without its terminating zero.
  void Store(const wchar_t* name, const std::wstring& text, DWORD type = REG_SZ, bool terminated = true) {
    const DWORD bytes = static_cast<DWORD>((text.size() + (terminated ? 1 : 0)) * sizeof(wchar_t));
    ASSERT_EQ(ERROR_SUCCESS,
              RegSetValueExW(key_.get(), name, 0, type, reinterpret_cast<const BYTE*>(text.c_str()), bytes));
  }
  LSTATUS Read(const wchar_t* name, std::wstring& text, DWORD flags = RRF_RT_REG_SZ) {
    return tarni::win::ReadRegistryText(HKEY_CURRENT_USER, kTestKey, name, flags, text);
  }

  tarni::win::UniqueKey key_;
};

// A text of the given length whose characters say where they stand, with
// Cyrillic in it, so that a lost or doubled stretch shows.
std::wstring Sample(std::size_t length) {
  std::wstring text;
  for (std::size_t i = 0; i < length; ++i) text += (i % 7 == 3) ? L'Ж' : static_cast<wchar_t>(L'a' + i % 26);
  return text;
}

TEST_F(RegistryText, ValuesOfAnyLengthAreReadWhole) {
  for (const std::size_t length : {0u, 1u, 258u, 259u, 260u, 261u, 519u, 520u, 521u, 4096u, 70000u}) {
    SCOPED_TRACE(length);
    const std::wstring stored = Sample(length);
    Store(L"text", stored);
    std::wstring read = L"untouched";
    ASSERT_EQ(ERROR_SUCCESS, Read(L"text", read));
    EXPECT_EQ(stored, read);
  }
}

TEST_F(RegistryText, ValuesStoredWithoutTheirZeroAreReadExactly) {
  for (const std::size_t length : {1u, 259u, 260u, 300u}) {
    SCOPED_TRACE(length);
    const std::wstring stored = Sample(length);
    Store(L"bare", stored, REG_SZ, false);
    std::wstring read;
    ASSERT_EQ(ERROR_SUCCESS, Read(L"bare", read));
    EXPECT_EQ(stored, read);
  }
}

TEST_F(RegistryText, AnExpandableValueMayGrowBeyondItsStoredSize) {
  // 20 characters stored; once expanded, from a little more than the text
  // held at first to far beyond it.
  for (const std::size_t length : {300u, 400u, 600u, 3000u}) {
    SCOPED_TRACE(length);
    const std::wstring expansion = Sample(length);
    ASSERT_TRUE(SetEnvironmentVariableW(L"TARNI_LONG_VALUE", expansion.c_str()));
    Store(L"expandable", L"%TARNI_LONG_VALUE%\\x", REG_EXPAND_SZ);
    std::wstring read;
    // Expanded, as a plain text value.
    ASSERT_EQ(ERROR_SUCCESS, Read(L"expandable", read, RRF_RT_REG_SZ));
    EXPECT_EQ(expansion + L"\\x", read);
    // As stored, when asked not to expand.
    ASSERT_EQ(ERROR_SUCCESS, Read(L"expandable", read, RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND));
    EXPECT_EQ(L"%TARNI_LONG_VALUE%\\x", read);
  }
  SetEnvironmentVariableW(L"TARNI_LONG_VALUE", nullptr);
}

TEST_F(RegistryText, MissingAndWrongTypeValuesLeaveTheTextAlone) {
  const DWORD number = 7;
  ASSERT_EQ(ERROR_SUCCESS,
            RegSetValueExW(key_.get(), L"number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number));
  std::wstring read = L"untouched";
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, Read(L"missing", read));
  EXPECT_EQ(L"untouched", read);
  EXPECT_EQ(ERROR_UNSUPPORTED_TYPE, Read(L"number", read));
  EXPECT_EQ(L"untouched", read);
  EXPECT_EQ(ERROR_FILE_NOT_FOUND,
            tarni::win::ReadRegistryText(HKEY_CURRENT_USER, L"Software\\TarniGPS Tests\\no such key", nullptr,
                                         RRF_RT_REG_SZ, read));
}

TEST(ProgramFolders, NameExistingFoldersEndingWithASeparator) {
  const std::wstring exe = tarni::win::ExeFolder();
  ASSERT_FALSE(exe.empty());
  EXPECT_EQ(L'\\', exe.back());
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((exe + L"winlayer_tests.exe").c_str()));
  const std::wstring temp = tarni::win::TempFolder();
  ASSERT_FALSE(temp.empty());
  EXPECT_EQ(L'\\', temp.back());
  const DWORD attributes = GetFileAttributesW(temp.c_str());
  ASSERT_NE(INVALID_FILE_ATTRIBUTES, attributes);
  EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace
