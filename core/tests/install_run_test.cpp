// A setup run's exit code and log: how each step's end counts, what the log
// says of it, and the checks before a deployment's copies.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tarni/installer/exit_code.h"
#include "tarni/installer/package_run.h"
#include "tarni/installer/run_log.h"
#include "tarni/installer/silent_run.h"
#include "tarni/installer/upgrade_check.h"

using namespace tarni::installer;

namespace {

// Positions in the installer's list of cities, tied to the names expected below: 5 has to give
// "city Kazan", 12 "city Novosibirsk" and 14 "city Omsk". Reordering that list breaks these tests.
constexpr std::size_t kKazan = 5, kNovosibirsk = 12, kOmsk = 14;

// The ranking is not numeric: failed (1603) outweighs busy (1618), then cancelled (1602), then
// restart needed (3010), though 3010 is the largest number. A step that is only started, like
// "cities" in the second row, leaves the code at 0.
TEST(SetupExitCode, EachStepCountsWithItsLatestResultAndTheGravestDecides) {
  using R = StepResult;
  const struct {
    std::vector<std::pair<std::string, StepResult>> steps;
    int code;
  } rows[] = {
      {{}, 0},
      {{{"shell", R::Done}, {"cities", R::Started}, {"city Omsk", R::Done}, {"deployment", R::Done}}, 0},
      {{{"shell", R::Done}, {"city Kazan", R::RestartNeeded}}, 3010},
      {{{"city Kazan", R::RestartNeeded}, {"city Omsk", R::Cancelled}}, 1602},
      {{{"city Omsk", R::Cancelled}, {"city Kazan", R::Busy}}, 1618},
      {{{"city Kazan", R::Busy}, {"deployment", R::Failed}, {"shell", R::RestartNeeded}}, 1603},
      // Tried again in the window: the later result stands.
      {{{"deployment", R::Failed}, {"deployment", R::Done}}, 0},
      {{{"city Omsk", R::Done}, {"city Omsk", R::Failed}}, 1603},
  };
  for (const auto& row : rows) {
    // A fresh tally for each row, since results are kept by step name and would otherwise carry
    // over into the next row.
    ExitTally tally;
    for (const auto& [step, result] : row.steps) tally.Record(step, result);
    EXPECT_EQ(tally.ExitCode(), row.code) << row.steps.size();
  }
}

// Both the kind and the last run's code matter: a success still becomes a restart for 3010 or
// 1641, and a failure becomes busy only for 1618 from a run that did start.
TEST(SetupExitCode, WhatAnInstallationComesTo) {
  const struct {
    InstallOutcome outcome;
    StepResult result;
  } rows[] = {
      {{ExitKind::Success, {true, 0, ""}}, StepResult::Done},
      {{ExitKind::Success, {true, 3010, ""}}, StepResult::RestartNeeded},
      {{ExitKind::Success, {true, 1641, ""}}, StepResult::RestartNeeded},
      {{ExitKind::Cancelled, {true, 1602, ""}}, StepResult::Cancelled},
      // Still busy after the retries (InstallWithRetry gives up with a failure).
      {{ExitKind::Failure, {true, 1618, ""}}, StepResult::Busy},
      {{ExitKind::Failure, {true, 1603, ""}}, StepResult::Failed},
      // Not started, with the system's error 1618 would be no installer's.
      {{ExitKind::Failure, {false, 1618, ""}}, StepResult::Failed},
  };
  for (const auto& row : rows) EXPECT_EQ(ResultOf(row.outcome), row.result) << row.outcome.lastRun.code;
}

// The step name is the Latin one, while the text uses the Russian caption. A failed entry with
// code 1618 is reported as busy yet keeps the failure wording. An error text of its own, as in the
// last row, replaces the built sentence, so no code is quoted there.
TEST(SetupExitCode, EachCityReportsItsEndWithItsPackagesLog) {
  const RunOutcome failed{true, 1603, "C:\\Windows\\Temp\\TarniGPS-1\\k.log"};
  const struct {
    EntryReport entry;
    StepReport report;
  } rows[] = {
      {{kOmsk, EntryOutcome::Installed, {true, 0, "o.log"}, ""},
       {"city Omsk", StepResult::Done, "База города Омск установлена", "o.log"}},
      {{kKazan, EntryOutcome::RestartNeeded, {true, 3010, "k.log"}, ""},
       {"city Kazan", StepResult::RestartNeeded,
        "База города Казань установлена. Для завершения установки необходимо перезагрузить Windows", "k.log"}},
      {{kKazan, EntryOutcome::Failed, failed, ""},
       {"city Kazan", StepResult::Failed, "Не удалось установить базу города Казань (код 1603)", failed.logPath}},
      {{kKazan, EntryOutcome::Failed, {true, 1618, "k.log"}, ""},
       {"city Kazan", StepResult::Busy, "Не удалось установить базу города Казань (код 1618)", "k.log"}},
      {{kNovosibirsk, EntryOutcome::Missing, {}, ""},
       {"city Novosibirsk", StepResult::Failed, "Базы города Новосибирск нет в каталоге", ""}},
      {{kOmsk, EntryOutcome::Cancelled, {true, 1602, "o.log"}, ""},
       {"city Omsk", StepResult::Cancelled, "Установка базы города Омск отменена", "o.log"}},
      {{kOmsk, EntryOutcome::Failed, {}, "search failed"}, {"city Omsk", StepResult::Failed, "search failed", ""}},
  };
  for (const auto& row : rows) {
    const StepReport report = CityReport(row.entry);
    // Names the row by its expected text when one of the four comparisons fails.
    SCOPED_TRACE(row.report.text);
    EXPECT_EQ(report.step, row.report.step);
    EXPECT_EQ(report.result, row.report.result);
    EXPECT_EQ(report.text, row.report.text);
    EXPECT_EQ(report.packageLog, row.report.packageLog);
  }
  EXPECT_EQ(CityStep(10), "city N_Novgorod");
}

TEST(SetupRunLog, OneLinePerStepInTheOrderRecorded) {
  struct Output : RunLogOutput {
    // Each call moves the clock on by one second, so the expected times 00, 01 and 02 also show
    // that the time is asked for once per line, in the order recorded.
    std::string Now() override { return LogTime({2024, 5, 1, 9, 3, tick++}); }
    void Write(const std::string& line) override { lines.push_back(line); }
    unsigned tick = 0;
    std::vector<std::string> lines;
  } output;
  // A reference, not a copy: the lines written later through the run show up here.
  const std::vector<std::string>& lines = output.lines;
  // The run writes through this pointer on every later call, so the output is declared first and
  // outlives it.
  SetupRun run(&output);
  run.Note("setup", "start", "Installer.exe /S");
  run.Record({"shell", StepResult::Done, "Оболочка ДубльГИС установлена", "C:\\T\\2GISShell-3.0.2.msi.1-1.log"});
  // Tabs separate the log's fields and a line break ends the entry, so each of them inside a text
  // is written as " / ". Otherwise one step would spread over several lines or gain fields. With
  // no package log given, the last field is left out altogether.
  run.Record({"deployment", StepResult::Failed,
              "Файлы TarniGPS используются программой:\nC:\\P\\Lokamir.exe\n"
              "Закройте её\tи повторите попытку."});
  EXPECT_EQ(run.ExitCode(), 1603);
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "2024-05-01 09:03:00\tsetup\tstart\tInstaller.exe /S\r\n",
                       "2024-05-01 09:03:01\tshell\tdone\tОболочка ДубльГИС установлена\tжурнал: "
                       "C:\\T\\2GISShell-3.0.2.msi.1-1.log\r\n",
                       "2024-05-01 09:03:02\tdeployment\tfailed\tФайлы TarniGPS используются программой: / "
                       "C:\\P\\Lokamir.exe / Закройте её / и повторите попытку.\r\n"}));

  // Without a log (a windowed run without /log) the steps still count.
  SetupRun unlogged(nullptr);
  unlogged.Record({"city Kazan", StepResult::RestartNeeded, "", ""});
  EXPECT_EQ(unlogged.ExitCode(), 3010);
}

