// Accessible names, keyboard shortcuts and the buttons' tooltips.
#include "Accessibility.h"

// After windows.h, which it needs.
#include <commctrl.h>

#include <iterator>

#include "control_ids.h"
#include "tarni/win/controls.h"
#include "tarni/win/text.h"

namespace tarni::viewer {

namespace {

// Both row labels stand before all eight number fields, so Windows would
// name the fields after the wrong label or not at all: each gets its own.
constexpr ControlDescription kDescriptions[] = {
    {IDC_eLatitudeDegree, L"Широта, градусы"},
    {IDC_eLatitudeMinute, L"Широта, минуты"},
    {IDC_eLatitudeSecond, L"Широта, секунды"},
    {IDC_eLatitudeMSecond, L"Широта, сотые доли секунды"},
    {IDC_eLatVect, L"Широта, полушарие: С или Ю"},
    {IDC_eLongitudeDegree, L"Долгота, градусы"},
    {IDC_eLongitudeMinute, L"Долгота, минуты"},
    {IDC_eLongitudeSecond, L"Долгота, секунды"},
    {IDC_eLongitudeMSecond, L"Долгота, сотые доли секунды"},
    {IDC_eLongVect, L"Долгота, полушарие: В или З"},
    {IDC_eCityName, L"Город"},
    {IDC_lSetuping, L"Состояние базы", std::nullopt, true},
    {IDC_bbFind, L"Показать в ДубльГис", KeyCommand::ShowIn2Gis},
    {IDC_bbFindGoogle, L"Показать в GoogleEarth", KeyCommand::ShowInGoogleEarth},
    {IDC_cbLabelIs, L"М: карта Google через страницу Tarni.html"},
    {IDC_bbFindGoogleMap, L"Показать в GoogleMaps", KeyCommand::ShowInGoogleMaps},
    {IDC_bbMapMenu, L"Другие карты", KeyCommand::MapMenu},
    {IDC_bbClose, L"Выход", KeyCommand::Close},
};

// Linear search of the table. The pointer refers to static storage, so it stays valid; an id
// without a row gives null, which callers must test.
const ControlDescription* DescriptionOf(int id) {
  for (const ControlDescription& row : kDescriptions)
    if (row.id == id) return &row;
  return nullptr;
}

}  // namespace

// The span views a constant static array, so it may be kept without owning anything.
std::span<const ControlDescription> ControlDescriptions() { return kDescriptions; }

std::wstring KeyName(KeyCommand command) {
  const auto binding = KeyOf(command);
  return binding ? win::Widen(KeyText(*binding)) : std::wstring();
}

void AddKeyTooltips(HWND window) {
  // TTS_ALWAYSTIP shows the tips even while the window is inactive; TTS_NOPREFIX keeps an
  // ampersand in a text from being taken as a prefix mark.
  HWND tips = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, 0, 0, 0,
                              0, window, nullptr, nullptr, nullptr);
  // Destroyed with the window, which owns it.
  if (!tips) return;
  for (const ControlDescription& row : kDescriptions) {
    if (!row.key) continue;
    // With the name "Выход" and a key that reads "Ctrl+D", this gives "Выход (Ctrl+D)".
    std::wstring text = std::wstring(row.name) + L" (" + KeyName(*row.key) + L")";
    TTTOOLINFOW tool = {};
    tool.cbSize = sizeof tool;
    // TTF_IDISHWND makes uId a control's window handle instead of a number; TTF_SUBCLASS lets the
    // tooltip watch that control's mouse messages itself, so the window need not relay them.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = window;
    tool.uId = reinterpret_cast<UINT_PTR>(GetDlgItem(window, row.id));
    tool.lpszText = text.data();  // copied by the tooltip
    // A control missing from the window gives a zero uId and gets no tooltip.
    if (tool.uId) SendMessageW(tips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  }
}

void AccessibleNames::Apply(HWND window) {
  // On failure services_ stays null, which is what Refresh and Clear test before doing anything.
  if (FAILED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER, IID_IAccPropServices,
                              reinterpret_cast<void**>(services_.ReleaseAndGetAddressOf()))))
    return;
  for (const ControlDescription& row : kDescriptions) {
    HWND control = GetDlgItem(window, row.id);
    if (!control) continue;
    Name(control, row);
    // Remembered so that Clear takes the annotations back from these same controls.
    named_.push_back(control);
    if (row.key)
      services_->SetHwndPropStr(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, PROPID_ACC_KEYBOARDSHORTCUT,
                                KeyName(*row.key).c_str());
  }
}

// Uses services_ unchecked, so callers must make sure it is set. An empty window text leaves the
// bare name, without a trailing colon.
void AccessibleNames::Name(HWND control, const ControlDescription& row) {
  std::wstring name = row.name;
  if (row.nameWithText) {
    const std::wstring text = win::WindowText(control);
    if (!text.empty()) name += L": " + text;
  }
  services_->SetHwndPropStr(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, PROPID_ACC_NAME, name.c_str());
}

void AccessibleNames::Refresh(HWND control) {
  if (!services_) return;
  // A control without a row, or whose name does not depend on its text, is left as Apply named it.
  if (const ControlDescription* row = DescriptionOf(GetDlgCtrlID(control)); row && row->nameWithText)
    Name(control, *row);
}

void AccessibleNames::Clear() {
  if (!services_) return;
  // These must cover each property that Apply and Name set; one set there but not listed here
  // would stay behind.
  const MSAAPROPID properties[] = {PROPID_ACC_NAME, PROPID_ACC_KEYBOARDSHORTCUT};
  for (HWND control : named_)
    services_->ClearHwndProps(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, properties,
                              static_cast<int>(std::size(properties)));
  named_.clear();
  // Released only after the annotations are cleared through it; a second call, such as the
  // destructor's, then returns at once.
  services_.Reset();
}

}  // namespace tarni::viewer
