// The viewer's pictures, drawn with GDI at the size the screen's DPI asks
// for: the four button pictures, the map menu's arrow and the logo.
#pragma once
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include "tarni/win/gdi.h"

namespace tarni::viewer {

enum class Picture { Prohibition, GlobeSearch, PageGlobe, Globe, MenuArrow };

// A one-image list of size x size pixels whose magenta background is masked
// out.
tarni::win::ImageList CreateButtonPicture(Picture picture, int size);

// The product logo, width x height pixels (drawn for 150 x 50 and scaled).
tarni::win::Bitmap CreateLogo(int width, int height);

}  // namespace tarni::viewer
