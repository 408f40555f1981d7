// Button pictures and logo, drawn in a 24 x 24 (or 150 x 50) logical space
// that the mapping mode scales to the pixel size asked for, so that they stay
// crisp at every DPI.
#include "Pictures.h"

#include <optional>
#include <utility>

namespace tarni::viewer {

namespace {

constexpr COLORREF kMagenta = RGB(255, 0, 255);
constexpr COLORREF kSea = RGB(30, 110, 220);
constexpr COLORREF kSeaDark = RGB(10, 50, 140);
constexpr COLORREF kLand = RGB(40, 170, 60);
constexpr COLORREF kGrid = RGB(210, 230, 255);

// A memory DC drawing into a new 24-bit DIB of the given pixel size, with a
// logical space of logicalWidth x logicalHeight.
class Canvas {
 public:
  Canvas(int width, int height, int logicalWidth, int logicalHeight) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    bitmap_.reset(
        CreateDIBSection(tarni::win::WindowDC(nullptr).get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    selected_.emplace(dc_.get(), bitmap_.get());
    SetMapMode(dc_.get(), MM_ANISOTROPIC);
    SetWindowExtEx(dc_.get(), logicalWidth, logicalHeight, nullptr);
    SetViewportExtEx(dc_.get(), width, height, nullptr);
    SetBkMode(dc_.get(), TRANSPARENT);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  HDC dc() const { return dc_.get(); }
  // Hands the bitmap over; the canvas must not draw afterwards.
  tarni::win::Bitmap Take() {
    selected_.reset();
    return std::move(bitmap_);
  }

 private:
  // In this order: the bitmap is selected out, then the DC deleted, then the
  // bitmap freed.
  tarni::win::Bitmap bitmap_;
  tarni::win::MemoryDC dc_{nullptr};
  std::optional<tarni::win::SelectedObject> selected_;
};

void Fill(HDC dc, const RECT& rect, COLORREF colour) {
  const tarni::win::SelectedNewObject brush(dc, CreateSolidBrush(colour));
  const tarni::win::SelectedObject pen(dc, GetStockObject(NULL_PEN));
  Rectangle(dc, rect.left, rect.top, rect.right + 1, rect.bottom + 1);
}

void Ellipse(HDC dc, int left, int top, int right, int bottom, COLORREF fill, COLORREF line, int width) {
  const tarni::win::SelectedNewObject brush(dc, CreateSolidBrush(fill));
  const tarni::win::SelectedNewObject pen(dc, CreatePen(PS_SOLID, width, line));
  ::Ellipse(dc, left, top, right, bottom);
}

void Line(HDC dc, int x1, int y1, int x2, int y2, COLORREF colour, int width) {
  LOGBRUSH brush = {BS_SOLID, colour, 0};
  const tarni::win::SelectedNewObject pen(
      dc, ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_ROUND, width, &brush, 0, nullptr));
  MoveToEx(dc, x1, y1, nullptr);
  LineTo(dc, x2, y2);
}

// A globe in the box (left, top) .. (left + size, top + size).
void Globe(HDC dc, int left, int top, int size) {
  const int right = left + size, bottom = top + size;
  Ellipse(dc, left, top, right, bottom, kSea, kSeaDark, 1);
  // Land.
  {
    const tarni::win::SelectedNewObject brush(dc, CreateSolidBrush(kLand));
    const tarni::win::SelectedObject pen(dc, GetStockObject(NULL_PEN));
    ::Ellipse(dc, left + size * 2 / 10, top + size * 2 / 10, left + size * 5 / 10, top + size * 6 / 10);
    ::Ellipse(dc, left + size * 5 / 10, top + size * 5 / 10, left + size * 8 / 10, top + size * 8 / 10);
  }
  // Meridian and parallel.
  const tarni::win::SelectedObject hollow(dc, GetStockObject(NULL_BRUSH));
  const tarni::win::SelectedNewObject pen(dc, CreatePen(PS_SOLID, 1, kGrid));
  ::Ellipse(dc, left + size * 3 / 10, top + 1, right - size * 3 / 10, bottom - 1);
  MoveToEx(dc, left + 1, top + size / 2, nullptr);
  LineTo(dc, right - 1, top + size / 2);
}

void DrawPicture(HDC dc, Picture picture) {
  Fill(dc, RECT{0, 0, 23, 23}, kMagenta);
  switch (picture) {
    case Picture::Prohibition:
      Ellipse(dc, 1, 1, 23, 23, RGB(220, 20, 20), RGB(150, 0, 0), 1);
      Ellipse(dc, 5, 5, 19, 19, RGB(255, 255, 255), RGB(255, 255, 255), 1);
      Line(dc, 7, 7, 17, 17, RGB(220, 20, 20), 3);
      break;
    case Picture::GlobeSearch:
      Globe(dc, 0, 0, 18);
      Line(dc, 17, 17, 22, 22, RGB(90, 60, 30), 3);
      Ellipse(dc, 10, 10, 20, 20, RGB(220, 240, 255), RGB(60, 60, 60), 2);
      break;
    case Picture::PageGlobe: {
      const tarni::win::SelectedNewObject brush(dc, CreateSolidBrush(RGB(255, 255, 255)));
      const tarni::win::SelectedNewObject pen(dc, CreatePen(PS_SOLID, 1, RGB(90, 90, 90)));
      const POINT page[] = {{3, 1}, {15, 1}, {20, 6}, {20, 23}, {3, 23}};
      Polygon(dc, page, 5);
      const POINT fold[] = {{15, 1}, {15, 6}, {20, 6}};
      Polyline(dc, fold, 3);
      for (int y = 5; y <= 9; y += 2) Line(dc, 5, y, 12, y, RGB(150, 150, 150), 1);
      Globe(dc, 6, 11, 11);
      break;
    }
    case Picture::Globe:
      Globe(dc, 1, 1, 22);
      break;
    case Picture::MenuArrow: {
      // The fill above leaves the last row and column black (its rectangle
      // without a pen stops a pixel short), which shows as a dark edge on
      // the older pictures; this one is masked to its very edge.
      Fill(dc, RECT{0, 0, 24, 24}, kMagenta);
      // A menu opens below.
      const tarni::win::SelectedNewObject brush(dc, CreateSolidBrush(RGB(0, 0, 0)));
      const tarni::win::SelectedObject pen(dc, GetStockObject(NULL_PEN));
      const POINT arrow[] = {{5, 8}, {20, 8}, {12, 16}};
      Polygon(dc, arrow, 3);
      break;
    }
  }
}

}  // namespace

tarni::win::ImageList CreateButtonPicture(Picture picture, int size) {
  Canvas canvas(size, size, 24, 24);
  DrawPicture(canvas.dc(), picture);
  const tarni::win::Bitmap bitmap = canvas.Take();
  tarni::win::ImageList list(ImageList_Create(size, size, ILC_COLOR24 | ILC_MASK, 1, 0));
  if (list) ImageList_AddMasked(list.get(), bitmap.get(), kMagenta);
  return list;
}

namespace {

void DrawLogo(HDC dc) {
  // Night-blue to sky-blue, top to bottom.
  for (int y = 0; y < 50; ++y) {
    const int t = y * 255 / 49;
    Fill(dc, RECT{0, y, 149, y}, RGB(10 + t * 40 / 255, 30 + t * 90 / 255, 90 + t * 140 / 255));
  }
  Globe(dc, 6, 7, 36);
  // A position pin on the globe.
  Ellipse(dc, 20, 14, 30, 24, RGB(240, 40, 40), RGB(120, 0, 0), 1);
  Line(dc, 25, 24, 25, 31, RGB(120, 0, 0), 2);

  LOGFONTW font = {};
  font.lfHeight = -22;
  font.lfWeight = FW_BOLD;
  font.lfItalic = TRUE;
  font.lfQuality = ANTIALIASED_QUALITY;
  lstrcpyW(font.lfFaceName, L"Arial");
  {
    const tarni::win::SelectedNewObject selected(dc, CreateFontIndirectW(&font));
    SetTextColor(dc, RGB(255, 255, 255));
    TextOutW(dc, 48, 5, L"TarniGPS", 8);
  }
  font.lfHeight = -10;
  font.lfItalic = FALSE;
  lstrcpyW(font.lfFaceName, L"Tahoma");
  {
    const tarni::win::SelectedNewObject selected(dc, CreateFontIndirectW(&font));
    SetTextColor(dc, RGB(255, 230, 120));
    const wchar_t kSlogan[] = L"GSM \x2022 GPS \x2022 SMS";
    TextOutW(dc, 50, 32, kSlogan, lstrlenW(kSlogan));
  }
}

}  // namespace

tarni::win::Bitmap CreateLogo(int width, int height) {
  Canvas canvas(width, height, 150, 50);
  DrawLogo(canvas.dc());
  return canvas.Take();
}

}  // namespace tarni::viewer
