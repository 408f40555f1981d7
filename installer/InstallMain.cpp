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
#include "tarni/win/system.h"
#include "tarni/win/text.h"

namespace tarni::installer {
namespace {

constexpr wchar_t kClassName[] = L"TInstallForm";
const std::wstring kCaption = win::Widen(kInstallerCaption);
constexpr UINT WM_APP_SYNCHRONIZE = WM_APP + 1;
constexpr int kClientWidth = 571, kClientHeight = 392;
constexpr int kLeft = 459, kTop = 222;
constexpr RECT kRbPanel2{2, 4, 2 + 567, 4 + 279};
constexpr RECT kRbPanel1{2, 284, 2 + 567, 284 + 107};
constexpr POINT kGroupOrigin{kRbPanel2.left + 2, kRbPanel2.top + 78};  // gbAllCity in the window
constexpr int kColumns[] = {12, 124, 244, 374};
constexpr int kRows[] = {20, 42, 64, 87, 109, 132};
constexpr int kCheckBoxWidths[] = {110, 118, 128, 150};

// Column and row (0-based) of each city box, in installer city list order.
constexpr POINT kCityCells[kInstallerCityCount] = {
    {0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}, {1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {2, 0},
    {2, 1}, {2, 2}, {2, 3}, {2, 4}, {2, 5}, {3, 0}, {3, 1}, {3, 2}, {3, 3}, {3, 4}, {3, 5}};

// The window is designed in pixels at 96 DPI; S() gives a length at the
// screen's DPI.
int S(int pixels) { return win::ScaleToScreen(pixels); }

// The system's text for a failure, or nothing when the call set no error.
std::string SystemErrorDetail(DWORD error) {
  return error == ERROR_SUCCESS ? std::string() : win::Narrow(win::SystemErrorText(error));
}

RECT S(const RECT& r) { return {S(r.left), S(r.top), S(r.right), S(r.bottom)}; }

void SetFont(HWND control, const win::Font& font) {
  SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), FALSE);
}

}  // namespace

TInstallForm::TInstallForm() : Window(kCaption, L"Unexpected error") {}

std::unique_ptr<TInstallForm> TInstallForm::Create(HINSTANCE instance) {
  WNDCLASSEXW wc{};
  wc.hInstance = instance;
  wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_INSTALLER));
  // Shared: the system frees it with the program, and the class holds it
  // for the program's whole run.
  wc.hIconSm =
      static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_INSTALLER), IMAGE_ICON,
                                    GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), LR_SHARED));
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kClassName;

  constexpr DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
  constexpr DWORD exStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
  RECT frame{0, 0, S(kClientWidth), S(kClientHeight)};
  AdjustWindowRectEx(&frame, style, FALSE, exStyle);
  const int width = frame.right - frame.left, height = frame.bottom - frame.top;
  // The designed place, moved inward only as far as needed to keep the
  // window whole on a smaller screen.
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  int left = kLeft, top = kTop;
  if (work.right > work.left) {
    if (left + width > work.right) left = std::max<int>(work.left, work.right - width);
    if (top + height > work.bottom) top = std::max<int>(work.top, work.bottom - height);
  }

  std::unique_ptr<TInstallForm> form(new TInstallForm());
  form->instance_ = instance;
  if (!form->CreateMainWindow(wc, exStyle, kCaption.c_str(), style, left, top, width, height)) {
    // The window could not be made at all (its creation handler reports
    // its own failures).
    if (!form->creationReported_) form->ReportCreationFailure(SystemErrorDetail(GetLastError()));
    return nullptr;
  }
  ShowWindow(form->hwnd_, SW_SHOWNORMAL);
  UpdateWindow(form->hwnd_);
  return form;
}

TInstallForm::~TInstallForm() {
  BeginClosing();
  worker_.reset();  // joins the worker's thread
}

void TInstallForm::BeginClosing() {
  steps_.Close();
  if (closingEvent_) SetEvent(closingEvent_.get());
  if (worker_) worker_->Stop();
}

