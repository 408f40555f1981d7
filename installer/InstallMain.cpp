// The setup window TInstallForm: controls, handlers forwarding to the
// presenter, and the view it acts on.
#include "InstallMain.h"

#include <commctrl.h>
#include <commdlg.h>

#include <exception>
#include <optional>
#include <stdexcept>
#include <vector>

#include "InstallThread.h"
#include "Skin.h"
#include "WinPlatform.h"
#include "control_ids.h"
#include "resource.h"
#include "tarni/installer/select_all.h"
#include "tarni/installer/skin.h"
#include "tarni/win/controls.h"
#include "tarni/win/dpi.h"
#include "tarni/win/system.h"
#include "tarni/win/text.h"

namespace tarni::installer {
namespace {

using win::Box;
using win::ControlKind;
using win::ControlSpec;

constexpr wchar_t kClassName[] = L"TInstallForm";
const std::wstring kCaption = win::Widen(kInstallerCaption);
constexpr UINT WM_APP_SYNCHRONIZE = WM_APP + 1;

// The window's fonts, designed at 96 DPI.
enum FontIndex { kDefaultFont, kCaptionFont, kHeadingFont, kLinkFont };
constexpr win::FontSpec kFonts[] = {
    {L"MS Sans Serif", 11},
    {L"Arial", 13, false, true},
    {L"Arial", 19, false, true},
    {L"Arial", 13, false, true, true},
};

constexpr COLORREF kPanelFace = RGB(skin::kPanelFace.red, skin::kPanelFace.green, skin::kPanelFace.blue);

// The two panels, painted by the window itself.
constexpr RECT kRbPanel2{2, 4, 2 + 567, 4 + 279};
constexpr RECT kRbPanel1{2, 284, 2 + 567, 284 + 107};

// Places designed inside a panel or the city group, in the window.
constexpr Box InPanel2(int left, int top, int width, int height) {
  return {kRbPanel2.left + left, kRbPanel2.top + top, width, height};
}
constexpr Box InPanel1(int left, int top, int width, int height) {
  return {kRbPanel1.left + left, kRbPanel1.top + top, width, height};
}
constexpr Box kAllCity = InPanel2(2, 78, 559, 157);
constexpr Box InAllCity(int left, int top, int width, int height) {
  return {kAllCity.left + left, kAllCity.top + top, width, height};
}

// A city box in the group's four columns and six rows (counted from 1);
// read down the columns, the boxes follow the installer city list.
ControlSpec CityBox(int id, int column, int row) {
  constexpr int kColumns[] = {12, 124, 244, 374};
  constexpr int kRows[] = {20, 42, 64, 87, 109, 132};
  constexpr int kWidths[] = {110, 118, 128, 150};
  const auto caption = InstallerCities().at(static_cast<std::size_t>(id - IDC_cbFirstCity)).caption;
  return {ControlKind::CheckBox, id, InAllCity(kColumns[column - 1], kRows[row - 1], kWidths[column - 1], 17),
          win::Widen(caption), WS_TABSTOP, kCaptionFont};
}

constexpr DWORD kSkinnedButton = WS_TABSTOP | BS_OWNERDRAW;
constexpr int kBrowsePicture = 0;

}  // namespace

// The window's controls, each naming what its click does. Rows come in Tab
// order; the group box is last so that it lies below the boxes it frames.
std::vector<ControlSpec> TInstallForm::Layout() {
  // Owner-drawn buttons and the notifying label send a double click in
  // place of the second click: it is a click too.
  const auto click = [this](void (TInstallForm::*handler)()) {
    return win::OnClick([this, handler] { (this->*handler)(); }, true);
  };
  // One row per control, as a dialog template has them.
  // clang-format off
  return {
      {ControlKind::Edit, IDC_eGISName, InPanel2(204, 46, 215, 21), win::Widen(kShellPackageName), WS_DISABLED,
       kDefaultFont},
      {ControlKind::Button, IDC_RbButton1, InPanel2(426, 46, 45, 25), L"", kSkinnedButton, kCaptionFont,
       kBrowsePicture, click(&TInstallForm::RbButton1Click)},
      {ControlKind::Button, IDC_bbSetupGISCore, InPanel2(472, 46, 87, 25), L"Установить", kSkinnedButton,
       kCaptionFont, win::kNoPicture, click(&TInstallForm::bbSetupGISCoreClick)},
      {ControlKind::Label, IDC_lSelectAll, InAllCity(12, 20, 132, 16), win::Widen(kSelectAllInitialCaption),
       WS_TABSTOP | SS_NOTIFY, kLinkFont, win::kNoPicture, click(&TInstallForm::lSelectAllClick)},
      CityBox(IDC_cbAstrakhan, 1, 2),
      CityBox(IDC_cbBarnaul, 1, 3),
      CityBox(IDC_cbBiisk, 1, 4),
      CityBox(IDC_cbEkaterinburg, 1, 5),
      CityBox(IDC_cbIrkutsk, 1, 6),
      CityBox(IDC_cbKazan, 2, 2),
      CityBox(IDC_cbKemerovo, 2, 3),
      CityBox(IDC_cbKrasnoyarsk, 2, 4),
      CityBox(IDC_cbKurgan, 2, 5),
      CityBox(IDC_cbNizhnevartovsk, 2, 6),
      CityBox(IDC_cbNNovgorod, 3, 1),
      CityBox(IDC_cbNovokuznetsk, 3, 2),
      CityBox(IDC_cbNovosibirsk, 3, 3),
      CityBox(IDC_cbOdessa, 3, 4),
      CityBox(IDC_cbOmsk, 3, 5),
      CityBox(IDC_cbPerm, 3, 6),
      CityBox(IDC_cbSamara, 4, 1),
      CityBox(IDC_cbToliati, 4, 2),
      CityBox(IDC_cbTomsk, 4, 3),
      CityBox(IDC_cbTyumen, 4, 4),
      CityBox(IDC_cbUfa, 4, 5),
      CityBox(IDC_cbChelyabinsk, 4, 6),
      {ControlKind::Button, IDC_bbSetupBase, InPanel2(368, 242, 83, 25), L"Установить", kSkinnedButton,
       kCaptionFont, win::kNoPicture, click(&TInstallForm::bbSetupBaseClick)},
      {ControlKind::Button, IDC_bbCancelSetupGISData, InPanel2(460, 242, 83, 25), L"Отменить", kSkinnedButton,
       kCaptionFont, win::kNoPicture, click(&TInstallForm::bbCancelSetupGISDataClick)},
      {ControlKind::Button, IDC_bbSetupGPS, InPanel1(458, 58, 91, 25), L"Установить", kSkinnedButton,
       kCaptionFont, win::kNoPicture, click(&TInstallForm::bbSetupGPSClick)},
      {ControlKind::Label, IDC_Label1, InPanel2(117, 12, 244, 23), L"Установка программ 2GIS", 0, kHeadingFont},
      {ControlKind::Label, IDC_Label2, InPanel2(6, 47, 195, 16), L"Установить облочку ДубльГИС", 0,
       kCaptionFont},
      {ControlKind::Label, IDC_Label3, InPanel1(104, 12, 341, 23), L"Установка программ GPS навигации", 0,
       kHeadingFont},
      {ControlKind::GroupBox, IDC_gbAllCity, kAllCity, L"Карты городов", 0, kCaptionFont},
  };
  // clang-format on
}

namespace {

// The system's text for a failure, or nothing when the call set no error.
std::string SystemErrorDetail(DWORD error) {
  return error == ERROR_SUCCESS ? std::string() : win::Narrow(win::SystemErrorText(error));
}

}  // namespace

TInstallForm::TInstallForm(const PresenterOptions& options)
    : Window(kCaption, L"Unexpected error", kWindowCreationFailedText), options_(options) {
  options_.silent = false;
}

std::unique_ptr<TInstallForm> TInstallForm::Create(HINSTANCE instance, const PresenterOptions& options) {
  win::MainWindowSpec description;
  description.instance = instance;
  description.className = kClassName;
  description.iconId = IDI_INSTALLER;
  description.caption = kCaption.c_str();
  description.style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
  description.exStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
  description.client = {571, 392};
  description.place = POINT{459, 222};

  std::unique_ptr<TInstallForm> form(new TInstallForm(options));
  form->instance_ = instance;
  if (!form->CreateMainWindow(description)) {
    // The window could not be made at all (its creation handler reports
    // its own failures).
    if (!form->creationReported()) form->ReportCreationFailure(SystemErrorDetail(GetLastError()));
    return nullptr;
  }
  ShowWindow(form->hwnd_, SW_SHOWNORMAL);
  UpdateWindow(form->hwnd_);
  return form;
}

TInstallForm::~TInstallForm() {
  BeginClosing();
  if (!worker_) return;
  worker_->Join();
  if (worker_->PassUnfinished() && options_.recorder)
    options_.recorder->Record({kCitiesStep, StepResult::Cancelled, kCityPassUnfinishedText});
  worker_.reset();
}

void TInstallForm::BeginClosing() {
  steps_.Close();
  if (closingEvent_) SetEvent(closingEvent_.get());
  if (worker_) worker_->Stop();
}

// A window that cannot be made whole is not shown half made: the base's
// failure path shows the error box and ends its creation and the program.
void TInstallForm::OnCreate() { FormCreate(); }

LRESULT TInstallForm::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      const ControlSpec* row = win::FindControl(controls(), static_cast<int>(item->CtlID));
      skin::DrawButton(*item, row && row->picture == kBrowsePicture ? browsePicture_.get() : nullptr);
      return TRUE;
    }
    case WM_CTLCOLORSTATIC:
      if (reinterpret_cast<HWND>(lParam) == eGISName_) break;
      SetBkColor(reinterpret_cast<HDC>(wParam), kPanelFace);
      SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
      return reinterpret_cast<LRESULT>(panelBrush_.get());
    case WM_CTLCOLORBTN:
      return reinterpret_cast<LRESULT>(panelBrush_.get());
    case WM_PAINT: {
      const win::PaintDC dc(hwnd_);
      skin::PaintPanel(dc.get(), win::ScaleToScreen(kRbPanel2));
      skin::PaintPanel(dc.get(), win::ScaleToScreen(kRbPanel1));
      return 0;
    }
    case WM_APP_SYNCHRONIZE:
      // An error escaping the step is shown; one escaping that message goes
      // on to the error boundary. The worker is released either way.
      steps_.RunPosted(reinterpret_cast<const void*>(lParam),
                       [&](const std::string& text) { ShowMessage(text, MessageIcon::Error); });
      return 0;
    case WM_CLOSE:
      // The worker may be in a pass: from now on it touches nothing of the
      // window and ends; the window is destroyed at once (a message box or
      // dialog it owns goes with it).
      BeginClosing();
      break;
    case WM_DESTROY:
      BeginClosing();
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(hwnd_, msg, wParam, lParam);
}

