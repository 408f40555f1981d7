// The city base installation worker: pass states and what each entry does.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "tarni/installer/step_handoff.h"
#include "tarni/installer/worker.h"

using namespace tarni::installer;

namespace {

// Positions in InstallerCities(), which is also the order a pass works in: Astrakhan 0, Kazan 5,
// Omsk 14, Tomsk 18. The expected logs below rest on this order, so a city added to or moved in
// the list means new numbers here.
constexpr std::size_t kOmsk = 14, kAstrakhan = 0, kTomsk = 18, kKazan = 5;

// Records every step of a pass; packages and exit codes come from tables.
struct FakeHost : PassHost {
  TickedBoxes boxes;
  // pattern -> path; the payload list names each as the pattern without its
  // star ("2GISData_Kazan*.msi": "2GISData_Kazan.msi").
  std::map<std::string, std::string> packages;
  bool withList = true;                         // whether the program carries a list
  std::set<std::string> unlisted;               // patterns of packages the list does not name
  std::set<std::string> gone;                   // paths of listed packages no longer there
  std::set<std::string> changed;                // paths of packages not as listed
  std::vector<std::string> checkedAgainst;      // the entries the installed packages were checked against
  std::map<std::string, std::uint32_t> codes;   // path -> msiexec's exit code (default 0)
  // Written without a lock, on whichever thread works through the entries. Tests with a worker
  // thread read it only after join().
  std::vector<std::string> log;
  std::function<void(std::size_t)> duringInstall;  // what the user does meanwhile
  // Atomic because a test polls it while the worker is still running, which it could not do with
  // `log`.
  std::atomic<int> messages{0};

  bool IsTicked(std::size_t i) override { return boxes.Get(i); }
  // Cuts the single star out: "2GISData_Omsk*.msi" gives "2GISData_Omsk.msi". The pattern must
  // hold a star, since erase() at npos throws std::out_of_range.
  static std::string ListedName(std::string pattern) { return pattern.erase(pattern.find('*'), 1); }
  // No list at all (nullopt) is a different case from a list that names nothing, which is what a
  // host without packages returns. Size and digest are the same for every file, because Install()
  // below decides by path through `changed` and reads only the name.
  std::optional<PayloadList> Payload() override {
    if (!withList) return std::nullopt;
    PayloadList list;
    for (const auto& [pattern, path] : packages)
      if (!unlisted.count(pattern)) list.push_back({ListedName(pattern), 1, std::string(64, 'a')});
    return list;
  }
  // Looks a package up by its listed name, not by its pattern. `gone` is applied here but not in
  // Payload(), so a package can be listed and still not be found. `unlisted` is not consulted:
  // such a package would be found if the pass asked for it.
  std::optional<std::string> FindPackage(const std::string& name) override {
    for (const auto& [pattern, path] : packages)
      if (ListedName(pattern) == name && !gone.count(path)) return path;
    return std::nullopt;
  }
  // The name is noted before the `changed` test, so a refused package shows in `checkedAgainst`
  // but leaves no "install" line and no started run. The hook runs before the outcome is built, so
  // whatever it does happens while the entry is still being worked on.
  InstallOutcome Install(const std::string& path, const PayloadFile& listed) override {
    checkedAgainst.push_back(listed.name);
    if (changed.count(path)) return {ExitKind::Failure, {}, PayloadRefusedMessage(path, PayloadVerdict::Changed)};
    log.push_back("install " + path);
    if (duringInstall) duringInstall(log.size());
    InstallOutcome out;
    out.lastRun.started = true;
    out.lastRun.code = codes.count(path) ? codes[path] : 0;
    out.kind = ClassifyExitCode(out.lastRun.code);
    // "L" comes back as the last line of failure messages and in the entry reports, where it tells
    // an entry that ran msiexec from one that did not.
    out.lastRun.logPath = "L";
    return out;
  }
  // Clears the box itself, without going through Untick(), so a city with no package leaves one
  // "missing" line and no "untick" line.
  void ReportMissing(std::size_t i) override {
    log.push_back("missing " + MissingBaseMessage(InstallerCities()[i]));
    boxes.Set(i, false);
  }
  void Untick(std::size_t i) override {
    log.push_back(std::string("untick ") + InstallerCities()[i].caption);
    boxes.Set(i, false);
  }
  // Leaves the box alone: a failed city stays ticked and is tried again on the next pass.
  void ReportFailure(std::size_t, const std::string& message) override {
    log.push_back("failure " + message);
  }
  // The text is logged before the counter goes up, so a thread that sees the counter change knows
  // the line is already in the log.
  void ReportMessage(const std::string& message) override {
    log.push_back("message " + message);
    ++messages;
  }
  void ReportError(const std::string& text) override { log.push_back("error " + text); }
  void EntryEnded(const EntryReport& report) override { ended.push_back(report); }
  std::vector<EntryReport> ended;
};

// Works off a pass on the calling thread and returns when TakeEntry() has nothing due, that is
// when the pass is over or was cancelled. Unlike RunWorker() it gives no restart message and
// catches nothing: an exception from an entry leaves the loop.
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

