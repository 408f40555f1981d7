// Paths of the build tree as a Windows test program under Wine sees them:
// the build hands its files over as host paths ("/work/.../x.exe"), which
// Wine maps to drive Z: ("Z:\work\...\x.exe"). Needs tarni_win.
#pragma once

#include <string>
#include <string_view>

#include "tarni/win/text.h"

namespace tarni::uidriver {

// A path given by the build (UTF-8) in Windows form.
inline std::wstring WindowsPath(std::string_view buildPath) {
  std::wstring path = tarni::win::Widen(buildPath);
  if (!path.empty() && path.front() == L'/') path = L"Z:" + path;
  for (auto& c : path)
    if (c == L'/') c = L'\\';
  return path;
}

}  // namespace tarni::uidriver
