// TInstallForm: the setup window and its controls. Its event handlers
// forward to the presenter, which decides; the window carries out.
#pragma once
#include <windows.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "InstallThread.h"
#include "tarni/installer/city_list.h"
#include "tarni/installer/presenter.h"
#include "tarni/installer/step_handoff.h"
#include "tarni/installer/worker.h"
#include "tarni/win/gdi.h"
#include "tarni/win/handles.h"
#include "tarni/win/window.h"

namespace tarni::installer {

class WinInstallerPlatform;

class TInstallForm : public win::Window, public WorkerWindow, private InstallerView {
 public:
  // Registers the class, creates the window (FormCreate runs) and shows it.
  // The buttons' flows run with `options` (not silent), reporting each
  // step's end to its recorder, which outlives the window.
  static std::unique_ptr<TInstallForm> Create(HINSTANCE instance, const PresenterOptions& options = {});
  // Ends the worker: it was told to stop when the window began closing, and
  // every wait of it ends then, so its thread is joined here. A pass left
  // with cities not reached is reported cancelled.
  ~TInstallForm() override;
  TInstallForm(const TInstallForm&) = delete;
  TInstallForm& operator=(const TInstallForm&) = delete;

  // Thread-safe, for the worker.
  bool closing() const override { return steps_.closed(); }
  // Set once the window begins closing; ends the worker's waits.
  HANDLE closingEvent() const override { return closingEvent_.get(); }
  bool IsTicked(std::size_t index) const override { return ticked_.Get(index); }
  // Runs the step on the window's thread and waits until it is done. Once
  // the window is closing, a step not yet begun is dropped and the call
  // returns; a step under way (a message box being closed with the window)
  // is waited for, since it uses what the caller holds.
  void Synchronize(const std::function<void()>& step) override;
  void EntryEnded(const EntryReport& report) override;

  // Window's thread only.
  void ShowMessage(const std::string& utf8, MessageIcon icon) override;
  void SetCityTicked(std::size_t index, bool ticked) override;

 private:
  explicit TInstallForm(const PresenterOptions& options);
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void OnCreate() override;
  // The window's table, each row naming what its click does.
  std::vector<win::ControlSpec> Layout();
  // The controls from the window's table, with the skin's look.
  void CreateControls();
  void KeepPackageFieldAfterItsLabel();
  void OnCheckChanged(HWND box, bool checked);

  // The rest of the presenter's view.
  void SetSelectAllCaption(const std::string& text) override;
  bool AnyCityTicked() const override { return ticked_.Any(); }
  void SetShellPackageName(const std::string& name) override;
  bool AskRetry(const std::string& text) override;
  void BlockInput() override;
  void UnblockInput() override;
  void ShowWaitCursor() override;
  void RestoreCursor() override;

  // The window is closing: the worker stops and every wait of it ends.
  void BeginClosing();

  void FormCreate();
  void lSelectAllClick();
  void RbButton1Click();
  void bbSetupGISCoreClick();
  void bbSetupBaseClick();
  void bbCancelSetupGISDataClick();
  void bbSetupGPSClick();

  HINSTANCE instance_ = nullptr;
  PresenterOptions options_;
  HWND eGISName_ = nullptr;
  HWND lSelectAll_ = nullptr;
  std::array<HWND, kInstallerCityCount> boxes_{};
  std::vector<win::Font> fonts_;
  win::Icon browsePicture_;
  win::Brush panelBrush_;
  win::UniqueHandle closingEvent_;
  // While the window's thread waits for a child process the window takes
  // no input; message boxes shown meanwhile must not re-enable it.
  int blocked_ = 0;
  HCURSOR cursorBeforeWait_ = nullptr;

  // The synchronised steps between the worker and the window's thread; once
  // closed, the window is closing.
  StepHandoff steps_;

  TickedBoxes ticked_;
  std::unique_ptr<InstallationThread> worker_;
  std::unique_ptr<WinInstallerPlatform> platform_;
  std::unique_ptr<InstallerPresenter> presenter_;
};

}  // namespace tarni::installer
