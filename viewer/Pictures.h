// The viewer's pictures, drawn with GDI at the size the screen's DPI asks
// for: the four button pictures and the logo.
#pragma once
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

namespace lokamir {

enum class Picture { Prohibition, GlobeSearch, PageGlobe, Globe };

// A one-image list of size x size pixels whose magenta background is masked
// out. The caller destroys it.
HIMAGELIST CreateButtonPicture(Picture picture, int size);

// The product logo, width x height pixels (drawn for 150 x 50 and scaled).
// The caller deletes it.
HBITMAP CreateLogo(int width, int height);

}  // namespace lokamir
