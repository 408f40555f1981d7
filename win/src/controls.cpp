// Controls made from a window's table, fitted labels and window texts.
#include "tarni/win/controls.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "tarni/win/dpi.h"
#include "tarni/win/text.h"

namespace tarni::win {
namespace {

// Turns a table of rows into child windows and measures, reads and resizes them afterwards.
// CreateControls walks the rows in table order; for each it takes the window class and base styles
// of the row's kind, creates the control, then sets its font and picture, both picked from shared
// resources by index. Label fitting and text widths rest on one measurement, taken with the
// control's own text and font, so a font has to be set before anything is measured. Texts are
// UTF-16 inside and converted for callers that hold UTF-8.
struct KindClass {
  const wchar_t* className;
  DWORD style;
  DWORD exStyle;
};

// Holds only what the kind itself needs: CreateControls adds the child and visible styles and the
// row's own. The switch has no default, so a value outside its cases reaches the throw, which ends
// the creation of the controls.
KindClass ClassOf(ControlKind kind) {
  switch (kind) {
    case ControlKind::Label:
      return {L"STATIC", SS_LEFTNOWORDWRAP | SS_NOPREFIX, 0};
    case ControlKind::Edit:
      return {L"EDIT", ES_AUTOHSCROLL, WS_EX_CLIENTEDGE};
    case ControlKind::Memo:
      return {L"EDIT", ES_MULTILINE, WS_EX_CLIENTEDGE};
    case ControlKind::Button:
      return {L"BUTTON", BS_PUSHBUTTON, 0};
    case ControlKind::CheckBox:
      return {L"BUTTON", BS_AUTOCHECKBOX, 0};
    case ControlKind::GroupBox:
      return {L"BUTTON", BS_GROUPBOX, 0};
    case ControlKind::Picture:
      return {L"STATIC", SS_BITMAP | SS_CENTERIMAGE, 0};
    case ControlKind::Frame:
      return {L"STATIC", SS_SUNKEN, 0};
  }
  throw std::logic_error("control kind");
}

// A button's picture stands this far (at 96 DPI) from its left edge.
constexpr int kPictureMargin = 4;

// The room a fitted label keeps beyond its text, at 96 DPI.
constexpr int kLabelRoom = 3;

// The answer is null while the control still uses the system font.
HGDIOBJ FontOf(HWND control) { return reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0)); }

// Zeroed at the start, so a measurement that fails reads as no width and no height.
struct TextMeasure {
  SIZE size{};
  TEXTMETRICW metrics{};
};

TextMeasure Measure(HWND control) {
  const std::wstring text = WindowText(control);
  TextMeasure measure;
  const WindowDC dc(control);
  // A window's DC starts with the system font, not the control's, so the control's font must be
  // selected before either measurement. Being declared after dc, this object is also destroyed
  // before it.
  const SelectedObject font(dc.get(), FontOf(control));
  GetTextExtentPoint32W(dc.get(), text.c_str(), static_cast<int>(text.size()), &measure.size);
  GetTextMetricsW(dc.get(), &measure.metrics);
  return measure;
}

}  // namespace

void CreateControls(HWND parent, std::span<const ControlSpec> table, const ControlResources& resources) {
  const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(parent, GWLP_HINSTANCE));
  for (const ControlSpec& row : table) {
    const KindClass kind = ClassOf(row.kind);
    // For a child window the menu argument carries the identifier, which comes back in the low
    // word of WM_COMMAND's wParam and leads to the row again.
    HWND control = CreateWindowExW(
        kind.exStyle, kind.className, row.text.c_str(), WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | kind.style | row.style,
        ScaleToScreen(row.place.left), ScaleToScreen(row.place.top), ScaleToScreen(row.place.width),
        ScaleToScreen(row.place.height), parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(row.id)), instance,
        nullptr);
    if (!control) {
      // Read before any other call can overwrite it. An empty message stands for a failure without
      // a system error code.
      const DWORD error = GetLastError();
      throw std::runtime_error(error == ERROR_SUCCESS ? std::string() : Narrow(SystemErrorText(error)));
    }
    // The sign is tested before the cast, which would turn -1 into a huge index. A row whose index
    // is out of range keeps the system font. The control only borrows the font, so the resources
    // must outlive it.
    if (row.font >= 0 && static_cast<std::size_t>(row.font) < resources.fonts.size())
      SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(resources.fonts[row.font].get()), FALSE);
    // After WM_SETFONT, since the fit measures the text in the font it finds.
    if (row.kind == ControlKind::Label) FitLabel(control, row.place);
    if (row.picture != kNoPicture && static_cast<std::size_t>(row.picture) < resources.pictures.size()) {
      BUTTON_IMAGELIST image = {resources.pictures[row.picture].get(), {ScaleToScreen(kPictureMargin), 0, 0, 0},
                                BUTTON_IMAGELIST_ALIGN_LEFT};
      SendMessageW(control, BCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(&image));
    }
  }
}

// The code is the notification from WM_COMMAND's high word; others, such as focus changes, are
// ignored.
Command OnClick(std::function<void()> click, bool doubleClicks) {
  return [click = std::move(click), doubleClicks](int code) {
    if (code == BN_CLICKED || (doubleClicks && code == BN_DOUBLECLICKED)) click();
  };
}

// The first row wins when an identifier occurs twice. The pointer leads into the caller's table
// and is valid only as long as that is.
const ControlSpec* FindControl(std::span<const ControlSpec> table, int id) {
  for (const ControlSpec& row : table)
    if (row.id == id) return &row;
  return nullptr;
}

// Widens a label but never makes it narrower than designed. At 96 DPI, a design of 100 and a text
// of 120 without overhang give 120 + 0 + 3 = 123; a text of 60 keeps 100. A designed height of 0
// means one line of the font.
void FitLabel(HWND label, Box designed) {
  const TextMeasure measure = Measure(label);
  const int textWidth =
      measure.size.cx > 0 ? measure.size.cx + measure.metrics.tmOverhang + ScaleToScreen(kLabelRoom) : 0;
  const int width = std::max(ScaleToScreen(designed.width), textWidth);
  const int height = designed.height > 0 ? ScaleToScreen(designed.height) : measure.metrics.tmHeight;
  SetWindowPos(label, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int TextWidth(HWND control) { return Measure(control).size.cx; }

void ShowBitmap(HWND picture, HBITMAP bitmap) {
  // Taken before the bitmap is set, because a static control may resize itself to its picture; the
  // old rectangle is then put back.
  const RECT place = ControlRect(picture);
  SendMessageW(picture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap));
  SetWindowPos(picture, nullptr, place.left, place.top, place.right - place.left, place.bottom - place.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

std::wstring WindowText(HWND window) {
  // One more for the null that GetWindowTextW writes. The length asked for beforehand may be
  // larger than the text, so the string is cut to the count actually copied.
  std::vector<wchar_t> buffer(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1);
  const int length = GetWindowTextW(window, buffer.data(), static_cast<int>(buffer.size()));
  return std::wstring(buffer.data(), length > 0 ? static_cast<std::size_t>(length) : 0);
}

std::string WindowTextUtf8(HWND window) { return Narrow(WindowText(window)); }

void SetWindowTextUtf8(HWND window, std::string_view utf8) { SetWindowTextW(window, Widen(utf8).c_str()); }

RECT ControlRect(HWND control) {
  RECT rect{};
  GetWindowRect(control, &rect);
  // The rectangle is passed as two points, turned from screen coordinates into the parent's client
  // coordinates, which SetWindowPos expects for a child.
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

}  // namespace tarni::win
