// The main window TfMain. Message handling stays thin: each case forwards to
// the presenter, which holds the decisions; this file only knows controls.
#include "MainUnit.h"

#include <exception>
#include <utility>
#include <vector>

#include "EditCommands.h"
#include "Pictures.h"
#include "StartMarks.h"
#include "control_ids.h"
#include "tarni/cities.h"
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
constexpr DWORD kWindowExStyle = WS_EX_CONTROLPARENT;

// Tops of the three panels.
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

int IndexOf(Field field) { return static_cast<int>(field); }

std::wstring WindowText(HWND hwnd) {
  std::vector<wchar_t> buffer(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)) + 1);
  const int length = GetWindowTextW(hwnd, buffer.data(), static_cast<int>(buffer.size()));
  return std::wstring(buffer.data(), length > 0 ? length : 0);
}

}  // namespace

void ShowErrorBox(HWND owner, const std::wstring& text) {
  tarni::win::ErrorBoundary(kTitle, kUnknownErrorText).Show(owner, text);
}

TfMain::TfMain(HINSTANCE instance, BaseTableLoad& bases)
    : Window(kTitle, kUnknownErrorText), instance_(instance), bases_(bases), presenter_(*this, platform_, shell_) {}

// Before the fonts, pictures and logo that its controls use.
TfMain::~TfMain() { DestroyNow(); }

bool TfMain::Create(int showCommand) {
  WNDCLASSEXW windowClass = {};
  windowClass.hInstance = instance_;
  windowClass.hIcon = LoadIconW(instance_, MAKEINTRESOURCEW(1));
  windowClass.hIconSm =
      static_cast<HICON>(LoadImageW(instance_, MAKEINTRESOURCEW(1), IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                    GetSystemMetrics(SM_CYSMICON), LR_SHARED));
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = kWindowClass;

  RECT frame = {0, 0, Scale(356), Scale(516)};
  AdjustWindowRectEx(&frame, kWindowStyle, FALSE, kWindowExStyle);
  const int width = frame.right - frame.left, height = frame.bottom - frame.top;
  const int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
  const int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  if (!CreateMainWindow(windowClass, kWindowExStyle, kTitle, kWindowStyle, x, y, width, height)) return false;
  platform_.SetOwner(hwnd_);
  ShowWindow(hwnd_, showCommand);
  // Window first: shown and painted whole, controls and all, before the map
  // shell is asked for anything.
  RedrawWindow(hwnd_, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  StartMark("shown");
  SetFocus(fields_[0]);
  bases_.Start();
  return true;
}

int TfMain::Scale(int pixels) { return tarni::win::ScaleToScreen(pixels); }

HWND TfMain::AddControl(const wchar_t* windowClass, const wchar_t* text, DWORD style, DWORD exStyle, int id,
                        int x, int y, int width, int height, const tarni::win::Font& font) {
  HWND control = CreateWindowExW(exStyle, windowClass, text, WS_CHILD | WS_VISIBLE | style, Scale(x),
                                 Scale(y), Scale(width), Scale(height), hwnd_,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance_, nullptr);
  SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), FALSE);
  return control;
}

HWND TfMain::AddLabel(const wchar_t* text, int id, int x, int y, const tarni::win::Font& font) {
  HWND label = AddControl(L"STATIC", text, SS_LEFT | SS_NOPREFIX, 0, id, x, y, 0, 0, font);
  FitLabel(label);
  return label;
}

