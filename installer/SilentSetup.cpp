// The setup program without a window: a view that shows nothing and answers
// no question, a worker host whose synchronised steps run on the worker's
// own thread, and the presenter taking the three buttons' flows in order.
#include "SilentSetup.h"

#include <windows.h>

#include <mutex>

#include "InstallThread.h"
#include "Payload.h"
#include "WinPlatform.h"
#include "tarni/installer/silent_run.h"
#include "tarni/win/handles.h"
#include "tarni/win/system.h"
#include "tarni/win/text.h"

namespace tarni::installer {
namespace {

class SilentHost : public InstallerView, public WorkerWindow {
 public:
  explicit SilentHost(SetupRun& run) : run_(run), never_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

  // Each message goes into the log with the end of its step (StepReport).
  void ShowMessage(const std::string&, MessageIcon) override {}
  bool AskRetry(const std::string&) override { return false; }
  void SetSelectAllCaption(const std::string&) override {}
  void SetCityTicked(std::size_t index, bool ticked) override { ticked_.Set(index, ticked); }
  bool AnyCityTicked() const override { return ticked_.Any(); }
  void SetShellPackageName(const std::string&) override {}
  void BlockInput() override {}
  void UnblockInput() override {}
  void ShowWaitCursor() override {}
  void RestoreCursor() override {}

  bool closing() const override { return false; }
  // Never set: nothing closes a run without a window.
  HANDLE closingEvent() const override { return never_.get(); }
  bool IsTicked(std::size_t index) const override { return ticked_.Get(index); }
  // While a pass runs the main thread only waits for it; the steps run here.
  void Synchronize(const std::function<void()>& step) override {
    const std::lock_guard lock(steps_);
    step();
  }
  void EntryEnded(const EntryReport& report) override { run_.Record(CityReport(report)); }

 private:
  SetupRun& run_;
  win::UniqueHandle never_;
  TickedBoxes ticked_;
  std::mutex steps_;
};

}  // namespace

int RunSilentSetup(const SetupOptions& options, SetupRun& run) {
  SilentHost host(run);
  InstallationThread worker(host);
  WinInstallerPlatform platform(
      nullptr, [] { return false; }, worker);
  InstallerPresenter presenter(host, platform, {.silent = true, .force = options.force, .recorder = &run});
  // Whether the medium holds a package for the city, as the pass looks for
  // it: the one its payload list names (without a list every city then
  // says that the medium is incomplete).
  const OnMedium onMedium = [](const InstallerCity& city) {
    if (const std::optional<PayloadList>& payload = OwnPayloadList())
      return ListedCityPackage(*payload, city.pattern) != nullptr;
    const std::wstring folder = win::ExeFolder();
    WIN32_FIND_DATAW found;
    return !folder.empty() && win::UniqueFind(FindFirstFileW((folder + win::Widen(city.pattern)).c_str(), &found));
  };
  struct Pass : CityPass {
    Pass(SilentHost& host, InstallationThread& worker) : host(host), worker(worker) {}
    void Tick(std::size_t city) override { host.SetCityTicked(city, true); }
    void WaitUntilEnded() override { worker.WaitUntilNoPass(); }
    SilentHost& host;
    InstallationThread& worker;
  } pass(host, worker);
  // Nothing may end the run without its exit code: an error escaping a
  // step fails the run, in the log.
  try {
    RunSilentSteps(presenter, PlanSilentRun(options, onMedium), pass);
  } catch (const std::exception& e) {
    run.Record({"setup", StepResult::Failed, e.what()});
  }
  worker.Join();
  return run.ExitCode();
}

}  // namespace tarni::installer