TEST(SetupRunLog, TimeAndResultWords) {
  // The parts are padded with zeros, the year to four digits (987 becomes 0987) and the seconds to
  // two, so each time has the same width.
  EXPECT_EQ(LogTime({987, 12, 31, 23, 59, 5}), "0987-12-31 23:59:05");
  // The four words are joined without separators: started, restart, cancelled, busy. The other
  // two, done and failed, are checked in the log lines of the test above.
  EXPECT_EQ(std::string(ResultWord(StepResult::Started)) + ResultWord(StepResult::RestartNeeded) +
                ResultWord(StepResult::Cancelled) + ResultWord(StepResult::Busy),
            "startedrestartcancelledbusy");
}

// The first flag adds /qn. An empty log path drops the whole logging switch rather than passing an
// empty name. The plus sign in /l*v+ makes msiexec append, so another run with the same log keeps
// what was written before.
TEST(SetupMsiexecSwitches, SilentRunsHaveNoUserInterfaceAndRestartIsLeftToTheAdministrator) {
  EXPECT_EQ(InstallCommandLine("C:\\W\\msiexec.exe", "D:\\2GISData_Omsk.msi", "C:\\T\\o.log", {true, true}),
            "\"C:\\W\\msiexec.exe\" /i \"D:\\2GISData_Omsk.msi\" /qn /norestart /l*v+ \"C:\\T\\o.log\"");
  EXPECT_EQ(InstallCommandLine("C:\\W\\msiexec.exe", "D:\\2GISData_Omsk.msi", "", {false, true}),
            "\"C:\\W\\msiexec.exe\" /i \"D:\\2GISData_Omsk.msi\" /norestart");
}