void TfMain::FitLabel(HWND label) {
  const std::wstring text = WindowText(label);
  SIZE size = {};
  TEXTMETRICW metrics = {};
  {
    const tarni::win::WindowDC dc(label);
    const tarni::win::SelectedObject font(dc.get(),
                                          reinterpret_cast<HGDIOBJ>(SendMessageW(label, WM_GETFONT, 0, 0)));
    GetTextExtentPoint32W(dc.get(), text.c_str(), static_cast<int>(text.size()), &size);
    GetTextMetricsW(dc.get(), &metrics);
  }
  // A little room for italic overhang and the static's own rounding.
  const int width = size.cx > 0 ? size.cx + metrics.tmOverhang + Scale(3) : 0;
  SetWindowPos(label, nullptr, 0, 0, width, metrics.tmHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TfMain::CreateControls() {
  StartMark("frame");
  defaultFont_ = tarni::win::ScreenFont(L"Tahoma", 11, false, false);
  headingFont_ = tarni::win::ScreenFont(L"Times New Roman", 16, true, true);
  fieldFont_ = tarni::win::ScreenFont(L"Tahoma", 11, true, false);
  largeFont_ = tarni::win::ScreenFont(L"Tahoma", 13, true, false);
  memoFont_ = tarni::win::ScreenFont(L"Arial", 11, true, true);
  SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(defaultFont_.get()), FALSE);
  StartMark("fonts");

  // Coordinate entry. Creation order is the Tab order of the tab stops.
  int top = kEnterCoordTop;
  AddLabel(L"Ввод координат", IDC_Label2, 108, top + 6, headingFont_);
  AddLabel(L"v. " TARNI_VERSION_TEXT, IDC_Label1, 305, top + 0, defaultFont_);
  AddLabel(L"гр.", IDC_Label5, 114, top + 38, defaultFont_);
  AddLabel(L"мин.", IDC_Label6, 143, top + 38, defaultFont_);
  AddLabel(L"сек.", IDC_Label7, 173, top + 38, defaultFont_);
  AddLabel(L"мсек.", IDC_Label8, 200, top + 38, defaultFont_);
  AddLabel(L"Широта", IDC_Label3, 51, top + 65, defaultFont_);
  AddLabel(L"Долгота", IDC_Label4, 48, top + 92, defaultFont_);
  struct FieldPlace {
    int x, y, width;
  };
  constexpr FieldPlace kPlaces[tarni::kFieldCount] = {
      {106, 57, 23}, {139, 57, 23}, {171, 57, 23}, {202, 57, 23},
      {102, 84, 27}, {139, 84, 23}, {171, 84, 23}, {202, 84, 23},
  };
  for (int i = 0; i < tarni::kFieldCount; ++i) {
    const Field field = static_cast<Field>(i);
    fields_[i] = AddControl(L"EDIT", Widen(tarni::InitialText(field)).c_str(), WS_TABSTOP | ES_AUTOHSCROLL,
                            WS_EX_CLIENTEDGE, kFieldIds[i], kPlaces[i].x, top + kPlaces[i].y,
                            kPlaces[i].width, 21, fieldFont_);
    SendMessageW(fields_[i], EM_SETLIMITTEXT, tarni::RuleOf(field).typingLimit, 0);
    // Narrow fields: small margins so that every allowed digit stays visible.
    SendMessageW(fields_[i], EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(Scale(1), Scale(1)));
    SetWindowSubclass(fields_[i], FieldProc, static_cast<UINT_PTR>(i), reinterpret_cast<DWORD_PTR>(this));
  }
  latVect_ = AddControl(L"EDIT", L"С", ES_READONLY | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, IDC_eLatVect, 253,
                        top + 57, 21, 21, fieldFont_);
  longVect_ = AddControl(L"EDIT", L"В", ES_READONLY | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, IDC_eLongVect, 253,
                         top + 84, 21, 21, fieldFont_);
  for (HWND letter : {latVect_, longVect_})
    SendMessageW(letter, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(Scale(1), Scale(1)));
  SetWindowSubclass(latVect_, HemisphereProc, static_cast<UINT_PTR>(Hemisphere::Latitude),
                    reinterpret_cast<DWORD_PTR>(this));
  SetWindowSubclass(longVect_, HemisphereProc, static_cast<UINT_PTR>(Hemisphere::Longitude),
                    reinterpret_cast<DWORD_PTR>(this));

  StartMark("entry-fields");
  const int pictureSize = Scale(24);
  pictures_ = {CreateButtonPicture(Picture::GlobeSearch, pictureSize),
               CreateButtonPicture(Picture::Globe, pictureSize),
               CreateButtonPicture(Picture::PageGlobe, pictureSize),
               CreateButtonPicture(Picture::Prohibition, pictureSize)};
  StartMark("pictures");
  auto setPicture = [&](HWND button, const tarni::win::ImageList& list) {
    BUTTON_IMAGELIST image = {list.get(), {Scale(4), 0, 0, 0}, BUTTON_IMAGELIST_ALIGN_LEFT};
    SendMessageW(button, BCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(&image));
  };

  // Map shell.
  top = k2GisTop;
  AddLabel(L"Отобразить в ДубльГИС", IDC_Label9, 84, top + 6, headingFont_);
  cityName_ = AddControl(L"EDIT", Widen(tarni::kNoCityText).c_str(), ES_READONLY | ES_AUTOHSCROLL,
                         WS_EX_CLIENTEDGE, IDC_eCityName, 9, top + 31, 161, 24, largeFont_);
  status_ = AddLabel(L"", IDC_lSetuping, 26, top + 65, largeFont_);
  setPicture(AddControl(L"BUTTON", L"  ДубльГис  ", BS_PUSHBUTTON, 0, IDC_bbFind, 245, top + 36, 93, 33,
                        defaultFont_),
             pictures_[0]);

  // Google.
  top = kGoogleTop;
  AddLabel(L"Отобразить в GOOGLE", IDC_Label10, 84, top + 2, headingFont_);
  setPicture(AddControl(L"BUTTON", L"GoogleEarth", BS_PUSHBUTTON | BS_MULTILINE, 0, IDC_bbFindGoogle, 60,
                        top + 30, 93, 33, defaultFont_),
             pictures_[1]);
  AddControl(L"BUTTON", L"М", BS_AUTOCHECKBOX | WS_TABSTOP, 0, IDC_cbLabelIs, 196, top + 38, 31,
                        17, largeFont_);
  setPicture(AddControl(L"BUTTON", L"GoogleMaps", BS_PUSHBUTTON, 0, IDC_bbFindGoogleMap, 229, top + 30, 93,
                        33, defaultFont_),
             pictures_[2]);

  // The free strip: picture in its frame, exit button; then the memo.
  HWND image = AddControl(L"STATIC", L"", SS_BITMAP | SS_CENTERIMAGE | WS_CLIPSIBLINGS, 0, IDC_Image1, 26,
                          300, 151, 50, defaultFont_);
  logo_ = CreateLogo(Scale(150), Scale(50));
  SendMessageW(image, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(logo_.get()));
  SetWindowPos(image, nullptr, Scale(26), Scale(300), Scale(151), Scale(50), SWP_NOZORDER | SWP_NOACTIVATE);
  AddControl(L"STATIC", L"", SS_SUNKEN | WS_CLIPSIBLINGS, 0, IDC_Bevel1, 18, 294, 167, 62, defaultFont_);
  setPicture(
      AddControl(L"BUTTON", L"   Выход   ", BS_PUSHBUTTON, 0, IDC_bbClose, 237, 309, 93, 33, defaultFont_),
      pictures_[3]);

  std::wstring memo;
  for (const wchar_t* line : kMemoLines) {
    if (!memo.empty()) memo += L"\r\n";
    memo += line;
  }
  AddControl(L"EDIT", memo.c_str(), ES_MULTILINE | ES_READONLY, WS_EX_CLIENTEDGE, IDC_mInfo, 0, 364, 356, 152,
             memoFont_);
  lastFocus_ = fields_[0];
  StartMark("controls");
}

// The installed bases are read off this thread once the window is shown
// (Create); the window takes the table when it is read.
void TfMain::FormCreate() { bases_.Notify(hwnd_, WM_APP_BASES_READ); }

void TfMain::OnBasesRead() {
  if (auto table = bases_.Take()) {
    StartMark("table-taken");
    shell_.Accept(std::move(table));
    presenter_.BasesArrived();
  }
}

LRESULT TfMain::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      CreateControls();
      FormCreate();
      return 0;
    case WM_COMMAND:
      if (lParam) OnCommand(LOWORD(wParam), HIWORD(wParam));
      return 0;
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
    case WM_DESTROY:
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

void TfMain::OnCommand(int id, int code) {
  if (code != BN_CLICKED) return;
  if (id != IDC_bbFind && id != IDC_bbFindGoogle && id != IDC_bbFindGoogleMap && id != IDC_bbClose) return;
  // The focus moved to the button first: the field it left is handled
  // before the click, and a text that is not a number cancels the click.
  if (presenter_.Busy() || !RunPendingExit()) return;
  switch (id) {
    case IDC_bbFind:
      bbFindClick();
      break;
    case IDC_bbFindGoogle:
      bbFindGoogleClick();
      break;
    case IDC_bbFindGoogleMap:
      bbFindGoogleMapClick();
      break;
    case IDC_bbClose:
      PostMessageW(hwnd_, WM_CLOSE, 0, 0);
      break;
  }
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

LRESULT CALLBACK TfMain::FieldProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                   DWORD_PTR self) {
  if (message == WM_NCDESTROY) RemoveWindowSubclass(hwnd, FieldProc, id);
  auto* form = reinterpret_cast<TfMain*>(self);
  return form->errors().Run(GetParent(hwnd),
                 [&] { return form->HandleField(hwnd, static_cast<Field>(id), message, wParam, lParam); });
}

LRESULT TfMain::HandleField(HWND hwnd, Field field, UINT message, WPARAM wParam, LPARAM lParam) {
  if (const auto result = HandlePasteAndUndo(hwnd, field, message, wParam, lParam)) return *result;
  switch (message) {
    case WM_GETDLGCODE:
      // Enter belongs to the field, not to the window's default button.
      if (wParam == VK_RETURN) return DefSubclassProc(hwnd, message, wParam, lParam) | DLGC_WANTALLKEYS;
      break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:  // Enter with Alt held is Enter too
      if (wParam == VK_RETURN && !presenter_.Busy() && RunPendingExit()) presenter_.FieldEnter(field);
      break;  // the key goes on to the edit box
    case WM_CHAR:
    case WM_SYSCHAR:
      if (wParam == L'\r' || wParam == L'\n') return 0;  // no beep
      break;
    case WM_SETFOCUS: {
      // Entering a field selects its text, so typing replaces it; a mouse
      // click places the caret afterwards as usual.
      const LRESULT result = DefSubclassProc(hwnd, message, wParam, lParam);
      SendMessageW(hwnd, EM_SETSEL, 0, -1);
      return result;
    }
    case WM_KILLFOCUS: {
      const LRESULT result = DefSubclassProc(hwnd, message, wParam, lParam);
      // Only a move to another control of this window leaves the field; the
      // handling runs once the focus change is complete.
      HWND to = reinterpret_cast<HWND>(wParam);
      if (!presenter_.Busy() && to && IsChild(hwnd_, to)) {
        pendingExit_ = field;
        PostMessageW(hwnd_, WM_APP_FIELD_EXIT, 0, 0);
      }
      return result;
    }
  }
  return DefSubclassProc(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK TfMain::HemisphereProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                        DWORD_PTR self) {
  if (message == WM_NCDESTROY) RemoveWindowSubclass(hwnd, HemisphereProc, id);
  auto* form = reinterpret_cast<TfMain*>(self);
  return form->errors().Run(GetParent(hwnd), [&] {
    return form->HandleHemisphere(hwnd, static_cast<Hemisphere>(id), message, wParam, lParam);
  });
}

LRESULT TfMain::HandleHemisphere(HWND hwnd, Hemisphere which, UINT message, WPARAM wParam, LPARAM lParam) {
  if (const auto result = HandlePasteAndUndo(hwnd, which, message, wParam, lParam)) return *result;
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // The click takes the focus from the field being edited; that field's
      // exit handling runs first, and if it put the focus back there the
      // click does nothing more.
      if (presenter_.Busy()) return 0;
      SetFocus(hwnd);
      if (RunPendingExit() && GetFocus() == hwnd) presenter_.HemisphereClick(which);
      return 0;
  }
  return DefSubclassProc(hwnd, message, wParam, lParam);
}

std::optional<LRESULT> TfMain::HandlePasteAndUndo(HWND hwnd, tarni::viewer::EntryField where, UINT message,
                                                  WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_KEYDOWN: {
      // The keys themselves: the edit box pastes on Shift+Insert without a
      // WM_PASTE, and a read-only one ignores Ctrl+V and Ctrl+Z.
      const bool control = GetKeyState(VK_CONTROL) < 0, shift = GetKeyState(VK_SHIFT) < 0;
      if (GetKeyState(VK_MENU) < 0) break;
      if ((control && wParam == 'V') || (shift && !control && wParam == VK_INSERT)) {
        SendMessageW(hwnd, WM_PASTE, 0, 0);
        return 0;
      }
      if (control && wParam == 'Z') {
        SendMessageW(hwnd, WM_UNDO, 0, 0);
        return 0;
      }
      break;
    }
    case WM_CHAR:
      // Ctrl+V and Ctrl+Z as characters: their keys were handled above.
      if (wParam == 0x16 || wParam == 0x1A) return 0;
      break;
    case WM_PASTE:
      if (presenter_.PasteText(where, Narrow(ClipboardText(hwnd_)))) return 0;
      break;  // the edit box's own paste, with its length limit
    case WM_UNDO:
    case EM_UNDO:
      if (presenter_.Undo(where)) return TRUE;
      break;
    case EM_CANUNDO:
      if (presenter_.CanUndo()) return TRUE;
      break;
    case WM_CONTEXTMENU:
      ShowFieldMenu(hwnd, lParam);
      return 0;
  }
  return std::nullopt;
}

