// TInstallForm: the setup window, its controls and its event handlers.
#pragma once
#include <windows.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "tarni/install/city_list.h"
#include "tarni/install/select_all.h"
#include "tarni/install/worker.h"
#include "tarni/win/handles.h"

namespace tarni::installer {

class InstallationThread;

class TInstallForm {
 public:
  // Registers the class, creates the window (FormCreate runs) and shows it.
  // The form lives until the program ends.
  static TInstallForm* Create(HINSTANCE instance);

  // Runs the message loop until the window is gone.
  int Run();
  // Whether the program may end by returning from its entry (no pass under
  // way on the worker).
  bool WorkerIdle() const;

  // Thread-safe, for the worker.
  bool closing() const { return closing_.load(); }
  bool IsTicked(std::size_t index) const { return ticked_.Get(index); }
  // Runs the step on the window's thread and waits until it is done; does
  // nothing once the window is closing.
  void Synchronize(const std::function<void()>& step);

  // Window's thread only.
  void ShowMessage(const std::string& utf8, UINT icon = 0);
  void SetTicked(std::size_t index, bool ticked);

 private:
  TInstallForm() = default;
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam);
  void CreateControls();
  void OnCommand(int id, int code);
  void OnCheckChanged(HWND box, bool checked);
  void ShowLookupError();
  // The shell's executable (UTF-8); when the lookup fails or finds none,
  // nothing, after the lookup error or the given message is shown.
  std::optional<std::string> InstalledShell(const char* notInstalled);

  void FormCreate();
  void lSelectAllClick();
  void RbButton1Click();
  void bbSetupGISCoreClick();
  void bbSetupBaseClick();
  void bbCancelSetupGISDataClick();
  void bbSetupGPSClick();

  // While the window's thread waits for a child process the window takes
  // no input; message boxes shown meanwhile must not re-enable it.
  class InputBlock;

  HINSTANCE instance_ = nullptr;
  HWND hwnd_ = nullptr;
  HWND eGISName_ = nullptr;
  HWND lSelectAll_ = nullptr;
  std::array<HWND, install::kInstallerCityCount> boxes_{};
  HWND lastFocus_ = nullptr;
  HFONT defaultFont_ = nullptr, captionFont_ = nullptr, headingFont_ = nullptr, linkFont_ = nullptr;
  HICON browsePicture_ = nullptr;
  HBRUSH panelBrush_ = nullptr;
  win::UniqueHandle syncDone_;
  int blocked_ = 0;

  std::wstring shellPackagePath_;
  install::SelectAll selectAll_;
  install::TickedBoxes ticked_;
  std::unique_ptr<InstallationThread> worker_;
  std::atomic<bool> closing_{false};
};

}  // namespace tarni::installer