void TInstallForm::CreateControls() {
  fonts_ = win::ScreenFonts(kFonts);
  panelBrush_.reset(CreateSolidBrush(kPanelFace));
  browsePicture_.reset(static_cast<HICON>(LoadImageW(instance_, MAKEINTRESOURCEW(IDI_BROWSE), IMAGE_ICON,
                                                     win::ScaleToScreen(16), win::ScaleToScreen(16), 0)));
  MakeControls(Layout(), {fonts_, {}});
  const skin::CheckChanged onChange = [this](HWND box, bool checked) { OnCheckChanged(box, checked); };
  for (const ControlSpec& row : controls()) skin::Dress(Item(row.id), row, onChange);
  eGISName_ = Item(IDC_eGISName);
  lSelectAll_ = Item(IDC_lSelectAll);
  for (std::size_t i = 0; i < boxes_.size(); ++i) boxes_[i] = Item(IDC_cbFirstCity + static_cast<int>(i));
  KeepPackageFieldAfterItsLabel();
}

void TInstallForm::KeepPackageFieldAfterItsLabel() {
  // The package field starts after its label where the label's font runs
  // wider than designed; its right edge stays.
  HWND label = Item(IDC_Label2);
  const Box designed = win::FindControl(controls(), IDC_eGISName)->place;
  const RECT field = win::ControlRect(eGISName_);
  const int labelEnd = win::ControlRect(label).left + win::TextWidth(label) + win::ScaleToScreen(2);
  const int left = std::max<int>(win::ScaleToScreen(designed.left), labelEnd + 1);
  const int right = win::ScaleToScreen(designed.left + designed.width);
  SetWindowPos(eGISName_, nullptr, left, field.top, right - left, field.bottom - field.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

// --- window creation and select-all ------------------------------------

void TInstallForm::FormCreate() {
  closingEvent_.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!closingEvent_) throw std::runtime_error(SystemErrorDetail(GetLastError()));
  CreateControls();
  // The worker exists from the start and waits, idle, for its first start.
  worker_ = std::make_unique<InstallationThread>(*this);
  platform_ = std::make_unique<WinInstallerPlatform>(hwnd_, [this] { return closing(); }, *worker_);
  presenter_ = std::make_unique<InstallerPresenter>(static_cast<InstallerView&>(*this), *platform_, options_);
  lastFocus_ = GetNextDlgTabItem(hwnd_, nullptr, FALSE);  // focused when the window is first activated
}

void TInstallForm::OnCheckChanged(HWND box, bool checked) {
  for (std::size_t i = 0; i < boxes_.size(); ++i)
    if (boxes_[i] == box) ticked_.Set(i, checked);
}

void TInstallForm::SetCityTicked(std::size_t index, bool ticked) {
  if (closing()) return;
  // The box reports the change (OnCheckChanged), which updates ticked_.
  SendMessageW(boxes_.at(index), BM_SETCHECK, ticked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void TInstallForm::SetSelectAllCaption(const std::string& text) { win::SetWindowTextUtf8(lSelectAll_, text); }

void TInstallForm::SetShellPackageName(const std::string& name) { win::SetWindowTextUtf8(eGISName_, name); }

void TInstallForm::lSelectAllClick() { presenter_->SelectAllCities(); }

void TInstallForm::RbButton1Click() {
  // Fixed, not grown: the dialog cannot be asked to fill a larger buffer
  // without being shown again, and 32 767 characters hold the longest path
  // Windows has.
  std::vector<wchar_t> file(32768, L'\0');
  static constexpr wchar_t kFilter[] = L"Установочный файл\0*.msi\0";
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = hwnd_;
  ofn.lpstrFilter = kFilter;
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = static_cast<DWORD>(file.size());
  // Whatever file the user names is taken: no must-exist checks.
  ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING;
  if (!GetOpenFileNameW(&ofn) || closing()) return;
  presenter_->ChooseShellPackage(win::Narrow(file.data()));
}

void TInstallForm::bbSetupGISCoreClick() { presenter_->InstallShell(); }
void TInstallForm::bbSetupBaseClick() { presenter_->InstallCities(); }
void TInstallForm::bbCancelSetupGISDataClick() { presenter_->CancelCities(); }
void TInstallForm::bbSetupGPSClick() { presenter_->DeployViewer(); }

// --- the presenter's view ----------------------------------------------------

void TInstallForm::ShowMessage(const std::string& utf8, MessageIcon icon) {
  if (closing()) return;
  win::ShowMessageBox(hwnd_, win::Widen(utf8), kCaption, icon);
  // A message box re-enables its owner when it closes; the window stays
  // without input while its thread waits for a child process.
  if (blocked_ > 0 && !closing()) EnableWindow(hwnd_, FALSE);
}

bool TInstallForm::AskRetry(const std::string& text) {
  if (closing()) return false;
  const int answer = MessageBoxW(hwnd_, win::Widen(text).c_str(), kCaption.c_str(), MB_RETRYCANCEL | MB_ICONWARNING);
  if (blocked_ > 0 && !closing()) EnableWindow(hwnd_, FALSE);
  return answer == IDRETRY && !closing();
}

void TInstallForm::BlockInput() {
  if (blocked_++ == 0) {
    lastFocus_ = GetFocus();
    EnableWindow(hwnd_, FALSE);
  }
}

void TInstallForm::UnblockInput() {
  if (--blocked_ == 0 && !closing()) {
    EnableWindow(hwnd_, TRUE);
    if (lastFocus_ && IsWindow(lastFocus_)) SetFocus(lastFocus_);
  }
}

void TInstallForm::ShowWaitCursor() { cursorBeforeWait_ = SetCursor(LoadCursorW(nullptr, IDC_WAIT)); }

void TInstallForm::RestoreCursor() { SetCursor(cursorBeforeWait_); }

// --- synchronised steps of the worker ----------------------------------------

void TInstallForm::EntryEnded(const EntryReport& report) {
  if (options_.recorder) options_.recorder->Record(CityReport(report));
}

void TInstallForm::Synchronize(const std::function<void()>& step) {
  steps_.Run(step, [&](const void* token) {
    return PostMessageW(hwnd_, WM_APP_SYNCHRONIZE, 0, reinterpret_cast<LPARAM>(token)) != FALSE;
  });
}

}  // namespace tarni::installer
