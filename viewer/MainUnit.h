// The viewer's main window TfMain: builds the controls, turns Windows
// messages into the presenter's handlers and shows what the presenter asks.
#pragma once
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "Accessibility.h"
#include "Arrivals.h"
#include "BaseTableLoad.h"
#include "EntryFields.h"
#include "ShellClient.h"
#include "WinPlatform.h"
#include "tarni/viewer/keys.h"
#include "tarni/viewer/presenter.h"
#include "tarni/win/controls.h"
#include "tarni/win/gdi.h"
#include "tarni/win/window.h"

namespace tarni::viewer {

inline constexpr wchar_t kWindowClass[] = L"TfMain";
inline constexpr wchar_t kTitle[] = L"TarniGPS";
inline constexpr wchar_t kUnknownErrorText[] = L"Внутренняя ошибка программы";
// The keys' command identifiers (WM_COMMAND): this plus the command's
// number, beyond every control's identifier.
inline constexpr WORD kKeyCommandBase = 900;

// Shows the standard error box: the program's title, the error icon.
void ShowErrorBox(HWND owner, const std::wstring& text);

class TfMain final : public tarni::win::Window, public tarni::viewer::ViewerView, private EntryFieldHost {
 public:
  // `bases` reads the installed-base table; the window takes it when read.
  TfMain(HINSTANCE instance, BaseTableLoad& bases);
  ~TfMain() override;
  TfMain(const TfMain&) = delete;
  TfMain& operator=(const TfMain&) = delete;

  // Creates the window and shows it painted whole; false when it could not
  // be created. The installed bases are read after this (`bases`' Start).
  bool Create(int showCommand);
  // Once the window is shown: the fields show what the start was given, and
  // drops are taken (COM's apartment entered).
  void OpenAtStart(const StartRequest& request) { arrivals_.OpenAtStart(hwnd_, request); }
  void AcceptDrops() { arrivals_.AcceptDrops(hwnd_); }
  // Once the window is shown and COM's apartment entered: the controls'
  // accessible names.
  void NameControls() { names_.Apply(hwnd_); }

  // ViewerView.
  std::string FieldText(tarni::Field field) const override;
  void SetFieldText(tarni::Field field, const std::string& text) override;
  void FocusField(tarni::Field field) override;
  void SelectAll(tarni::Field field) override;
  std::string HemisphereText(tarni::viewer::Hemisphere which) const override;
  void SetHemisphereText(tarni::viewer::Hemisphere which, const std::string& text) override;
  void SelectHemisphereText(tarni::viewer::Hemisphere which) override;
  void SetCityNameText(const std::string& text) override;
  void SetStatusCaption(const std::string& text) override;
  void SetStatusColour(tarni::viewer::StatusColour colour) override;
  bool MapPageMode() const override;
  void ShowMessage(const std::string& text) override;
  void BeginWait(unsigned timeoutMs) override;
  void EndWait() override;
  bool CopyToClipboard(const std::string& text) override;

 private:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnCreate() override;

  // EntryFieldHost.
  ViewerPresenter& Presenter() override { return presenter_; }
  HWND Form() const override { return hwnd_; }
  const tarni::win::ErrorBoundary& Errors() const override { return errors(); }
  void ExitLater(tarni::Field field) override;
  bool RunPendingExit() override;

  // The controls from the window's table, then what the fields need of them.
  void CreateControls();
  void FormCreate();
  // The window's table, each button's row naming its click.
  std::vector<tarni::win::ControlSpec> Layout();
  // A button's click: the field left is handled first, and a text there
  // that is not a number cancels the click.
  tarni::win::Command Click(void (TfMain::*handler)());
  // The buttons' clicks.
  void bbCloseClick();
  void bbFindClick();
  void bbFindGoogleClick();
  void bbFindGoogleMapClick();
  void bbMapMenuClick();
  HBRUSH OnColorStatic(HDC dc, HWND control);
  // The window's keys (MainKeys.cpp): the accelerator table, what each key
  // does, the map menu.
  void CreateKeys();
  void OnKeyCommand(KeyCommand command);
  // The map menu at `at` (screen coordinates); the chosen service opens.
  void ShowMapMenu(POINT at);
  // Below the map menu's button, for its click and its key.
  void ShowMapMenuBelowButton();
  // The number field that has the focus, if any.
  std::optional<tarni::Field> FocusedNumberField() const;
  // Before an action that reads the fields without taking the focus (a key,
  // a right click): the field being edited is handled as if it were left;
  // false when its text was not a number.
  bool SettleFocusedField();
  // The installed-base table has been read: the shell client takes it.
  void OnBasesRead();
  // Sets the cursor of the control under the mouse as a mouse move would.
  void RefreshCursor();

  HINSTANCE instance_;
  BaseTableLoad& bases_;
  WinPlatform platform_;
  ShellClient shell_;
  tarni::viewer::ViewerPresenter presenter_;
  // Hand-overs of later starts and drops.
  Arrivals arrivals_{presenter_};

  std::array<HWND, tarni::kFieldCount> fields_{};
  HWND latVect_ = nullptr, longVect_ = nullptr, cityName_ = nullptr, status_ = nullptr;
  std::optional<tarni::Field> pendingExit_;
  COLORREF statusColour_ = RGB(0, 0, 0);
  // The control that had the focus when the wait for the bases began.
  HWND focusBeforeWait_ = nullptr;

  std::vector<tarni::win::Font> fonts_;
  std::array<tarni::win::ImageList, 4> pictures_;
  tarni::win::ImageList mapMenuArrow_;
  tarni::win::UniqueOwner<HACCEL, &DestroyAcceleratorTable> keys_;
  AccessibleNames names_;
  tarni::win::Bitmap logo_;
};

}  // namespace tarni::viewer