TEST(SetupVersions, ComparedPartByPartAsNumbers) {
  const struct {
    const char* a;
    const char* b;
    std::optional<int> order;
  } rows[] = {
      {"1.2.0.0", "1.2.0.0", 0},     {"1.2", "1.2.0.0", 0},     {"1.10.0.0", "1.9.0.0", 1},
      {"0.9.9.9", "1.0.0.0", -1},    {"2.0.0.1", "2.0.0.0", 1}, {"1.2.0.0.0", "1.2.0.0", std::nullopt},
      {"1.x", "1.0", std::nullopt},  {"", "1.0", std::nullopt}, {"1..2", "1.0", std::nullopt},
      {"1.2.", "1.2", std::nullopt},
  };
  for (const auto& row : rows) EXPECT_EQ(CompareVersions(row.a, row.b), row.order) << row.a << " " << row.b;

  // A newer version is kept unless forced; the same repairs, an older one
  // is upgraded, one that cannot be read is no reason to refuse.
  EXPECT_TRUE(MayDeployOver(std::nullopt, "1.2.0.0", false));
  EXPECT_TRUE(MayDeployOver("1.1.0.0", "1.2.0.0", false));
  EXPECT_TRUE(MayDeployOver("1.2.0.0", "1.2.0.0", false));
  // The installed version comes first and the offered one second; only the force flag differs from
  // the next check.
  EXPECT_FALSE(MayDeployOver("1.3.0.0", "1.2.0.0", false));
  EXPECT_TRUE(MayDeployOver("1.3.0.0", "1.2.0.0", true));
  EXPECT_TRUE(MayDeployOver("beta", "1.2.0.0", false));
}

// One options object is changed step by step, so each expectation builds on the settings made
// before it.
TEST(SetupSilentPlan, TheCommandLinesStepsWithAllMeaningTheCitiesOnTheMedium) {
  // Stands in for looking at the medium: only Omsk and Kazan are there.
  const auto onMedium = [](const InstallerCity& city) {
    return std::string(city.caption) == "Омск" || std::string(city.caption) == "Казань";
  };
  SetupOptions options;
  options.silent = true;
  // With no choice of cities made, none are installed; that is not the same as choosing all.
  EXPECT_EQ(PlanSilentRun(options, onMedium), (SilentSteps{true, {}, true}));
  options.cities = CityChoice{true, {}};
  // The cities come in list order, 5 before 14, although the lookup names Omsk first. Novosibirsk,
  // 12, is left out because it is not on the medium.
  EXPECT_EQ(PlanSilentRun(options, onMedium), (SilentSteps{true, {kKazan, kOmsk}, true}));
  // Named cities are taken as named: one missing from the medium is the
  // pass's to report, as a ticked box is.
  options.cities = CityChoice{false, {kNovosibirsk}};
  options.noShell = options.noDeploy = true;
  EXPECT_EQ(PlanSilentRun(options, onMedium), (SilentSteps{false, {kNovosibirsk}, false}));
}

}  // namespace
