// Lengths designed in pixels at 96 DPI, as the screen shows them at another
// DPI. The viewer's and the installer's windows, fonts and drawings are
// designed at 96 DPI.
#pragma once

namespace tarni {

inline constexpr int kDesignDpi = 96;

// pixels × dpi / 96, rounded half away from zero, as Windows' MulDiv rounds
// it; a DPI that is not positive counts as 96.
constexpr int ScaleToDpi(int pixels, int dpi) {
  if (dpi <= 0) dpi = kDesignDpi;
  const long long product = static_cast<long long>(pixels) * dpi;
  const long long half = kDesignDpi / 2;
  return static_cast<int>((product >= 0 ? product + half : product - half) / kDesignDpi);
}

}  // namespace tarni
