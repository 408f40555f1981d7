// The screen's DPI and what is designed at 96 DPI, at the screen's DPI:
// lengths, rectangles and fonts. The two windowed programs' windows, controls, fonts
// and drawings are designed in pixels at 96 DPI and scaled here only.
#pragma once
#include <windows.h>

#include <span>
#include <vector>

#include "tarni/screen_length.h"
#include "tarni/win/gdi.h"

namespace tarni::win {

// The screen's DPI (the system's, for a program that declares itself DPI
// aware), read once; 96 when it cannot be read.
inline int ScreenDpi() {
  static const int dpi = [] {
    const int read = GetDeviceCaps(WindowDC(nullptr).get(), LOGPIXELSY);
    return read > 0 ? read : kDesignDpi;
  }();
  return dpi;
}

// A length designed in pixels at 96 DPI, in pixels at the screen's DPI.
inline int ScaleToScreen(int pixels) { return ScaleToDpi(pixels, ScreenDpi()); }

inline RECT ScaleToScreen(const RECT& r) {
  return {ScaleToScreen(r.left), ScaleToScreen(r.top), ScaleToScreen(r.right), ScaleToScreen(r.bottom)};
}

// A font described by its face and its character height in pixels at 96 DPI.
struct FontSpec {
  const wchar_t* face = L"";
  int height = 0;
  bool bold = false;
  bool italic = false;
  bool underline = false;
};

// The font made at the screen's DPI.
inline Font ScreenFont(const FontSpec& font) {
  return Font(CreateFontW(-ScaleToScreen(font.height), 0, 0, 0, font.bold ? FW_BOLD : FW_NORMAL, font.italic,
                          font.underline, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                          DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, font.face));
}

// A window's fonts, in the order of their descriptions.
inline std::vector<Font> ScreenFonts(std::span<const FontSpec> specs) {
  std::vector<Font> fonts;
  fonts.reserve(specs.size());
  for (const FontSpec& font : specs) fonts.push_back(ScreenFont(font));
  return fonts;
}

}  // namespace tarni::win