  // Entry 3 is already taken, so the loop drains the rest from 4 on. It is the call that comes
  // back empty, not the one that hands out the last entry, that turns the state to Idle.
  std::size_t last = 3;
  while (auto e = c.TakeEntry()) last = *e;
  EXPECT_EQ(last, kInstallerCityCount - 1);
  EXPECT_EQ(c.state(), WorkerState::Idle);  // the pass ended
  c.Start();
  EXPECT_EQ(c.TakeEntry(), 0u);  // a new pass from the first entry
}

// Handing out the last entry leaves the state at InPass until TakeEntry() is called once more. A
// cancel in that gap has nothing left to stop, so it has to end the pass. If it went to Stopped,
// the next Start() would resume behind the last entry and find nothing to do.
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
  // The worker may ask before Start() has been called. WaitForEntry() then has to block, because
  // an empty result would end this loop with nothing seen. `seen` belongs to the worker until
  // join().
  std::thread worker([&] {
    while (auto e = c.WaitForEntry()) seen.push_back(*e);
  });
  c.Start();
  while (c.state() != WorkerState::Idle) std::this_thread::yield();
  // Called only once the state is Idle again. An earlier shutdown could cut the pass short and
  // make the count below a matter of timing.
  c.Shutdown();
  worker.join();
  ASSERT_EQ(seen.size(), kInstallerCityCount);
  EXPECT_EQ(seen.front(), 0u);
  EXPECT_EQ(seen.back(), kInstallerCityCount - 1);
}

