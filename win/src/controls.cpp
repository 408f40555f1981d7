// Controls made from a window's table, fitted labels and window texts.
#include "tarni/win/controls.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <vector>

#include "tarni/win/dpi.h"
#include "tarni/win/text.h"

namespace tarni::win {
namespace {

struct KindClass {
  const wchar_t* className;
  DWORD style;
  DWORD exStyle;
};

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

HGDIOBJ FontOf(HWND control) { return reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0)); }

struct TextMeasure {
  SIZE size{};
  TEXTMETRICW metrics{};
};

TextMeasure Measure(HDC dc, HGDIOBJ font, const std::wstring& text) {
  TextMeasure measure;
  const SelectedObject selected(dc, font);
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &measure.size);
  GetTextMetricsW(dc, &measure.metrics);
  return measure;
}

TextMeasure Measure(HWND control) {
  const WindowDC dc(control);
  return Measure(dc.get(), FontOf(control), WindowText(control));
}

// The size of a label designed as `designed` that shows text so measured.
SIZE FittedSize(const TextMeasure& measure, Box designed) {
  const int textWidth =
      measure.size.cx > 0 ? measure.size.cx + measure.metrics.tmOverhang + ScaleToScreen(kLabelRoom) : 0;
  return {std::max(ScaleToScreen(designed.width), textWidth),
          designed.height > 0 ? ScaleToScreen(designed.height) : measure.metrics.tmHeight};
}

}  // namespace

void CreateControls(HWND parent, std::span<const ControlSpec> table, const ControlResources& resources) {
  const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(parent, GWLP_HINSTANCE));
  // Labels are measured before they are made, all on one memory context
  // (whose text measures are the screen's), and made at their fitted size:
  // as FitLabel would size them, without a window context and a move each.
  std::optional<MemoryDC> measuring;
  for (const ControlSpec& row : table) {
    const KindClass kind = ClassOf(row.kind);
    const bool hasFont = row.font >= 0 && static_cast<std::size_t>(row.font) < resources.fonts.size();
    const HFONT font = hasFont ? resources.fonts[row.font].get() : nullptr;
    SIZE size = {ScaleToScreen(row.place.width), ScaleToScreen(row.place.height)};
    if (row.kind == ControlKind::Label) {
      if (!measuring) measuring.emplace(nullptr);
      size = FittedSize(Measure(measuring->get(), font, row.text), row.place);
    }
    HWND control = CreateWindowExW(
        kind.exStyle, kind.className, row.text.c_str(), WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | kind.style | row.style,
        ScaleToScreen(row.place.left), ScaleToScreen(row.place.top), size.cx, size.cy, parent,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(row.id)), instance, nullptr);
    if (!control) {
      const DWORD error = GetLastError();
      throw std::runtime_error(error == ERROR_SUCCESS ? std::string() : Narrow(SystemErrorText(error)));
    }
    if (hasFont) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    if (row.picture != kNoPicture && static_cast<std::size_t>(row.picture) < resources.pictures.size()) {
      BUTTON_IMAGELIST image = {resources.pictures[row.picture].get(), {ScaleToScreen(kPictureMargin), 0, 0, 0},
                                BUTTON_IMAGELIST_ALIGN_LEFT};
      SendMessageW(control, BCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(&image));
    }
  }
}

const ControlSpec* FindControl(std::span<const ControlSpec> table, int id) {
  for (const ControlSpec& row : table)
    if (row.id == id) return &row;
  return nullptr;
}

void FitLabel(HWND label, Box designed) {
  const SIZE size = FittedSize(Measure(label), designed);
  SetWindowPos(label, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int TextWidth(HWND control) { return Measure(control).size.cx; }

void ShowBitmap(HWND picture, HBITMAP bitmap) {
  const RECT place = ControlRect(picture);
  SendMessageW(picture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap));
  SetWindowPos(picture, nullptr, place.left, place.top, place.right - place.left, place.bottom - place.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

std::wstring WindowText(HWND window) {
  std::vector<wchar_t> buffer(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1);
  const int length = GetWindowTextW(window, buffer.data(), static_cast<int>(buffer.size()));
  return std::wstring(buffer.data(), length > 0 ? static_cast<std::size_t>(length) : 0);
}

std::string WindowTextUtf8(HWND window) { return Narrow(WindowText(window)); }

void SetWindowTextUtf8(HWND window, std::string_view utf8) { SetWindowTextW(window, Widen(utf8).c_str()); }

RECT ControlRect(HWND control) {
  RECT rect{};
  GetWindowRect(control, &rect);
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

}  // namespace tarni::win
