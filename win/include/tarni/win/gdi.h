// RAII owners for GDI resources: objects (fonts, brushes, pens, bitmaps),
// icons, image lists, an object selected into a device context for a scope,
// and the device contexts themselves (a window's, a memory one, a paint
// one). Every GDI resource the programs make is held by one of these.
// Non-copyable; the object owners are movable.
#pragma once
#include <commctrl.h>
#include <windows.h>

#include <utility>

namespace tarni::win {

// An HFONT, HBRUSH, HPEN or HBITMAP freed with DeleteObject.
template <class T>
class GdiObject {
 public:
  GdiObject() = default;
  explicit GdiObject(T object) : object_(object) {}
  ~GdiObject() { reset(); }
  GdiObject(const GdiObject&) = delete;
  GdiObject& operator=(const GdiObject&) = delete;
  GdiObject(GdiObject&& o) noexcept : object_(std::exchange(o.object_, nullptr)) {}
  GdiObject& operator=(GdiObject&& o) noexcept {
    if (this != &o) reset(std::exchange(o.object_, nullptr));
    return *this;
  }
  T get() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }
  void reset(T object = nullptr) {
    if (object_) DeleteObject(object_);
    object_ = object;
  }
  T release() { return std::exchange(object_, nullptr); }

 private:
  T object_ = nullptr;
};

using Font = GdiObject<HFONT>;
using Brush = GdiObject<HBRUSH>;
using Pen = GdiObject<HPEN>;
using Bitmap = GdiObject<HBITMAP>;

// An icon made by LoadImageW (without LR_SHARED) or CreateIcon*, freed with
// DestroyIcon. Shared icons (LoadIconW) are not owned by anyone.
class Icon {
 public:
  Icon() = default;
  explicit Icon(HICON icon) : icon_(icon) {}
  ~Icon() { reset(); }
  Icon(const Icon&) = delete;
  Icon& operator=(const Icon&) = delete;
  Icon(Icon&& o) noexcept : icon_(std::exchange(o.icon_, nullptr)) {}
  Icon& operator=(Icon&& o) noexcept {
    if (this != &o) reset(std::exchange(o.icon_, nullptr));
    return *this;
  }
  HICON get() const { return icon_; }
  explicit operator bool() const { return icon_ != nullptr; }
  void reset(HICON icon = nullptr) {
    if (icon_) DestroyIcon(icon_);
    icon_ = icon;
  }

 private:
  HICON icon_ = nullptr;
};

// An image list freed with ImageList_Destroy.
class ImageList {
 public:
  ImageList() = default;
  explicit ImageList(HIMAGELIST list) : list_(list) {}
  ~ImageList() { reset(); }
  ImageList(const ImageList&) = delete;
  ImageList& operator=(const ImageList&) = delete;
  ImageList(ImageList&& o) noexcept : list_(std::exchange(o.list_, nullptr)) {}
  ImageList& operator=(ImageList&& o) noexcept {
    if (this != &o) reset(std::exchange(o.list_, nullptr));
    return *this;
  }
  HIMAGELIST get() const { return list_; }
  explicit operator bool() const { return list_ != nullptr; }
  void reset(HIMAGELIST list = nullptr) {
    if (list_) ImageList_Destroy(list_);
    list_ = list;
  }

 private:
  HIMAGELIST list_ = nullptr;
};

// An object selected into a device context for the owner's scope; the one
// it replaced is selected back at the end. The object itself stays its
// owner's (select before, free after: declare the owner first).
class SelectedObject {
 public:
  SelectedObject(HDC dc, HGDIOBJ object) : dc_(dc), old_(object ? SelectObject(dc, object) : nullptr) {}
  ~SelectedObject() {
    if (old_) SelectObject(dc_, old_);
  }
  SelectedObject(const SelectedObject&) = delete;
  SelectedObject& operator=(const SelectedObject&) = delete;

 private:
  HDC dc_;
  HGDIOBJ old_;
};

// A new object (font, brush, pen) owned and selected for the scope: at the
// end it is selected back out, then freed.
template <class T>
class SelectedNewObject {
 public:
  SelectedNewObject(HDC dc, T object) : object_(object), selected_(dc, object) {}
  T get() const { return object_.get(); }

 private:
  GdiObject<T> object_;
  SelectedObject selected_;
};

// A window's device context (the screen's for a null window), released at
// the end of the scope.
class WindowDC {
 public:
  explicit WindowDC(HWND window) : window_(window), dc_(GetDC(window)) {}
  ~WindowDC() {
    if (dc_) ReleaseDC(window_, dc_);
  }
  WindowDC(const WindowDC&) = delete;
  WindowDC& operator=(const WindowDC&) = delete;
  HDC get() const { return dc_; }
  explicit operator bool() const { return dc_ != nullptr; }

 private:
  HWND window_;
  HDC dc_;
};

// A memory device context compatible with the given one (the screen's for
// null), deleted at the end of the scope.
class MemoryDC {
 public:
  explicit MemoryDC(HDC compatibleWith) : dc_(CreateCompatibleDC(compatibleWith)) {}
  ~MemoryDC() {
    if (dc_) DeleteDC(dc_);
  }
  MemoryDC(const MemoryDC&) = delete;
  MemoryDC& operator=(const MemoryDC&) = delete;
  HDC get() const { return dc_; }
  explicit operator bool() const { return dc_ != nullptr; }

 private:
  HDC dc_;
};

// BeginPaint and EndPaint for a WM_PAINT.
class PaintDC {
 public:
  explicit PaintDC(HWND window) : window_(window), dc_(BeginPaint(window, &paint_)) {}
  ~PaintDC() { EndPaint(window_, &paint_); }
  PaintDC(const PaintDC&) = delete;
  PaintDC& operator=(const PaintDC&) = delete;
  HDC get() const { return dc_; }
  const PAINTSTRUCT& paint() const { return paint_; }

 private:
  HWND window_;
  PAINTSTRUCT paint_{};
  HDC dc_;
};

// The screen's DPI (the system's, for a program that declares itself DPI
// aware), read once; 96 when it cannot be read.
inline int ScreenDpi() {
  static const int dpi = [] {
    const int read = GetDeviceCaps(WindowDC(nullptr).get(), LOGPIXELSY);
    return read > 0 ? read : 96;
  }();
  return dpi;
}

// A length designed in pixels at 96 DPI, in pixels at the screen's DPI.
inline int ScaleToScreen(int pixels) { return MulDiv(pixels, ScreenDpi(), 96); }

}  // namespace tarni::win