TEST(InstallPass, ListOrderWhateverTheTickOrder) {
  // The host has a payload list that names no package, so each ticked city ends as missing. Ticked
  // as 18, 14, 0, they are reported as 0, 14, 18.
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

// What each exit code of Windows Installer does to the city's box and
// which message it gives.
TEST(InstallPass, OutcomeOfEachExitCode) {
  const struct {
    std::uint32_t code;
    EntryOutcome outcome;
    bool staysTicked;
    std::vector<std::string> log;
  } rows[] = {
      {0, EntryOutcome::Installed, false, {"install K.msi", "untick Казань"}},
      {3010, EntryOutcome::RestartNeeded, false, {"install K.msi", "untick Казань"}},
      {1641, EntryOutcome::RestartNeeded, false, {"install K.msi", "untick Казань"}},
      // The user chose to cancel it: no message, ticked for the next pass.
      {1602, EntryOutcome::Cancelled, true, {"install K.msi"}},
      {1603,
       EntryOutcome::Failed,
       true,
       {"install K.msi", "failure Не удалось установить базу города Казань (код 1603)\nЖурнал установки: L"}},
  };
  // A new host for each row, so that neither log lines nor a box left ticked carry over.
  // ProcessEntry() is called without a PassControl: what an exit code does to an entry does not
  // depend on the state of the pass.
  for (const auto& row : rows) {
    FakeHost host;
    host.packages["2GISData_Kazan*.msi"] = "K.msi";
    host.codes["K.msi"] = row.code;
    host.boxes.Set(kKazan, true);
    EXPECT_EQ(row.outcome, ProcessEntry(host, kKazan)) << row.code;
    EXPECT_EQ(row.log, host.log) << row.code;
    EXPECT_EQ(row.staysTicked, host.boxes.Get(kKazan)) << row.code;
  }
}

TEST(InstallPass, InstallsUnticksAndKeepsFailedAndCancelledBoxesTicked) {
  FakeHost host;
  // The path differs from the listed name "2GISData_Omsk.msi". The log shows that the path
  // returned by FindPackage() is what reaches Install().
  host.packages["2GISData_Omsk*.msi"] = "D:\\m\\2GISData_Omsk-1.msi";
  host.packages["2GISData_Kazan*.msi"] = "D:\\m\\2GISData_Kazan.msi";
  host.packages["2GISData_Tomsk*.msi"] = "D:\\m\\2GISData_Tomsk.msi";
  host.codes["D:\\m\\2GISData_Kazan.msi"] = 1603;
  host.codes["D:\\m\\2GISData_Tomsk.msi"] = 1602;
  for (std::size_t i : {kKazan, kOmsk, kTomsk}) host.boxes.Set(i, true);
  PassControl c;
  c.Start();
  RunDueEntries(c, host);
  // Kazan (5) fails and Omsk (14) is still installed after it: a failure does not end the pass.
  // Tomsk (18) has only its "install" line, as a cancelled package gives neither a message nor an
  // untick.
  EXPECT_EQ(host.log, (std::vector<std::string>{
                          "install D:\\m\\2GISData_Kazan.msi",
                          "failure Не удалось установить базу города Казань (код 1603)\nЖурнал установки: L",
                          "install D:\\m\\2GISData_Omsk-1.msi", "untick Омск",
                          "install D:\\m\\2GISData_Tomsk.msi"}));
  EXPECT_TRUE(host.boxes.Get(kKazan));  // tried again on the next pass
  EXPECT_FALSE(host.boxes.Get(kOmsk));
  EXPECT_TRUE(host.boxes.Get(kTomsk));  // cancelled by the user: still ticked, no message
}

// The whole worker on its own thread, as the program runs it: `during` is
// what the user does while a package installs.
std::vector<std::string> RunPasses(FakeHost& host, PassControl& control, int passes) {
  // The worker may start before or after the first Start(), since it waits when nothing is due.
  // Start() sets InPass before it returns, so the polling loop cannot end early. The loop tests
  // for InPass rather than for Idle, so a pass stopped by a cancel ends it too. The log is
  // returned only after join(), when the worker can no longer write to it.
  std::thread worker([&] { RunWorker(control, host); });
  for (int i = 0; i < passes; ++i) {
    control.Start();
    while (control.state() == WorkerState::InPass) std::this_thread::yield();
  }
  control.Shutdown();
  worker.join();
  return host.log;
}

TEST(InstallWorker, RestartIsSaidOnceWhenThePassEnds) {
  FakeHost host;
  host.packages["2GISData_Kazan*.msi"] = "K.msi";
  host.packages["2GISData_Omsk*.msi"] = "O.msi";
  host.packages["2GISData_Tomsk*.msi"] = "T.msi";
  // Two cities ask for a restart with different codes, and Tomsk ends with 0 after them. The one
  // message has to outlast that later success and come behind the last "untick".
  host.codes["K.msi"] = 3010;
  host.codes["O.msi"] = 1641;
  for (std::size_t i : {kKazan, kOmsk, kTomsk}) host.boxes.Set(i, true);
  PassControl control;
  EXPECT_EQ(RunPasses(host, control, 1),
            (std::vector<std::string>{"install K.msi", "untick Казань", "install O.msi", "untick Омск",
                                      "install T.msi", "untick Томск",
                                      "message Для завершения установки необходимо перезагрузить Windows"}));
}

TEST(InstallWorker, NoRestartMessageWithoutARestartAndAgainOnlyForANewOne) {
  FakeHost host;
  host.packages["2GISData_Kazan*.msi"] = "K.msi";
  host.boxes.Set(kKazan, true);
  PassControl control;
  RunPasses(host, control, 1);
  EXPECT_EQ(host.log, (std::vector<std::string>{"install K.msi", "untick Казань"}));

  // The next pass: a restart again, said again once.
  FakeHost again;
  again.packages["2GISData_Kazan*.msi"] = "K.msi";
  again.codes["K.msi"] = 3010;
  again.boxes.Set(kKazan, true);
  PassControl next;
  EXPECT_EQ(RunPasses(again, next, 1).back(), "message Для завершения установки необходимо перезагрузить Windows");
  // Install, untick and message make three lines. With the check on the last line above, this
  // shows that the message was given once and at the end.
  EXPECT_EQ(again.log.size(), 3u);
}

TEST(InstallWorker, RestartIsSaidWhenCancelStopsThePass) {
  FakeHost host;
  host.packages["2GISData_Kazan*.msi"] = "K.msi";
  host.packages["2GISData_Omsk*.msi"] = "O.msi";
  host.codes["K.msi"] = 3010;
  host.boxes.Set(kKazan, true);
  host.boxes.Set(kOmsk, true);
  PassControl control;
  // Runs on the worker's thread in the middle of Kazan's install. The state is Stopped from here
  // on, while Kazan has yet to be unticked and the restart yet to be told. Leaving InPass is
  // therefore not enough for the test to wait for, and it goes on to wait for the message count.
  host.duringInstall = [&](std::size_t) { control.Cancel(); };
  std::thread worker([&] { RunWorker(control, host); });
  control.Start();
  while (control.state() == WorkerState::InPass) std::this_thread::yield();
  // The worker has nothing due: it says so once the entry is over.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (host.messages == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  // Reached when the message has been counted or after ten seconds. The deadline keeps a message
  // that does not come from hanging the test in the loop above.
  control.Shutdown();
  worker.join();
  EXPECT_EQ(host.log, (std::vector<std::string>{"install K.msi", "untick Казань",
                                                "message Для завершения установки необходимо перезагрузить Windows"}));
  EXPECT_TRUE(host.boxes.Get(kOmsk));
}

TEST(InstallWorker, AnErrorEscapingAnEntryIsReportedAndThePassGoesOn) {
  struct ThrowingHost : FakeHost {
    std::optional<std::string> FindPackage(const std::string& name) override {
      // The search is made with the listed name, so the comparison is with the name without the
      // star.
      if (name == "2GISData_Kazan.msi") throw std::runtime_error("search failed");
      return FakeHost::FindPackage(name);
    }
  } host;
  host.packages["2GISData_Kazan*.msi"] = "K.msi";  // listed: the search is made
  host.packages["2GISData_Omsk*.msi"] = "O.msi";
  host.boxes.Set(kKazan, true);
  host.boxes.Set(kOmsk, true);
  PassControl control;
  // RunWorker() turns the exception into an "error" line and takes the next entry. Nothing has
  // cleared Kazan's box by then, so the city is tried again on the next pass.
  EXPECT_EQ(RunPasses(host, control, 1),
            (std::vector<std::string>{"error search failed", "install O.msi", "untick Омск"}));
  EXPECT_TRUE(host.boxes.Get(kKazan));
}

TEST(InstallPass, TicksDuringAPassCountOnlyForEntriesNotYetReached) {
  FakeHost host;
  host.packages["2GISData_Kazan*.msi"] = "K.msi";
  host.packages["2GISData_Omsk*.msi"] = "O.msi";
  host.packages["2GISData_Astrakhan*.msi"] = "A.msi";
  host.boxes.Set(kKazan, true);
  // A box is read when its entry is reached. Kazan is 5, so a tick on Omsk (14) still counts and
  // one on Astrakhan (0) comes too late. The hook runs again during Omsk's own install and ticks
  // it once more, which the untick after the install clears.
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
  // The cancel lets the running install finish: Kazan is still unticked, and only the step to the
  // next entry is held back.
  EXPECT_EQ(host.log, (std::vector<std::string>{"install K.msi", "untick Казань"}));
  EXPECT_EQ(c.state(), WorkerState::Stopped);
  // Entries remain, yet none is due while the pass is stopped.
  EXPECT_FALSE(c.EntryDue());
  EXPECT_TRUE(host.boxes.Get(kOmsk));
  // Without this, Omsk's install would cancel the pass again and the state at the end would be
  // Stopped, not Idle.
  host.duringInstall = nullptr;
  c.Start();
  RunDueEntries(c, host);
  EXPECT_EQ(host.log.back(), "untick Омск");
  // Two lines from before the cancel and two for Omsk: the resumed pass did not start over with
  // Kazan.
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
  // An exception not derived from std::exception has no text to pass on, so the fixed "Unexpected
  // error" is reported.
  RunReportingErrors([] { throw 42; }, report);
  EXPECT_EQ(reported, (std::vector<std::string>{"Cannot create file \"C:\\x\". Disk full.", "Unexpected error"}));
  // A report that fails itself does not take the caller (a thread's body)
  // down with it.
  EXPECT_NO_THROW(RunReportingErrors([] { throw std::runtime_error("a"); },
                                     [](const std::string&) { throw std::runtime_error("b"); }));
}

// The window's thread runs a posted step; the worker waits for it.
struct Window {
  // Run() is called on the worker's thread and RunPosted() on the test's thread, which plays the
  // window. The queue between them carries only tokens; the step itself stays with the handoff.
  StepHandoff handoff;
  std::mutex mutex;
  std::vector<const void*> queue;  // posted tokens
  // True tells Run() that the step is on its way and worth waiting for. With false it returns
  // without the step.
  bool Post(const void* token) {
    std::lock_guard lock(mutex);
    queue.push_back(token);
    return true;
  }
  // Tokens leave in the order they were posted. An empty queue gives nullopt rather than a null
  // pointer, so it cannot be taken for a token.
  std::optional<const void*> Take() {
    std::lock_guard lock(mutex);
    if (queue.empty()) return std::nullopt;
    const void* token = queue.front();
    queue.erase(queue.begin());
    return token;
  }
  // Spins until the worker has posted, with the mutex free between tries so that Post() can get
  // in. There is no deadline: if nothing is ever posted, the test hangs here.
  const void* WaitPosted() {
    for (;;) {
      if (auto token = Take()) return *token;
      std::this_thread::yield();
    }
  }
};

TEST(InstallSteps, TheWorkerIsReleasedEvenWhenTheReportOfAFailedStepFails) {
  Window window;
  bool ran = false;
  std::thread worker([&] {
    // Run() blocks the worker until the step is done. The step itself runs inside RunPosted() on
    // the test's thread, so that is where `ran` is set and the exception thrown.
    window.handoff.Run([&] { ran = true; throw std::runtime_error("step failed"); },
                       [&](const void* token) { return window.Post(token); });
  });
  const void* token = window.WaitPosted();
  std::string reported;
  // The report's own error goes on to the window's error boundary.
  EXPECT_THROW(window.handoff.RunPosted(token,
                                        [&](const std::string& text) {
                                          reported = text;
                                          throw std::runtime_error("message box failed");
                                        }),
               std::runtime_error);
  worker.join();  // would hang if the step were not marked done
  EXPECT_TRUE(ran);
  EXPECT_EQ(reported, "step failed");
}

TEST(InstallSteps, ClosingDropsAStepNotYetBegunAndRefusesLaterOnes) {
  Window window;
  bool ran = false;
  std::thread worker([&] {
    window.handoff.Run([&] { ran = true; }, [&](const void* token) { return window.Post(token); });
  });
  // Makes sure that the step is queued but not begun when Close() comes. If Close() came first,
  // Run() would refuse the step without posting, and this wait would not end.
  const void* token = window.WaitPosted();
  window.handoff.Close();
  worker.join();  // released without the step
  // Run() has already returned on the worker, so the token stands for a step that nobody waits for
  // any more. RunPosted() must accept such a token and do nothing.
  window.handoff.RunPosted(token, [](const std::string&) {});  // arrives late: not run
  EXPECT_FALSE(ran);
  EXPECT_TRUE(window.handoff.closed());
  bool posted = false;
  // The post function would set `posted`, so its staying false shows that a closed handoff does
  // not even try to post. The call is made on the test's own thread and would hang if Run()
  // waited.
  window.handoff.Run([&] { ran = true; }, [&](const void*) { return posted = true; });
  EXPECT_FALSE(posted);
  EXPECT_FALSE(ran);
}

TEST(InstallSteps, AStepThatCannotBePostedReturnsAtOnce) {
  StepHandoff handoff;
  bool ran = false;
  // Nothing here would ever run the step, so a Run() that waited after a failed post would block
  // the test for good.
  handoff.Run([&] { ran = true; }, [](const void*) { return false; });
  EXPECT_FALSE(ran);
}

TEST(InstallPass, EveryTickedEntryTellsHowItEndedWithItsRun) {
  struct ThrowingHost : FakeHost {
    std::optional<std::string> FindPackage(const std::string& name) override {
      if (name == "2GISData_Ufa.msi") throw std::runtime_error("search failed");
      return FakeHost::FindPackage(name);
    }
  } host;
  host.packages["2GISData_Ufa*.msi"] = "U.msi";  // listed: the search is made
  host.packages["2GISData_Kazan*.msi"] = "K.msi";
  host.packages["2GISData_Omsk*.msi"] = "O.msi";
  host.packages["2GISData_Tomsk*.msi"] = "T.msi";
  host.codes["K.msi"] = 1603;
  host.codes["T.msi"] = 3010;
  constexpr std::size_t kUfa = 20;
  for (std::size_t i : {kAstrakhan, kKazan, kOmsk, kTomsk, kUfa}) host.boxes.Set(i, true);
  PassControl control;
  RunPasses(host, control, 1);
  // In list order, not in the order of ticking: 0, 5, 14, 18, 20. Kazan and Ufa both count as
  // Failed, but Kazan's failure is told by msiexec's code and Ufa's by the text of the exception.
  const struct {
    std::size_t index;
    EntryOutcome outcome;
    std::uint32_t code;
    std::string error;
  } expected[] = {
      {kAstrakhan, EntryOutcome::Missing, 0, ""},       {kKazan, EntryOutcome::Failed, 1603, ""},
      {kOmsk, EntryOutcome::Installed, 0, ""},          {kTomsk, EntryOutcome::RestartNeeded, 3010, ""},
      {kUfa, EntryOutcome::Failed, 0, "search failed"},
  };
  ASSERT_EQ(host.ended.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(host.ended[i].index, expected[i].index);
    EXPECT_EQ(host.ended[i].outcome, expected[i].outcome);
    EXPECT_EQ(host.ended[i].run.code, expected[i].code);
    // A log path exists only where msiexec ran. Astrakhan had no package and Ufa's search threw,
    // so both are empty; Kazan failed but did run, so it has "L".
    EXPECT_EQ(host.ended[i].run.logPath,
              expected[i].outcome == EntryOutcome::Missing || !expected[i].error.empty() ? "" : "L");
    EXPECT_EQ(host.ended[i].error, expected[i].error);
  }
}

TEST(InstallPassControl, WaitingForThePassEndsWithItAndTellsWhetherItWasLeftUnfinished) {
  PassControl control;
  control.WaitUntilNoPass();  // idle: at once
  EXPECT_FALSE(control.PassUnfinished());
  control.Start();
  // Plays the worker without doing any installing. The extra TakeEntry() is what ends the pass and
  // releases WaitUntilNoPass(), so without it the wait below would not return.
  std::thread worker([&] {
    for (std::size_t i = 0; i < kInstallerCityCount; ++i) control.TakeEntry();
    control.TakeEntry();  // past the last: the pass ends
  });
  control.WaitUntilNoPass();
  worker.join();
  EXPECT_EQ(control.state(), WorkerState::Idle);
  EXPECT_FALSE(control.PassUnfinished());

  control.Start();
  control.TakeEntry();
  EXPECT_TRUE(control.PassUnfinished());  // ended with the program here
  std::thread canceller([&] { control.Cancel(); });
  // The cancel may come before or during this wait; either way the state is no longer InPass and
  // the wait returns.
  control.WaitUntilNoPass();  // stopped by cancel
  canceller.join();
  EXPECT_TRUE(control.PassUnfinished());

  // The last entry taken: nothing was left, whatever the state says.
  control.Start();
  while (control.EntryDue()) control.TakeEntry();
  // Start() resumed the stopped pass, and the loop asked EntryDue() before each take, so the empty
  // TakeEntry() that would end the pass was not made. The state is still InPass, though no entry
  // is left.
  EXPECT_EQ(control.state(), WorkerState::InPass);
  EXPECT_FALSE(control.PassUnfinished());
}

}  // namespace

