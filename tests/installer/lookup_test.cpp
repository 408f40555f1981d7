// The shell location lookup, seen through the buttons that use it: with the
// shell found, the shell button only says "Оболочка уже установлена" (no
// package runs); without it, the deployment button says "Установите сначала
// оболочку 2GIS" and creates nothing.
#include "installer_fixture.h"

#include "tarni/win/text.h"

namespace tarni::test {
namespace {

using namespace std::chrono_literals;
using tarni::win::Narrow;

// How a case writes the registration; `exe` is the fake shell's executable,
// `folder` its folder (without a trailing backslash).
struct LookupCase {
  const char* name;
  void (*write)(const std::wstring& exe, const std::wstring& folder);
  bool installed;
};

void Quoted(const std::wstring& exe, const std::wstring&) { ShellClassRegistration::SetDefault(REG_SZ, L"\"" + exe + L"\""); }
void UnquotedWithArguments(const std::wstring& exe, const std::wstring&) {
  ShellClassRegistration::SetDefault(REG_SZ, exe + L" /automation");
}
void Expandable(const std::wstring&, const std::wstring&) {
  ShellClassRegistration::SetDefault(REG_EXPAND_SZ, L"\"%TARNI_SHELL_HOME%\\StandinShell.exe\"");
}
void Only32BitView(const std::wstring& exe, const std::wstring&) {
  ShellClassRegistration::SetDefault(REG_SZ, L"\"" + exe + L"\"", KEY_WOW64_32KEY);
}
void ServerExecutableValue(const std::wstring& exe, const std::wstring&) {
  ShellClassRegistration::SetDefault(REG_SZ, L"x");
  ShellClassRegistration::SetNamed(L"ServerExecutable", exe);
}
void KeyWithoutValue(const std::wstring&, const std::wstring&) { ShellClassRegistration::CreateKeyOnly(); }
void MissingKey(const std::wstring&, const std::wstring&) {}
void Folder(const std::wstring&, const std::wstring& folder) {
  ShellClassRegistration::SetDefault(REG_SZ, L"\"" + folder + L"\"");
}
void MissingFile(const std::wstring&, const std::wstring& folder) {
  ShellClassRegistration::SetDefault(REG_SZ, L"\"" + folder + L"\\Missing.exe\"");
}

// The reading of the value's text is the core's (its lookup table); these
// rows are what only Windows shows: the registry's value types, views and
// expansion, and whether a path names a file, a folder or nothing.
const LookupCase kCases[] = {
    {"Quoted", Quoted, true},
    {"UnquotedWithArguments", UnquotedWithArguments, true},
    {"ExpandableWithVariable", Expandable, true},
    {"Only32BitView", Only32BitView, true},
    {"ServerExecutableValue", ServerExecutableValue, true},
    {"KeyWithoutValue", KeyWithoutValue, false},
    {"MissingKey", MissingKey, false},
    {"Folder", Folder, false},
    {"MissingFile", MissingFile, false},
};

class ShellLookupTest : public InstallerTest, public ::testing::WithParamInterface<LookupCase> {};

TEST_P(ShellLookupTest, DecidesWhetherTheShellIsInstalled) {
  const std::wstring exe = MakeFakeShell();
  const std::wstring folder = exe.substr(0, exe.find_last_of(L'\\'));
  GetParam().write(exe, folder);
  // A package that would install the shell, so that a wrong "not installed"
  // shows as a package run.
  PutShellPackage();
  StartInstaller({{L"TARNI_SHELL_HOME", folder}});
  if (GetParam().installed) {
    app_.Click(kSetupGISCore);
    ExpectMessage(L"Оболочка уже установлена");
    EXPECT_TRUE(Logs().empty()) << "Windows Installer ran although the shell is installed";
    EXPECT_FALSE(ProductInstalled(kShellProduct));
    EXPECT_FALSE(FileExists(folder + L"\\standin_shell.log")) << "the shell was started";
  } else {
    app_.Click(kSetupGPS);
    ExpectMessage(L"Установите сначала оболочку 2GIS");
    EXPECT_FALSE(FileExists(folder + L"\\Plugins\\Markolin.dgxpi"));
    EXPECT_FALSE(FolderExists(folder + L"\\Plugins\\Tarni Ostrel"));
  }
  EXPECT_TRUE(app_.NoMessageBoxFor(300ms));
}

INSTANTIATE_TEST_SUITE_P(Values, ShellLookupTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<LookupCase>& info) { return std::string(info.param.name); });

TEST_F(InstallerTest, LookupValueOfAnotherTypeShowsTheErrorBoxAndGoesNoFurther) {
  const std::wstring exe = MakeFakeShell();
  ShellClassRegistration::SetDefaultDword(1);
  PutShellPackage();
  StartInstaller();
  // Also when a ServerExecutable value beside it names the shell.
  for (const bool withServerExecutable : {false, true}) {
    SCOPED_TRACE(withServerExecutable ? "with ServerExecutable" : "alone");
    if (withServerExecutable) ShellClassRegistration::SetNamed(L"ServerExecutable", exe);
    app_.Click(kSetupGISCore);
    auto box = app_.WaitMessageBox(10s);
    ASSERT_TRUE(box);
    EXPECT_EQ(Icon::kError, box->icon) << "text: " << Narrow(box->text);
    EXPECT_NE("Оболочка уже установлена", Narrow(box->text));
    EXPECT_FALSE(box->text.empty());
    EXPECT_TRUE(PressOk(box->window));
    EXPECT_TRUE(app_.NoMessageBoxFor(1s));
    EXPECT_TRUE(Logs().empty()) << "the handler went on to run the package";
    EXPECT_FALSE(ProductInstalled(kShellProduct));
    EXPECT_TRUE(app_.Running());
  }
}

TEST_F(InstallerTest, RegistrationOnlyAmongTheUsersOwnClassesIsNotTheShell) {
  // Any program of the user may write there without elevation; the
  // installer, running as an administrator, does not look there.
  const std::wstring exe = MakeFakeShell();
  ShellClassRegistration::SetUserDefault(L"\"" + exe + L"\"");
  StartInstaller();
  app_.Click(kSetupGPS);
  ExpectMessage(L"Установите сначала оболочку 2GIS");
  const std::wstring folder = exe.substr(0, exe.find_last_of(L'\\'));
  EXPECT_FALSE(FolderExists(folder + L"\\Plugins\\Tarni Ostrel"));
}

}  // namespace
}  // namespace tarni::test
