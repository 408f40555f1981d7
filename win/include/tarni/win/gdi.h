// RAII owners for GDI resources: objects (fonts, brushes, pens, bitmaps),
// icons, image lists, an object selected into a device context for a scope,
// and the device contexts themselves (a window's, a memory one, a paint
// one). Every GDI resource the programs make is held by one of these.
// Non-copyable; the object owners are movable.
#pragma once
#include <commctrl.h>
#include <windows.h>

#include <utility>

#include "tarni/win/handles.h"

namespace tarni::win {

// An HFONT, HBRUSH, HPEN or HBITMAP freed with DeleteObject.
template <class T>
using GdiObject = UniqueOwner<T, &DeleteObject>;

using Font = GdiObject<HFONT>;
using Brush = GdiObject<HBRUSH>;
using Pen = GdiObject<HPEN>;
using Bitmap = GdiObject<HBITMAP>;

// An icon made by LoadImageW (without LR_SHARED) or CreateIcon*, freed with
// DestroyIcon. Shared icons (LoadIconW) are not owned by anyone.
using Icon = UniqueOwner<HICON, &DestroyIcon>;

// An image list freed with ImageList_Destroy.
using ImageList = UniqueOwner<HIMAGELIST, &ImageList_Destroy>;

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
class MemoryDC : public UniqueOwner<HDC, &DeleteDC> {
 public:
  explicit MemoryDC(HDC compatibleWith) : UniqueOwner(CreateCompatibleDC(compatibleWith)) {}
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

}  // namespace tarni::win
