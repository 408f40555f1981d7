// Shell location lookup rules: which registry values name the shell.
#include <gtest/gtest.h>

#include <set>

#include "tarni/installer/shell_lookup.h"

using namespace tarni::installer;

namespace {

// Checks how the installed shell's path is worked out from two registry values, and which registry
// root they are read from. ResolveServerPath receives the values and a file check as arguments, so
// the tests need no registry and no real files: this set plays the disk and Exists answers from
// it. The parameterized table sends each LookupCase through one test body, and the tests after it
// take the splitting of a command and the choice of root and key path alone.
const std::set<std::string> kFiles = {
    "C:\\Program Files\\2GIS\\grym.exe",
    "C:\\2GIS\\grym.exe",
    "C:\\X.EXE",
};
// The match is exact and minds case, unlike the usual Windows file system, so a table row must
// spell its path as kFiles does. A folder such as C:\2GIS is not in the set and so counts as no
// file.
bool Exists(const std::string& path) { return kFiles.count(path) != 0; }

// One row: the two registry values and what must come of them. The path is empty for every outcome
// other than Installed, and the name also becomes part of the test's name.
struct LookupCase {
  const char* name;
  RegistryText serverExecutable;
  RegistryText defaultValue;
  LookupOutcome outcome;
  const char* path;
};

class ShellLookupTable : public ::testing::TestWithParam<LookupCase> {};

TEST_P(ShellLookupTable, GivesOutcomeAndPath) {
  const LookupCase& c = GetParam();
  const LookupResult r = ResolveServerPath(c.serverExecutable, c.defaultValue, Exists);
  EXPECT_EQ(r.outcome, c.outcome) << c.name;
  EXPECT_EQ(r.serverPath, c.path) << c.name;
}

// Stands for an absent value, as opposed to Text(""), which is present but empty; as the default
// value both end in NotInstalled.
const RegistryText kNone{};
RegistryText Text(const char* t) { return {ValueKind::Text, t}; }

// ServerExecutable is used when it is text naming an existing file; otherwise the default value
// decides. Their types are treated differently: a DWORD in ServerExecutable is passed over, while
// a DWORD as the default value gives WrongType even when ServerExecutable would have done.
INSTANTIATE_TEST_SUITE_P(
    RegistryValues, ShellLookupTable,
    ::testing::Values(LookupCase{"quoted", kNone, Text("\"C:\\Program Files\\2GIS\\grym.exe\""),
                                 LookupOutcome::Installed, "C:\\Program Files\\2GIS\\grym.exe"},
                      LookupCase{"quoted with arguments", kNone,
                                 Text("\"C:\\Program Files\\2GIS\\grym.exe\" /automation"),
                                 LookupOutcome::Installed, "C:\\Program Files\\2GIS\\grym.exe"},
                      LookupCase{"quoted, no closing quote", kNone, Text("\"C:\\2GIS\\grym.exe"),
                                 LookupOutcome::Installed, "C:\\2GIS\\grym.exe"},
                      LookupCase{"unquoted", kNone, Text("C:\\2GIS\\grym.exe"), LookupOutcome::Installed,
                                 "C:\\2GIS\\grym.exe"},
                      LookupCase{"unquoted with blanks and arguments", kNone,
                                 Text("C:\\Program Files\\2GIS\\grym.exe /automation -x"),
                                 LookupOutcome::Installed, "C:\\Program Files\\2GIS\\grym.exe"},
                      LookupCase{"unquoted, upper-case extension with arguments", kNone, Text("C:\\X.EXE -a"),
                                 LookupOutcome::Installed, "C:\\X.EXE"},
                      LookupCase{"unquoted, missing file", kNone, Text("C:\\2GIS\\other.exe /automation"),
                                 LookupOutcome::NotInstalled, ""},
                      LookupCase{"one character", kNone, Text("\""), LookupOutcome::NotInstalled, ""},
                      LookupCase{"two characters", kNone, Text("\"\""), LookupOutcome::NotInstalled, ""},
                      LookupCase{"empty", kNone, Text(""), LookupOutcome::NotInstalled, ""},
                      LookupCase{"missing", kNone, kNone, LookupOutcome::NotInstalled, ""},
                      LookupCase{"a folder", kNone, Text("\"C:\\2GIS\""), LookupOutcome::NotInstalled, ""},
                      LookupCase{"a DWORD", kNone, {ValueKind::Other, ""}, LookupOutcome::WrongType, ""},
                      LookupCase{"ServerExecutable wins", Text("C:\\2GIS\\grym.exe"),
                                 Text("\"C:\\Program Files\\2GIS\\grym.exe\""), LookupOutcome::Installed,
                                 "C:\\2GIS\\grym.exe"},
                      LookupCase{"a DWORD default is an error even beside ServerExecutable",
                                 Text("C:\\2GIS\\grym.exe"),
                                 {ValueKind::Other, ""},
                                 LookupOutcome::WrongType,
                                 ""},
                      LookupCase{"ServerExecutable naming no file falls back", Text("C:\\gone.exe"),
                                 Text("\"C:\\2GIS\\grym.exe\""), LookupOutcome::Installed,
                                 "C:\\2GIS\\grym.exe"},
                      LookupCase{"ServerExecutable of another type falls back",
                                 {ValueKind::Other, ""},
                                 Text("C:\\2GIS\\grym.exe"),
                                 LookupOutcome::Installed,
                                 "C:\\2GIS\\grym.exe"}),
    [](const auto& info) {
      // GoogleTest takes only letters, digits and underscores here, so "a DWORD" becomes
      // "a_DWORD". Row names must still differ after this replacement, since duplicate test names
      // are rejected.
      std::string n = info.param.name;
      for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

TEST(ShellLookupCommand, UnquotedPrefersWholeValueThenLongestExePrefix) {
  // Each path begins the next one, so only the order in which the candidates are tried decides the
  // answer.
  const std::set<std::string> files = {"C:\\a.exe", "C:\\a.exe b.exe", "C:\\a.exe b.exe c"};
  const auto exists = [&](const std::string& p) { return files.count(p) != 0; };
  // The whole value is a file although it does not end in .exe, so it must be tried before any
  // cutting.
  EXPECT_EQ(ExecutableFromCommand("C:\\a.exe b.exe c", exists), "C:\\a.exe b.exe c");
  // The whole value is no file. Two prefixes end in .exe and exist, C:\a.exe and C:\a.exe b.exe,
  // and the longer one wins.
  EXPECT_EQ(ExecutableFromCommand("C:\\a.exe b.exe /x", exists), "C:\\a.exe b.exe");
  EXPECT_EQ(ExecutableFromCommand("C:\\a.exe /x", exists), "C:\\a.exe");
  EXPECT_EQ(ExecutableFromCommand("C:\\b.exe /x", exists), std::nullopt);
}

TEST(ShellLookupRoot, ElevatedOrAdministratorReadsTheMachineClassesOnly) {
  // Either flag alone is enough for the machine's classes. The merged view also holds the current
  // user's own classes, which can be written without elevation, so an elevated setup must not take
  // the shell's path from there.
  EXPECT_EQ(ClassesRootFor(true, true), ClassesRoot::Machine);
  EXPECT_EQ(ClassesRootFor(true, false), ClassesRoot::Machine);
  EXPECT_EQ(ClassesRootFor(false, true), ClassesRoot::Machine);
  EXPECT_EQ(ClassesRootFor(false, false), ClassesRoot::Merged);
  // The key path depends on the root: the machine form carries the SOFTWARE\Classes prefix and the
  // merged form does not, so the two must be picked together.
  EXPECT_EQ(ServerKeyPath(ClassesRoot::Machine),
            "SOFTWARE\\Classes\\CLSID\\{1FE40EA0-BCD0-4235-B5F1-72123E3BA724}\\LocalServer32");
  EXPECT_EQ(ServerKeyPath(ClassesRoot::Merged), "CLSID\\{1FE40EA0-BCD0-4235-B5F1-72123E3BA724}\\LocalServer32");
}

}  // namespace