LRESULT TInstallForm::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE:
      // A window that cannot be made whole is not shown half made: the
      // error box, then -1 ends its creation and the program.
      try {
        FormCreate();
        return 0;
      } catch (const std::exception& error) {
        ReportCreationFailure(error.what());
      } catch (...) {
        ReportCreationFailure({});
      }
      return -1;
    case WM_COMMAND:
      OnCommand(LOWORD(wParam), HIWORD(wParam));
      return 0;
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      skin::PaintButton(*item, item->CtlID == ids::RbButton1 ? browsePicture_.get() : nullptr);
      return TRUE;
    }
    case WM_CTLCOLORSTATIC:
      if (reinterpret_cast<HWND>(lParam) == eGISName_) break;
      SetBkColor(reinterpret_cast<HDC>(wParam), skin::kPanelFace);
      SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
      return reinterpret_cast<LRESULT>(panelBrush_.get());
    case WM_CTLCOLORBTN:
      return reinterpret_cast<LRESULT>(panelBrush_.get());
    case WM_PAINT: {
      const win::PaintDC dc(hwnd_);
      skin::PaintPanel(dc.get(), S(kRbPanel2));
      skin::PaintPanel(dc.get(), S(kRbPanel1));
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

int TInstallForm::TextWidth(const std::wstring& text, const win::Font& font) const {
  const win::WindowDC dc(hwnd_);
  const win::SelectedObject selected(dc.get(), font.get());
  SIZE size{};
  GetTextExtentPoint32W(dc.get(), text.c_str(), static_cast<int>(text.size()), &size);
  return size.cx;
}

void TInstallForm::CreateControls() {
  defaultFont_ = win::ScreenFont(L"MS Sans Serif", 11, false, false);
  captionFont_ = win::ScreenFont(L"Arial", 13, false, true);
  headingFont_ = win::ScreenFont(L"Arial", 19, false, true);
  linkFont_ = win::ScreenFont(L"Arial", 13, false, true, true);
  panelBrush_.reset(CreateSolidBrush(skin::kPanelFace));
  browsePicture_.reset(
      static_cast<HICON>(LoadImageW(instance_, MAKEINTRESOURCEW(IDI_BROWSE), IMAGE_ICON, S(16), S(16), 0)));

  // Place and size in pixels at the screen's DPI.
  auto makeAt = [&](const wchar_t* cls, const wchar_t* text, DWORD style, int x, int y, int w, int h, int id,
                    const win::Font& font, DWORD exStyle = 0) {
    HWND control =
        CreateWindowExW(exStyle, cls, text, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style, x, y, w, h,
                        hwnd_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance_, nullptr);
    if (!control) throw std::runtime_error(SystemErrorDetail(GetLastError()));
    SetFont(control, font);
    return control;
  };
  // Place and size as designed, at 96 DPI.
  auto make = [&](const wchar_t* cls, const wchar_t* text, DWORD style, int x, int y, int w, int h, int id,
                  const win::Font& font, DWORD exStyle = 0) {
    return makeAt(cls, text, style, S(x), S(y), S(w), S(h), id, font, exStyle);
  };
  auto inPanel2 = [](int x) { return kRbPanel2.left + x; };
  auto inPanel2y = [](int y) { return kRbPanel2.top + y; };
  auto button = [&](const wchar_t* text, int x, int y, int w, int h, int id) {
    HWND b = make(L"BUTTON", text, WS_TABSTOP | BS_OWNERDRAW, x, y, w, h, id, captionFont_);
    skin::AttachButton(b);
    return b;
  };

  // Created in tab order; controls lower in the window come later.
  // The package field starts after its label where the label's font runs
  // wider than designed; its right edge stays.
  constexpr wchar_t kShellLabel[] = L"Установить облочку ДубльГИС";
  const int shellLabelRight = S(inPanel2(6)) + TextWidth(kShellLabel, captionFont_) + S(2);
  const int fieldLeft = std::max(S(inPanel2(204)), shellLabelRight + 1);
  eGISName_ = makeAt(L"EDIT", win::Widen(kShellPackageName).c_str(), WS_DISABLED | ES_AUTOHSCROLL, fieldLeft,
                     S(inPanel2y(46)), S(inPanel2(204 + 215)) - fieldLeft, S(21), ids::eGISName, defaultFont_,
                     WS_EX_CLIENTEDGE);
  button(L"", inPanel2(426), inPanel2y(46), 45, 25, ids::RbButton1);
  button(L"Установить", inPanel2(472), inPanel2y(46), 87, 25, ids::bbSetupGISCore);

  const std::wstring selectAll = win::Widen(kSelectAllInitialCaption);
  lSelectAll_ = makeAt(L"STATIC", selectAll.c_str(), WS_TABSTOP | SS_NOTIFY | SS_LEFT | SS_NOPREFIX,
                       S(kGroupOrigin.x + 12), S(kGroupOrigin.y + 20),
                       std::max<int>(S(132), TextWidth(selectAll, linkFont_) + S(2)), S(16), ids::lSelectAll,
                       linkFont_);
  skin::AttachLink(lSelectAll_);
  for (std::size_t i = 0; i < kInstallerCityCount; ++i) {
    const POINT cell = kCityCells[i];
    boxes_[i] =
        make(L"BUTTON", win::Widen(InstallerCities()[i].caption).c_str(),
             WS_TABSTOP | BS_AUTOCHECKBOX, kGroupOrigin.x + kColumns[cell.x], kGroupOrigin.y + kRows[cell.y],
             kCheckBoxWidths[cell.x], 17, ids::cbFirstCity + static_cast<int>(i), captionFont_);
    skin::AttachCheckBox(
        boxes_[i],
        [](void* form, HWND box, bool checked) {
          static_cast<TInstallForm*>(form)->OnCheckChanged(box, checked);
        },
        this);
  }
  button(L"Установить", inPanel2(368), inPanel2y(242), 83, 25, ids::bbSetupBase);
  button(L"Отменить", inPanel2(460), inPanel2y(242), 83, 25, ids::bbCancelSetupGISData);
  button(L"Установить", kRbPanel1.left + 458, kRbPanel1.top + 58, 91, 25, ids::bbSetupGPS);

  // Labels grow to their text, as auto-sized labels do, where a substitute
  // font runs wider than the designed one.
  auto label = [&](const wchar_t* text, int x, int y, int w, int h, int id, const win::Font& font) {
    makeAt(L"STATIC", text, SS_LEFTNOWORDWRAP | SS_NOPREFIX, S(x), S(y),
           std::max<int>(S(w), TextWidth(text, font) + S(2)), S(h), id, font);
  };
  label(L"Установка программ 2GIS", inPanel2(117), inPanel2y(12), 244, 23, ids::Label1, headingFont_);
  label(kShellLabel, inPanel2(6), inPanel2y(47), 195, 16, ids::Label2, captionFont_);
  label(L"Установка программ GPS навигации", kRbPanel1.left + 104, kRbPanel1.top + 12, 341, 23, ids::Label3,
        headingFont_);
  // Last, so that it lies below the boxes it frames.
  make(L"BUTTON", L"Карты городов", BS_GROUPBOX, kGroupOrigin.x, kGroupOrigin.y, 559, 157, ids::gbAllCity,
       captionFont_);
}

// --- window creation and select-all ------------------------------------

void TInstallForm::FormCreate() {
  closingEvent_.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!closingEvent_) throw std::runtime_error(SystemErrorDetail(GetLastError()));
  CreateControls();
  // The worker exists from the start and waits, idle, for its first start.
  worker_ = std::make_unique<InstallationThread>(*this);
  platform_ = std::make_unique<WinInstallerPlatform>(hwnd_, [this] { return closing(); }, *worker_);
  presenter_ = std::make_unique<InstallerPresenter>(static_cast<InstallerView&>(*this), *platform_);
  lastFocus_ = GetNextDlgTabItem(hwnd_, nullptr, FALSE);  // focused when the window is first activated
}