namespace {

// The city pass against the medium's payload list.
TEST(InstallPassPayload, OnlyTheListedPackageOfACityIsRunAndARefusedOneIsNamed) {
  FakeHost host;
  host.packages["2GISData_Kazan*.msi"] = "D:\\m\\2GISData_Kazan.msi";
  host.packages["2GISData_Omsk*.msi"] = "D:\\m\\2GISData_Omsk.msi";
  host.packages["2GISData_Tomsk*.msi"] = "D:\\m\\2GISData_Tomsk.msi";
  host.packages["2GISData_Astrakhan*.msi"] = "D:\\m\\2GISData_Astrakhan.msi";
  host.unlisted = {"2GISData_Astrakhan*.msi"};   // on the medium, not on its list
  host.gone = {"D:\\m\\2GISData_Omsk.msi"};      // listed, no longer on the medium
  host.changed = {"D:\\m\\2GISData_Tomsk.msi"};  // listed, not as listed
  // Four cities, four ways to end. Astrakhan is not on the list and counts as missing, although
  // the host could find its file. Kazan is installed. Omsk is listed but not found, and Tomsk is
  // found but refused, and both of these are failures rather than missing cities.
  for (std::size_t i : {kAstrakhan, kKazan, kOmsk, kTomsk}) host.boxes.Set(i, true);
  PassControl c;
  c.Start();
  RunDueEntries(c, host);
  // Omsk's text names only the listed file, since no path was found for it. Tomsk's names the full
  // path of the file that was refused.
  const std::string omsk =
      "База города Омск не установлена. Файл \"2GISData_Omsk.msi\" не найден на установочном диске.";
  const std::string tomsk =
      "База города Томск не установлена. Файл \"D:\\m\\2GISData_Tomsk.msi\" изменён: он не "
      "совпадает с записанным на установочный диск.";
  EXPECT_EQ(host.log, (std::vector<std::string>{"missing Базы города Астрахань нет в каталоге",
                                                "install D:\\m\\2GISData_Kazan.msi", "untick Казань", "failure " + omsk,
                                                "failure " + tomsk}));
  // Omsk is absent because it did not get as far as Install(). Tomsk did, and was turned away
  // there before anything ran, which is why the log has no "install" line for it.
  EXPECT_EQ(host.checkedAgainst, (std::vector<std::string>{"2GISData_Kazan.msi", "2GISData_Tomsk.msi"}));
  // Refused cities stay ticked and are told to the run log with their text.
  EXPECT_TRUE(host.boxes.Get(kOmsk));
  EXPECT_TRUE(host.boxes.Get(kTomsk));
  ASSERT_EQ(host.ended.size(), 4u);
  // Reports come in list order, so 2 is Omsk and 3 is Tomsk. A refusal carries its text in
  // `error`, unlike a failure told by msiexec's exit code, which leaves it empty.
  EXPECT_EQ(host.ended[2].outcome, EntryOutcome::Failed);
  EXPECT_EQ(host.ended[2].error, omsk);
  EXPECT_EQ(host.ended[3].error, tomsk);
}

TEST(InstallPassPayload, WithoutAListNoCityIsInstalledAndEachSaysTheMediumIsIncomplete) {
  FakeHost host;
  host.withList = false;
  // The package is there to be found, so the only thing that keeps Kazan from being installed is
  // the absent list. It is reported as a failure, not as a missing city.
  host.packages["2GISData_Kazan*.msi"] = "K.msi";
  host.boxes.Set(kKazan, true);
  PassControl c;
  c.Start();
  RunDueEntries(c, host);
  EXPECT_EQ(host.log, (std::vector<std::string>{"failure База города Казань не установлена. " +
                                                std::string(kMediumIncompleteText)}));
}

}  // namespace
