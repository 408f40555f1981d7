// The city base installation worker: pass states and what each entry does.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <stdexcept>
#include <thread>
#include <vector>

#include "tarni/installer/worker.h"

using namespace tarni::installer;

namespace {

constexpr std::size_t kOmsk = 14, kAstrakhan = 0, kTomsk = 18, kKazan = 5;

// Records every step of a pass; packages and exit codes come from tables.
struct FakeHost : PassHost {
  TickedBoxes boxes;
  std::map<std::string, std::string> packages;  // pattern -> path
  std::map<std::string, ExitKind> results;      // path -> outcome
  std::vector<std::string> log;
  std::function<void(std::size_t)> duringInstall;  // what the user does meanwhile

  bool IsTicked(std::size_t i) override { return boxes.Get(i); }
  std::optional<std::string> FindPackage(const char* pattern) override {
    auto it = packages.find(pattern);
    if (it == packages.end()) return std::nullopt;
    return it->second;
  }
  InstallOutcome Install(const std::string& path) override {
    log.push_back("install " + path);
    if (duringInstall) duringInstall(log.size());
    InstallOutcome out;
    out.kind = results.count(path) ? results[path] : ExitKind::Success;
    out.lastRun.started = true;
    out.lastRun.code = out.kind == ExitKind::Failure ? 1603 : 0;
    out.lastRun.logPath = "L";
    return out;
  }
  void ReportMissing(std::size_t i) override {
    log.push_back("missing " + MissingBaseMessage(InstallerCities()[i]));
    boxes.Set(i, false);
  }
  void Untick(std::size_t i) override {
    log.push_back(std::string("untick ") + InstallerCities()[i].caption);
    boxes.Set(i, false);
  }
  void ReportFailure(std::size_t, const std::string& message) override {
    log.push_back("failure " + message);
  }
};

void RunDueEntries(PassControl& control, PassHost& host) {
  while (const auto entry = control.TakeEntry()) ProcessEntry(host, *entry);
}

TEST(InstallPassControl, StartFromEachState) {
  PassControl c;
  EXPECT_EQ(c.state(), WorkerState::Idle);
  EXPECT_EQ(c.TakeEntry(), std::nullopt);  // idle: nothing due
  c.Cancel();                              // cancel while idle does nothing
  EXPECT_EQ(c.state(), WorkerState::Idle);

  c.Start();
  EXPECT_EQ(c.state(), WorkerState::InPass);
  EXPECT_EQ(c.TakeEntry(), 0u);
  EXPECT_EQ(c.TakeEntry(), 1u);
  c.Start();  // in a pass: neither restarted nor queued
  EXPECT_EQ(c.TakeEntry(), 2u);

  c.Cancel();
  EXPECT_EQ(c.state(), WorkerState::Stopped);
  EXPECT_EQ(c.TakeEntry(), std::nullopt);  // no further entry while stopped
  EXPECT_EQ(c.TakeEntry(), std::nullopt);
  c.Start();  // resumes with the next entry
  EXPECT_EQ(c.TakeEntry(), 3u);

  std::size_t last = 3;
  while (auto e = c.TakeEntry()) last = *e;
  EXPECT_EQ(last, kInstallerCityCount - 1);
  EXPECT_EQ(c.state(), WorkerState::Idle);  // the pass ended
  c.Start();
  EXPECT_EQ(c.TakeEntry(), 0u);  // a new pass from the first entry
}

TEST(InstallPassControl, CancelDuringTheLastEntryEndsThePass) {
  PassControl c;
  c.Start();
  for (std::size_t i = 0; i < kInstallerCityCount; ++i) ASSERT_EQ(c.TakeEntry(), i);
  c.Cancel();  // while the last entry is being worked on
  EXPECT_EQ(c.state(), WorkerState::Idle);
  c.Start();  // the next start begins a new pass rather than resuming an ended one
  EXPECT_EQ(c.TakeEntry(), 0u);
}

TEST(InstallPassControl, WaitingWorkerWakesOnStartAndEndsOnShutdown) {
  PassControl c;
  std::vector<std::size_t> seen;
  std::thread worker([&] {
    while (auto e = c.WaitForEntry()) seen.push_back(*e);
  });
  c.Start();
  while (c.state() != WorkerState::Idle) std::this_thread::yield();
  c.Shutdown();
  worker.join();
  ASSERT_EQ(seen.size(), kInstallerCityCount);
  EXPECT_EQ(seen.front(), 0u);
  EXPECT_EQ(seen.back(), kInstallerCityCount - 1);
}

TEST(InstallPass, ListOrderWhateverTheTickOrder) {
  FakeHost host;
  host.boxes.Set(kTomsk, true);
  host.boxes.Set(kOmsk, true);
  host.boxes.Set(kAstrakhan, true);
  PassControl c;
  c.Start();
  RunDueEntries(c, host);
  EXPECT_EQ(host.log, (std::vector<std::string>{"missing Базы города Астрахань нет в каталоге",
                                                "missing Базы города Омск нет в каталоге",
                                                "missing Базы города Томск нет в каталоге"}));
  EXPECT_FALSE(host.boxes.Any());
  EXPECT_EQ(c.state(), WorkerState::Idle);
}

TEST(InstallPass, InstallsUnticksAndKeepsFailedBoxTicked) {
  FakeHost host;
  host.packages["2GISData_Omsk*.msi"] = "D:\\m\\2GISData_Omsk-1.msi";
  host.packages["2GISData_Kazan*.msi"] = "D:\\m\\2GISData_Kazan.msi";
  host.packages["2GISData_Tomsk*.msi"] = "D:\\m\\2GISData_Tomsk.msi";
  host.results["D:\\m\\2GISData_Kazan.msi"] = ExitKind::Failure;
  host.results["D:\\m\\2GISData_Tomsk.msi"] = ExitKind::Cancelled;
  for (std::size_t i : {kKazan, kOmsk, kTomsk}) host.boxes.Set(i, true);
  PassControl c;
  c.Start();
  RunDueEntries(c, host);
  EXPECT_EQ(host.log, (std::vector<std::string>{
                          "install D:\\m\\2GISData_Kazan.msi",
                          "failure Не удалось установить базу города Казань (код 1603)\nЖурнал установки: L",
                          "install D:\\m\\2GISData_Omsk-1.msi", "untick Омск",
                          "install D:\\m\\2GISData_Tomsk.msi", "untick Томск"}));
  EXPECT_TRUE(host.boxes.Get(kKazan));  // tried again on the next pass
  EXPECT_FALSE(host.boxes.Get(kOmsk));
  EXPECT_FALSE(host.boxes.Get(kTomsk));  // cancelled by the user: unticked, no message
}

TEST(InstallPass, TicksDuringAPassCountOnlyForEntriesNotYetReached) {
  FakeHost host;
  host.packages["2GISData_Kazan*.msi"] = "K.msi";
  host.packages["2GISData_Omsk*.msi"] = "O.msi";
  host.packages["2GISData_Astrakhan*.msi"] = "A.msi";
  host.boxes.Set(kKazan, true);
  host.duringInstall = [&](std::size_t) {
    host.boxes.Set(kOmsk, true);       // not yet reached: installed in this pass
    host.boxes.Set(kAstrakhan, true);  // already passed: waits for the next pass
  };
  PassControl c;
  c.Start();
  RunDueEntries(c, host);
  EXPECT_EQ(host.log,
            (std::vector<std::string>{"install K.msi", "untick Казань", "install O.msi", "untick Омск"}));
  EXPECT_TRUE(host.boxes.Get(kAstrakhan));
}

TEST(InstallPass, CancelDuringAnInstallStopsBeforeTheNextEntryAndStartResumes) {
  FakeHost host;
  host.packages["2GISData_Kazan*.msi"] = "K.msi";
  host.packages["2GISData_Omsk*.msi"] = "O.msi";
  host.boxes.Set(kKazan, true);
  host.boxes.Set(kOmsk, true);
  PassControl c;
  host.duringInstall = [&](std::size_t) { c.Cancel(); };
  c.Start();
  RunDueEntries(c, host);
  EXPECT_EQ(host.log, (std::vector<std::string>{"install K.msi", "untick Казань"}));
  EXPECT_EQ(c.state(), WorkerState::Stopped);
  EXPECT_TRUE(host.boxes.Get(kOmsk));
  host.duringInstall = nullptr;
  c.Start();
  RunDueEntries(c, host);
  EXPECT_EQ(host.log.back(), "untick Омск");
  EXPECT_EQ(host.log.size(), 4u);
  EXPECT_EQ(c.state(), WorkerState::Idle);
}

}  // namespace

namespace {

TEST(InstallSteps, AnErrorEscapingAStepIsReportedWithItsText) {
  std::vector<std::string> reported;
  const auto report = [&](const std::string& text) { reported.push_back(text); };
  bool ran = false;
  RunReportingErrors([&] { ran = true; }, report);
  EXPECT_TRUE(ran);
  EXPECT_TRUE(reported.empty());
  RunReportingErrors([] { throw std::runtime_error("Cannot create file \"C:\\x\". Disk full."); }, report);
  RunReportingErrors([] { throw 42; }, report);
  EXPECT_EQ(reported, (std::vector<std::string>{"Cannot create file \"C:\\x\". Disk full.", "Unexpected error"}));
}

}  // namespace