void TInstallForm::OnCommand(int id, int code) {
  const bool clicked = code == BN_CLICKED || code == BN_DOUBLECLICKED;
  switch (id) {
    case ids::lSelectAll:
      if (code == STN_CLICKED || code == STN_DBLCLK) lSelectAllClick();
      return;
    case ids::RbButton1:
      if (clicked) RbButton1Click();
      return;
    case ids::bbSetupGISCore:
      if (clicked) bbSetupGISCoreClick();
      return;
    case ids::bbSetupBase:
      if (clicked) bbSetupBaseClick();
      return;
    case ids::bbCancelSetupGISData:
      if (clicked) bbCancelSetupGISDataClick();
      return;
    case ids::bbSetupGPS:
      if (clicked) bbSetupGPSClick();
      return;
  }
  if (id >= ids::cbFirstCity && id <= ids::cbLastCity && clicked) {
    HWND box = boxes_[static_cast<std::size_t>(id - ids::cbFirstCity)];
    OnCheckChanged(box, SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED);
  }
}

void TInstallForm::OnCheckChanged(HWND box, bool checked) {
  for (std::size_t i = 0; i < boxes_.size(); ++i)
    if (boxes_[i] == box) ticked_.Set(i, checked);
}

void TInstallForm::SetCityTicked(std::size_t index, bool ticked) {
  if (closing()) return;
  // The box's skin reports the change (OnCheckChanged), which updates ticked_.
  SendMessageW(boxes_.at(index), BM_SETCHECK, ticked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void TInstallForm::SetSelectAllCaption(const std::string& text) {
  SetWindowTextW(lSelectAll_, win::Widen(text).c_str());
}

void TInstallForm::SetShellPackageName(const std::string& name) {
  SetWindowTextW(eGISName_, win::Widen(name).c_str());
}

void TInstallForm::lSelectAllClick() { presenter_->SelectAllCities(); }

void TInstallForm::RbButton1Click() {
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

void TInstallForm::ReportCreationFailure(const std::string& text) {
  creationReported_ = true;
  // Without an owner: the half-made window is never shown.
  MessageBoxW(nullptr, win::Widen(WindowCreationFailedMessage(text)).c_str(), kCaption.c_str(),
              MB_OK | MB_ICONERROR);
}

void TInstallForm::ShowMessage(const std::string& utf8, MessageIcon icon) {
  if (closing()) return;
  const UINT iconStyle = icon == MessageIcon::Error ? MB_ICONERROR : icon == MessageIcon::Warning ? MB_ICONWARNING : 0;
  MessageBoxW(hwnd_, win::Widen(utf8).c_str(), kCaption.c_str(), MB_OK | iconStyle);
  // A message box re-enables its owner when it closes; the window stays
  // without input while its thread waits for a child process.
  if (blocked_ > 0 && !closing()) EnableWindow(hwnd_, FALSE);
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

void TInstallForm::Synchronize(const std::function<void()>& step) {
  steps_.Run(step, [&](const void* token) {
    return PostMessageW(hwnd_, WM_APP_SYNCHRONIZE, 0, reinterpret_cast<LPARAM>(token)) != FALSE;
  });
}

}  // namespace tarni::installer