void TfMain::ShowFieldMenu(HWND hwnd, LPARAM lParam) {
  if (presenter_.Busy()) return;
  // Like the edit box's own menu, it acts on the field it was opened on; the
  // field left runs its exit handling first, and a text there that is not a
  // number keeps the focus and opens no menu.
  if (GetFocus() != hwnd) {
    SetFocus(hwnd);
    if (!RunPendingExit() || GetFocus() != hwnd) return;
  }
  POINT at = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  if (lParam == -1) {  // from the keyboard: below the field
    RECT frame = {};
    GetWindowRect(hwnd, &frame);
    at = {frame.left, frame.bottom};
  }
  DWORD start = 0, end = 0;
  SendMessageW(hwnd, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  const bool editable = !(GetWindowLongPtrW(hwnd, GWL_STYLE) & ES_READONLY);
  const bool selection = start != end;
  EditMenuState state;
  state.undo = presenter_.CanUndo() || (editable && SendMessageW(hwnd, EM_CANUNDO, 0, 0));
  state.cut = editable && selection;
  state.copy = selection;
  state.paste = IsClipboardFormatAvailable(CF_UNICODETEXT) != FALSE;
  state.clear = editable && selection;
  state.selectAll = GetWindowTextLengthW(hwnd) > 0;
  ShowEditMenu(hwnd, at, state);
}

std::string TfMain::FieldText(Field field) const { return Narrow(WindowText(fields_[IndexOf(field)])); }

void TfMain::SetFieldText(Field field, const std::string& text) {
  SetWindowTextW(fields_[IndexOf(field)], Widen(text).c_str());
}

void TfMain::FocusField(Field field) {
  SetFocus(fields_[IndexOf(field)]);
  RunPendingExit();
}

void TfMain::SelectAll(Field field) { SendMessageW(fields_[IndexOf(field)], EM_SETSEL, 0, -1); }

std::string TfMain::HemisphereText(Hemisphere which) const {
  return Narrow(WindowText(which == Hemisphere::Latitude ? latVect_ : longVect_));
}

void TfMain::SetHemisphereText(Hemisphere which, const std::string& text) {
  SetWindowTextW(which == Hemisphere::Latitude ? latVect_ : longVect_, Widen(text).c_str());
}

void TfMain::SelectHemisphereText(Hemisphere which) {
  SendMessageW(which == Hemisphere::Latitude ? latVect_ : longVect_, EM_SETSEL, 0, -1);
}

void TfMain::SetCityNameText(const std::string& text) { SetWindowTextW(cityName_, Widen(text).c_str()); }

void TfMain::SetStatusCaption(const std::string& text) {
  SetWindowTextW(status_, Widen(text).c_str());
  FitLabel(status_);
  InvalidateRect(status_, nullptr, TRUE);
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

void TfMain::ShowMessage(const std::string& text) { MessageBoxW(hwnd_, Widen(text).c_str(), kTitle, MB_OK); }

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
