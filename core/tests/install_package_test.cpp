// Windows Installer command line, exit codes, retries, logs and messages.
#include <gtest/gtest.h>

#include <vector>

#include "tarni/installer/package_run.h"
#include "tarni/paths.h"

using namespace tarni::installer;

namespace {

// Checks how a package is installed through msiexec: the quoted command line, the log's name, the
// meaning of the exit code, the retries while Windows Installer is busy and the message after a
// failure. No process is started, because InstallWithRetry takes the run and the wait as callables
// and the tests pass in scripted ones. A RunOutcome carries the code and the log path of the last
// run out of the retry loop, and the failure messages are built from the same type.
const char* kMsiexec = "C:\\windows\\system32\\msiexec.exe";
const char* kLog = "C:\\Temp\\a.msi.1-1.log";

TEST(MsiInstallCommandLine, QuotesEveryPathWhole) {
  // The plus sign in /l*v+ makes msiexec append to the log, so text already written there, such as
  // a header line, survives.
  EXPECT_EQ(InstallCommandLine(kMsiexec, "D:\\medium\\data\\2GISShell-3.0.2.msi", kLog),
            "\"C:\\windows\\system32\\msiexec.exe\" /i \"D:\\medium\\data\\2GISShell-3.0.2.msi\" /l*v+ "
            "\"C:\\Temp\\a.msi.1-1.log\"");
  EXPECT_EQ(InstallCommandLine(kMsiexec, "D:\\my medium\\2GISData_Omsk 2010.msi", kLog),
            "\"C:\\windows\\system32\\msiexec.exe\" /i \"D:\\my medium\\2GISData_Omsk 2010.msi\" /l*v+ "
            "\"C:\\Temp\\a.msi.1-1.log\"");
  // A crafted name stays one argument: its switch-like text is inside the quotes.
  EXPECT_EQ(InstallCommandLine(kMsiexec, "D:\\x.msi \\qn", kLog),
            "\"C:\\windows\\system32\\msiexec.exe\" /i \"D:\\x.msi \\qn\" /l*v+ \"C:\\Temp\\a.msi.1-1.log\"");
}

TEST(MsiInstallCommandLine, LogHeaderNamesTheCommand) {
  EXPECT_EQ(LogHeader("\"m.exe\" /i \"D:\\a.msi\""), "=== Installer: \"m.exe\" /i \"D:\\a.msi\" ===\r\n");
}

TEST(MsiInstallCommandLine, KeepsLongPathsWhole) {
  // The folder name alone has 300 characters, more than the classic Windows path limit of 260, so
  // a buffer of that size would cut the path.
  const std::string longPath = "D:\\" + std::string(300, 'a') + "\\2GISData_Omsk.msi";
  const auto line = InstallCommandLine(kMsiexec, longPath, kLog);
  ASSERT_TRUE(line);
  EXPECT_NE(line->find("\"" + longPath + "\""), std::string::npos);
}

TEST(MsiInstallCommandLine, RefusesPathsThatCannotBeQuoted) {
  // The quote inside the name would end the argument early and turn /qn into a switch of its own.
  EXPECT_EQ(InstallCommandLine(kMsiexec, "D:\\a\" /qn \"b.msi", kLog), std::nullopt);
  // A backslash just before the closing quote would escape it under the usual Windows argument
  // rules, and the next argument would run into this one.
  EXPECT_EQ(InstallCommandLine(kMsiexec, "D:\\folder\\", kLog), std::nullopt);
  EXPECT_EQ(InstallCommandLine(kMsiexec, "", kLog), std::nullopt);
  EXPECT_EQ(InstallCommandLine(kMsiexec, "D:\\a.msi", "C:\\Temp\\\"x"), std::nullopt);
  // An empty log path is not refused, unlike an empty package path: the logging switch is left
  // out.
  EXPECT_EQ(InstallCommandLine(kMsiexec, "D:\\a.msi", ""),
            "\"C:\\windows\\system32\\msiexec.exe\" /i \"D:\\a.msi\"");
}

TEST(MsiPathParts, SplitAtLastSeparatorOrDriveColon) {
  struct Case {
    const char* path;
    const char* folder;
    const char* name;
  };
  for (const Case& c :
       {Case{"D:\\medium\\data\\a.msi", "D:\\medium\\data\\", "a.msi"}, Case{"a.msi", "", "a.msi"},
        Case{"D:a.msi", "D:", "a.msi"}, Case{"D:\\medium\\", "D:\\medium\\", ""}}) {
    // The folder keeps its separator or colon, so folder and name joined give the path again.
    EXPECT_EQ(tarni::FolderPart(c.path), c.folder) << c.path;
    EXPECT_EQ(tarni::FileNamePart(c.path), c.name) << c.path;
  }
}

TEST(MsiLogFileName, NamesPackageStampAndCounter) {
  EXPECT_EQ(LogFileName("D:\\data\\2GISShell-3.0.2.msi", "20261217033500", 1),
            "2GISShell-3.0.2.msi.20261217033500-1.log");
  EXPECT_NE(LogFileName("D:\\a.msi", "1", 1), LogFileName("D:\\a.msi", "1", 2));
  EXPECT_NE(LogFileName("D:\\a.msi", "1", 1), LogFileName("D:\\b.msi", "1", 1));
  // Windows does not allow | and ? in file names, so each becomes an underscore.
  EXPECT_EQ(LogFileName("D:\\odd|na?me.msi", "1", 3), "odd_na_me.msi.1-3.log");
}

TEST(MsiClassifyExitCode, Table) {
  struct Case {
    std::uint32_t code;
    ExitKind kind;
  };
  // 1641 and 3010 are successes that involve a restart, and 1618 means another installation is in
  // progress, the one answer worth retrying.
  for (const Case& c :
       {Case{0, ExitKind::Success}, Case{1641, ExitKind::Success}, Case{3010, ExitKind::Success},
        Case{1602, ExitKind::Cancelled}, Case{1618, ExitKind::Busy}, Case{1603, ExitKind::Failure},
        Case{1619, ExitKind::Failure}, Case{1, ExitKind::Failure}})
    EXPECT_EQ(ClassifyExitCode(c.code), c.kind) << c.code;
}

// Plays a list of exit codes to InstallWithRetry. `next` counts the runs made, and the waits are
// recorded instead of slept.
struct Runs {
  std::vector<std::uint32_t> codes;
  std::size_t next = 0;
  std::vector<unsigned> sleeps;
  InstallOutcome Go() {
    return InstallWithRetry(
        [&] {
          RunOutcome r;
          r.started = true;
          // at() throws when more runs are asked for than were scripted, where [] would read past
          // the end.
          r.code = codes.at(next);
          // The log is named before the counter moves on, so the fourth run reports log3.
          r.logPath = "log" + std::to_string(next++);
          return r;
        },
        [&](unsigned ms) { sleeps.push_back(ms); });
  }
};

TEST(MsiInstallWithRetry, RetriesBusyThreeTimesThenFails) {
  // One try and three retries use up the four busy codes. The closing 0 must stay unread, or the
  // outcome would be Success.
  Runs runs{{1618, 1618, 1618, 1618, 0}};
  const InstallOutcome out = runs.Go();
  EXPECT_EQ(out.kind, ExitKind::Failure);
  EXPECT_EQ(runs.next, 4u);
  EXPECT_EQ(out.lastRun.code, 1618u);
  EXPECT_EQ(out.lastRun.logPath, "log3");
  // Three waits for four runs: there is none after the last.
  EXPECT_EQ(runs.sleeps, (std::vector<unsigned>{kBusyRetryDelayMs, kBusyRetryDelayMs, kBusyRetryDelayMs}));
}

TEST(MsiInstallWithRetry, StopsAtFirstAnswerThatIsNotBusy) {
  Runs ok{{1618, 3010}};
  EXPECT_EQ(ok.Go().kind, ExitKind::Success);
  EXPECT_EQ(ok.next, 2u);
  Runs cancel{{1602}};
  EXPECT_EQ(cancel.Go().kind, ExitKind::Cancelled);
  EXPECT_TRUE(cancel.sleeps.empty());
  Runs fail{{1603, 0}};
  const InstallOutcome out = fail.Go();
  EXPECT_EQ(out.kind, ExitKind::Failure);
  EXPECT_EQ(out.lastRun.code, 1603u);
  EXPECT_EQ(fail.next, 1u);
}

TEST(MsiInstallWithRetry, ChildThatCannotStartIsAFailure) {
  int calls = 0;
  const InstallOutcome out = InstallWithRetry(
      [&] {
        ++calls;
        RunOutcome r;
        r.started = false;
        // With started false the run counts as failed whatever the code; the code is still handed
        // on for the message.
        r.code = 2;
        return r;
      },
      [](unsigned) {});
  EXPECT_EQ(out.kind, ExitKind::Failure);
  EXPECT_EQ(out.lastRun.code, 2u);
  EXPECT_EQ(calls, 1);
}

TEST(MsiFailureMessages, NameTheCodeAndTheLog) {
  RunOutcome run;
  run.started = true;
  run.code = 1603;
  run.logPath = "C:\\Temp\\x.log";
  EXPECT_EQ(CityFailureMessage("Омск", run),
            "Не удалось установить базу города Омск (код 1603)\nЖурнал установки: C:\\Temp\\x.log");
  EXPECT_EQ(ShellFailureMessage(run),
            "Не удалось установить оболочку ДубльГИС (код 1603)\nЖурнал установки: C:\\Temp\\x.log");
  // Without a log path the message loses its second line, line break included.
  run.logPath.clear();
  EXPECT_EQ(ShellFailureMessage(run), "Не удалось установить оболочку ДубльГИС (код 1603)");
}

}  // namespace
