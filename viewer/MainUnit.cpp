// The main window TfMain. Message handling stays thin: each case forwards to
// the presenter, which holds the decisions; this file only knows controls.
#include "MainUnit.h"

#include <exception>
#include <utility>
#include <vector>

#include "EditCommands.h"
#include "EntryFields.h"
#include "Pictures.h"
#include "StartMarks.h"
#include "control_ids.h"
#include "tarni/cities.h"
#include "tarni/position_text.h"
#include "tarni/win/controls.h"
#include "tarni/win/dpi.h"
#include "tarni/win/text.h"
#include "viewer_version.h"

namespace tarni::viewer {

using tarni::Field;
using tarni::viewer::Hemisphere;
using tarni::viewer::StatusColour;
using tarni::win::Narrow;
using tarni::win::Widen;

namespace {

// Runs the exit handling of a field after the focus change that caused it.
constexpr UINT WM_APP_FIELD_EXIT = WM_APP + 1;
// The installed-base table has been read (posted by BaseTableLoad).
constexpr UINT WM_APP_BASES_READ = WM_APP + 2;
// "Show in 2GIS" has waited long enough for the installed bases.
constexpr UINT_PTR kBasesWaitTimer = 1;

constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
// Files dropped by programs that do not use OLE's drag and drop arrive as
// WM_DROPFILES.
constexpr DWORD kWindowExStyle = WS_EX_CONTROLPARENT | WS_EX_ACCEPTFILES;

using tarni::win::ControlKind;
using tarni::win::ControlSpec;

// Tops of the three panels; the controls on a panel are designed from its top.
constexpr int kEnterCoordTop = 0;
constexpr int k2GisTop = 123;
constexpr int kGoogleTop = 210;

constexpr int kFieldIds[tarni::kFieldCount] = {
    IDC_eLatitudeDegree,  IDC_eLatitudeMinute,  IDC_eLatitudeSecond,  IDC_eLatitudeMSecond,
    IDC_eLongitudeDegree, IDC_eLongitudeMinute, IDC_eLongitudeSecond, IDC_eLongitudeMSecond,
};

// The memo's advertising text.
constexpr const wchar_t* kMemoLines[] = {
    L"Охранно-поисковая система для вашего автомобиля",
    L"на основе сотовой сети GSM.",
    L"Надёжная защита автомобиля от угона и захвата.",
    L"Определение местоположения машины по GPS.",
    L"Владелец всегда на связи со своим автомобилем",
    L"через мобильную сеть, в любое время суток.",
    L"Тревога и координаты приходят прямо",
    L"на ваш мобильный телефон.",
    L"Сделано в России.",
    L"www.tarni-ostrel.example",
    L"Техническая поддержка: +7 (000) 000-00-00",
};

std::wstring MemoText() {
  std::wstring memo;
  for (const wchar_t* line : kMemoLines) {
    if (!memo.empty()) memo += L"\r\n";
    memo += line;
  }
  return memo;
}

// The window's fonts, designed at 96 DPI.
enum FontIndex { kDefaultFont, kHeadingFont, kFieldFont, kLargeFont, kMemoFont };
constexpr tarni::win::FontSpec kFonts[] = {
    {L"Tahoma", 11},
    {L"Times New Roman", 16, true, true},
    {L"Tahoma", 11, true},
    {L"Tahoma", 13, true},
    {L"Arial", 11, true, true},
};

// The buttons' pictures, in this order.
constexpr Picture kPictures[] = {Picture::GlobeSearch, Picture::Globe, Picture::PageGlobe, Picture::Prohibition};
enum PictureIndex { kGlobeSearch, kGlobe, kPageGlobe, kProhibition };

// An entry field, with the text the core starts it with.
ControlSpec EntryRow(Field field, int left, int top, int width) {
  return {ControlKind::Edit, kFieldIds[static_cast<int>(field)], {left, kEnterCoordTop + top, width, 21},
          Widen(tarni::InitialText(field)), WS_TABSTOP, kFieldFont};
}

}  // namespace

// The window's controls, in Tab order; labels are sized to their text.
std::vector<ControlSpec> TfMain::Layout() {
  // One row per control, as a dialog template has them.
  // clang-format off
  return {
      // Coordinate entry.
      {ControlKind::Label, IDC_Label2, {108, kEnterCoordTop + 6}, L"Ввод координат", 0, kHeadingFont},
      {ControlKind::Label, IDC_Label1, {305, kEnterCoordTop + 0}, L"v. " TARNI_VERSION_TEXT, 0, kDefaultFont},
      {ControlKind::Label, IDC_Label5, {114, kEnterCoordTop + 38}, L"гр.", 0, kDefaultFont},
      {ControlKind::Label, IDC_Label6, {143, kEnterCoordTop + 38}, L"мин.", 0, kDefaultFont},
      {ControlKind::Label, IDC_Label7, {173, kEnterCoordTop + 38}, L"сек.", 0, kDefaultFont},
      {ControlKind::Label, IDC_Label8, {200, kEnterCoordTop + 38}, L"мсек.", 0, kDefaultFont},
      {ControlKind::Label, IDC_Label3, {51, kEnterCoordTop + 65}, L"Широта", 0, kDefaultFont},
      {ControlKind::Label, IDC_Label4, {48, kEnterCoordTop + 92}, L"Долгота", 0, kDefaultFont},
      EntryRow(Field::LatitudeDegree, 106, 57, 23),
      EntryRow(Field::LatitudeMinute, 139, 57, 23),
      EntryRow(Field::LatitudeSecond, 171, 57, 23),
      EntryRow(Field::LatitudeMSecond, 202, 57, 23),
      EntryRow(Field::LongitudeDegree, 102, 84, 27),
      EntryRow(Field::LongitudeMinute, 139, 84, 23),
      EntryRow(Field::LongitudeSecond, 171, 84, 23),
      EntryRow(Field::LongitudeMSecond, 202, 84, 23),
      {ControlKind::Edit, IDC_eLatVect, {253, kEnterCoordTop + 57, 21, 21}, L"С", ES_READONLY, kFieldFont},
      {ControlKind::Edit, IDC_eLongVect, {253, kEnterCoordTop + 84, 21, 21}, L"В", ES_READONLY, kFieldFont},
      // Map shell.
      {ControlKind::Label, IDC_Label9, {84, k2GisTop + 6}, L"Отобразить в ДубльГИС", 0, kHeadingFont},
      {ControlKind::Edit, IDC_eCityName, {9, k2GisTop + 31, 161, 24}, Widen(tarni::kNoCityText), ES_READONLY,
       kLargeFont},
      {ControlKind::Label, IDC_lSetuping, {26, k2GisTop + 65}, L"", 0, kLargeFont},
      {ControlKind::Button, IDC_bbFind, {245, k2GisTop + 36, 93, 33}, L"  ДубльГис  ", 0, kDefaultFont,
       kGlobeSearch, Click(&TfMain::bbFindClick)},
      // Google.
      {ControlKind::Label, IDC_Label10, {84, kGoogleTop + 2}, L"Отобразить в GOOGLE", 0, kHeadingFont},
      {ControlKind::Button, IDC_bbFindGoogle, {60, kGoogleTop + 30, 93, 33}, L"GoogleEarth", BS_MULTILINE,
       kDefaultFont, kGlobe, Click(&TfMain::bbFindGoogleClick)},
      {ControlKind::CheckBox, IDC_cbLabelIs, {196, kGoogleTop + 38, 31, 17}, L"М", WS_TABSTOP, kLargeFont},
      {ControlKind::Button, IDC_bbFindGoogleMap, {229, kGoogleTop + 30, 93, 33}, L"GoogleMaps", 0, kDefaultFont,
       kPageGlobe, Click(&TfMain::bbFindGoogleMapClick)},
      {ControlKind::Button, IDC_bbMapMenu, {324, kGoogleTop + 30, 24, 33}, L"", 0, kDefaultFont, tarni::win::kNoPicture,
       Click(&TfMain::bbMapMenuClick)},
      // The free strip: picture in its frame, exit button; then the memo.
      {ControlKind::Picture, IDC_Image1, {26, 300, 151, 50}, L""},
      {ControlKind::Frame, IDC_Bevel1, {18, 294, 167, 62}, L""},
      {ControlKind::Button, IDC_bbClose, {237, 309, 93, 33}, L"   Выход   ", 0, kDefaultFont, kProhibition,
       Click(&TfMain::bbCloseClick)},
      {ControlKind::Memo, IDC_mInfo, {0, 364, 356, 152}, MemoText(), ES_READONLY, kMemoFont},
  };
  // clang-format on
}

namespace {

int IndexOf(Field field) { return static_cast<int>(field); }

}  // namespace

void ShowErrorBox(HWND owner, const std::wstring& text) {
  tarni::win::ErrorBoundary(kTitle, kUnknownErrorText).Show(owner, text);
}

TfMain::TfMain(HINSTANCE instance, BaseTableLoad& bases)
    : Window(kTitle, kUnknownErrorText), instance_(instance), bases_(bases), presenter_(*this, platform_, shell_) {}

// Before the fonts, pictures and logo that its controls use.
TfMain::~TfMain() { DestroyNow(); }

bool TfMain::Create(int showCommand) {
  tarni::win::MainWindowSpec description;
  description.instance = instance_;
  description.className = kWindowClass;
  description.iconId = 1;
  description.caption = kTitle;
  description.style = kWindowStyle;
  description.exStyle = kWindowExStyle;
  description.client = {356, 516};
  if (!CreateMainWindow(description)) return false;
  platform_.SetOwner(hwnd_);
  ShowWindow(hwnd_, showCommand);
  // Window first: shown and painted whole, controls and all, before the map
  // shell is asked for anything.
  RedrawWindow(hwnd_, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  StartMark("shown");
  SetFocus(fields_[0]);
  return true;
}

void TfMain::CreateControls() {
  StartMark("frame");
  fonts_ = tarni::win::ScreenFonts(kFonts);
  SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(fonts_[kDefaultFont].get()), FALSE);
  StartMark("fonts");
  const int pictureSize = tarni::win::ScaleToScreen(24);
  for (std::size_t i = 0; i < pictures_.size(); ++i) pictures_[i] = CreateButtonPicture(kPictures[i], pictureSize);
  StartMark("pictures");
  MakeControls(Layout(), {fonts_, pictures_});

  // Narrow fields: small margins so that every allowed digit stays visible.
  const LPARAM margins = MAKELPARAM(tarni::win::ScaleToScreen(1), tarni::win::ScaleToScreen(1));
  for (int i = 0; i < tarni::kFieldCount; ++i) {
    fields_[i] = Item(kFieldIds[i]);
    SendMessageW(fields_[i], EM_SETLIMITTEXT, tarni::RuleOf(static_cast<Field>(i)).typingLimit, 0);
    SendMessageW(fields_[i], EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, margins);
    SubclassNumberField(fields_[i], static_cast<Field>(i), *this);
  }
  latVect_ = Item(IDC_eLatVect);
  longVect_ = Item(IDC_eLongVect);
  for (HWND letter : {latVect_, longVect_})
    SendMessageW(letter, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, margins);
  SubclassHemisphereField(latVect_, Hemisphere::Latitude, *this);
  SubclassHemisphereField(longVect_, Hemisphere::Longitude, *this);
  cityName_ = Item(IDC_eCityName);
  status_ = Item(IDC_lSetuping);

  // The map menu's button shows its arrow alone, in the middle.
  mapMenuArrow_ = CreateButtonPicture(Picture::MenuArrow, tarni::win::ScaleToScreen(16));
  BUTTON_IMAGELIST arrow = {mapMenuArrow_.get(), {}, BUTTON_IMAGELIST_ALIGN_CENTER};
  SendMessageW(Item(IDC_bbMapMenu), BCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(&arrow));
  AddKeyTooltips(hwnd_);
  CreateKeys();

  logo_ = CreateLogo(tarni::win::ScaleToScreen(150), tarni::win::ScaleToScreen(50));
  tarni::win::ShowBitmap(Item(IDC_Image1), logo_.get());
  lastFocus_ = fields_[0];
  StartMark("controls");
}

// The installed bases are read off this thread once the window is shown
// (the program's entry starts the load after Create); the window takes the
// table when it is read.
void TfMain::FormCreate() { bases_.Notify(hwnd_, WM_APP_BASES_READ); }

void TfMain::OnBasesRead() {
  if (auto table = bases_.Take()) {
    StartMark("table-taken");
    shell_.Accept(std::move(table));
    presenter_.BasesArrived();
  }
}

// A window that cannot be made whole is not shown half made: the base's
// failure path shows the error box and ends its creation and the program.
void TfMain::OnCreate() {
  CreateControls();
  FormCreate();
}

LRESULT TfMain::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (const auto handled = arrivals_.Handle(hwnd_, message, wParam, lParam)) return *handled;
  switch (message) {
    case WM_CTLCOLORSTATIC:
      return reinterpret_cast<LRESULT>(
          OnColorStatic(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam)));
    case WM_APP_FIELD_EXIT:
      RunPendingExit();
      return 0;
    case WM_APP_BASES_READ:
      OnBasesRead();
      return 0;
    case WM_TIMER:
      if (wParam != kBasesWaitTimer) break;
      KillTimer(hwnd_, kBasesWaitTimer);
      presenter_.BasesWaitOver();
      return 0;
    case WM_SETCURSOR:
      if (!presenter_.Waiting()) break;
      SetCursor(LoadCursorW(nullptr, IDC_WAIT));
      return TRUE;
    case WM_CLOSE:
      DestroyWindow(hwnd_);
      return 0;
    case WM_COMMAND:
      // A key of the window (lParam 0, HIWORD 1 from the accelerators).
      if (const int key = LOWORD(wParam) - kKeyCommandBase;
          !lParam && HIWORD(wParam) == 1 && key >= 0 && KeyOf(static_cast<KeyCommand>(key))) {
        OnKeyCommand(static_cast<KeyCommand>(key));
        return 0;
      }
      // Escape (the dialog keys' IDCANCEL) closes nothing and resets
      // nothing: what was typed stays.
      if (!lParam && LOWORD(wParam) == IDCANCEL) return 0;
      break;
    case WM_CONTEXTMENU:
      // The right click on "GoogleMaps" or on the map menu's button.
      if (reinterpret_cast<HWND>(wParam) != Item(IDC_bbFindGoogleMap) &&
          reinterpret_cast<HWND>(wParam) != Item(IDC_bbMapMenu))
        break;
      if (presenter_.Busy() || !SettleFocusedField()) return 0;
      if (lParam == -1)
        ShowMapMenuBelowButton();
      else
        ShowMapMenu({static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
      return 0;
    case WM_DESTROY:
      // Annotations are taken back while the controls are still there.
      names_.Clear();
      // Nothing of the load reaches the window from now on.
      bases_.Abandon();
      KillTimer(hwnd_, kBasesWaitTimer);
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(hwnd_, message, wParam, lParam);
}

void TfMain::bbFindClick() { presenter_.ShowIn2Gis(); }
void TfMain::bbFindGoogleClick() { presenter_.ShowInGoogleEarth(); }
void TfMain::bbFindGoogleMapClick() { presenter_.ShowInGoogleMaps(); }

void TfMain::bbCloseClick() { PostMessageW(hwnd_, WM_CLOSE, 0, 0); }
void TfMain::bbMapMenuClick() { ShowMapMenuBelowButton(); }

tarni::win::Command TfMain::Click(void (TfMain::*handler)()) {
  return tarni::win::OnClick([this, handler] {
    // The focus moved to the button first: the field it left is handled
    // before the click, and a text that is not a number cancels the click.
    if (presenter_.Busy() || !RunPendingExit()) return;
    (this->*handler)();
  });
}

HBRUSH TfMain::OnColorStatic(HDC dc, HWND control) {
  switch (GetDlgCtrlID(control)) {
    case IDC_lSetuping:
      SetTextColor(dc, statusColour_);
      break;
    case IDC_eLatVect:
    case IDC_eLongVect:
    case IDC_eCityName:
      // Read-only fields keep the look of fields.
      SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
      SetBkColor(dc, GetSysColor(COLOR_WINDOW));
      return GetSysColorBrush(COLOR_WINDOW);
    case IDC_mInfo:
      SetTextColor(dc, RGB(0, 0, 255));
      SetBkColor(dc, GetSysColor(COLOR_WINDOW));
      return GetSysColorBrush(COLOR_WINDOW);
    default:
      SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
      break;
  }
  SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
  return GetSysColorBrush(COLOR_BTNFACE);
}

bool TfMain::RunPendingExit() {
  if (!pendingExit_) return true;
  const Field field = *pendingExit_;
  pendingExit_.reset();
  return presenter_.FieldExit(field);
}

void TfMain::ExitLater(Field field) {
  pendingExit_ = field;
  PostMessageW(hwnd_, WM_APP_FIELD_EXIT, 0, 0);
}

std::string TfMain::FieldText(Field field) const { return tarni::win::WindowTextUtf8(fields_[IndexOf(field)]); }

void TfMain::SetFieldText(Field field, const std::string& text) {
  tarni::win::SetWindowTextUtf8(fields_[IndexOf(field)], text);
}

void TfMain::FocusField(Field field) {
  SetFocus(fields_[IndexOf(field)]);
  RunPendingExit();
}

void TfMain::SelectAll(Field field) { SendMessageW(fields_[IndexOf(field)], EM_SETSEL, 0, -1); }

std::string TfMain::HemisphereText(Hemisphere which) const {
  return tarni::win::WindowTextUtf8(which == Hemisphere::Latitude ? latVect_ : longVect_);
}

void TfMain::SetHemisphereText(Hemisphere which, const std::string& text) {
  tarni::win::SetWindowTextUtf8(which == Hemisphere::Latitude ? latVect_ : longVect_, text);
}

void TfMain::SelectHemisphereText(Hemisphere which) {
  SendMessageW(which == Hemisphere::Latitude ? latVect_ : longVect_, EM_SETSEL, 0, -1);
}

void TfMain::SetCityNameText(const std::string& text) { tarni::win::SetWindowTextUtf8(cityName_, text); }

void TfMain::SetStatusCaption(const std::string& text) {
  tarni::win::SetWindowTextUtf8(status_, text);
  tarni::win::FitLabel(status_, tarni::win::FindControl(controls(), IDC_lSetuping)->place);
  InvalidateRect(status_, nullptr, TRUE);
  names_.Refresh(status_);
}

void TfMain::SetStatusColour(StatusColour colour) {
  switch (colour) {
    case StatusColour::Blue:
      statusColour_ = RGB(0, 0, 255);
      break;
    case StatusColour::Red:
      statusColour_ = RGB(255, 0, 0);
      break;
    case StatusColour::Neutral:
      statusColour_ = GetSysColor(COLOR_GRAYTEXT);
      break;
  }
  InvalidateRect(status_, nullptr, TRUE);
}

bool TfMain::MapPageMode() const { return IsDlgButtonChecked(hwnd_, IDC_cbLabelIs) == BST_CHECKED; }

void TfMain::ShowMessage(const std::string& text) {
  tarni::win::ShowMessageBox(hwnd_, Widen(text), kTitle, MessageIcon::None);
}

bool TfMain::CopyToClipboard(const std::string& text) { return PutClipboardText(hwnd_, Widen(text)); }

void TfMain::BeginWait(unsigned timeoutMs) {
  focusBeforeWait_ = GetFocus();
  SetTimer(hwnd_, kBasesWaitTimer, timeoutMs, nullptr);
  // Input is held back as while a modal box is up; the window keeps
  // answering messages and painting.
  EnableWindow(hwnd_, FALSE);
  // The wait cursor at once, not only when the mouse next moves.
  POINT at = {};
  RECT frame = {};
  if (GetCursorPos(&at) && GetWindowRect(hwnd_, &frame) && PtInRect(&frame, at))
    SetCursor(LoadCursorW(nullptr, IDC_WAIT));
}

void TfMain::EndWait() {
  KillTimer(hwnd_, kBasesWaitTimer);
  EnableWindow(hwnd_, TRUE);
  if (focusBeforeWait_ && IsChild(hwnd_, focusBeforeWait_)) SetFocus(focusBeforeWait_);
  focusBeforeWait_ = nullptr;
  RefreshCursor();
}

void TfMain::RefreshCursor() {
  POINT at = {};
  if (!GetCursorPos(&at)) return;
  HWND under = WindowFromPoint(at);
  if (!under || (under != hwnd_ && !IsChild(hwnd_, under))) return;
  const LRESULT hit = SendMessageW(under, WM_NCHITTEST, 0, MAKELPARAM(at.x, at.y));
  SendMessageW(under, WM_SETCURSOR, reinterpret_cast<WPARAM>(under), MAKELPARAM(hit, WM_MOUSEMOVE));
}

}  // namespace tarni::viewer
