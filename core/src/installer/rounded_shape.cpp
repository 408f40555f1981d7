// Rows of a rounded shape with a border and antialiased corners.
#include "tarni/installer/rounded_shape.h"

#include <algorithm>
#include <cmath>

namespace tarni::installer {
namespace {

void AddRun(RoundedRow& row, int from, int to, RoundedPaint paint) {
  if (to > from) row.runs.push_back({from, to, paint});
}

}  // namespace

int FittedRadius(int width, int height, int radius) {
  return std::max(0, std::min({radius, std::max(width, 0) / 2, std::max(height, 0) / 2}));
}

RoundedRow RoundedRowAt(int width, int height, int radius, int border, int y) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  border = std::max(border, 0);
  const int r = FittedRadius(width, height, radius);
  const bool borderRow = y < border || y >= height - border;
  const RoundedPaint middle = borderRow ? RoundedPaint::Border : RoundedPaint::Face;
  RoundedRow row;
  if (y < r || y >= height - r) {
    // A corner row: the corners' pixels are blended, the straight run
    // between them (empty when the width is twice the radius) is solid.
    const double cy = y < r ? r : height - r;
    auto corner = [&](int from, int to, double cx) {
      for (int x = from; x < to; ++x) {
        const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
        const double outer = std::clamp(r - d + 0.5, 0.0, 1.0);
        const double inner = std::min(outer, std::clamp(r - border - d + 0.5, 0.0, 1.0));
        row.blended.push_back({x, outer, inner});
      }
    };
    corner(0, r, r);
    AddRun(row, r, width - r, middle);
    corner(width - r, width, width - r);
  } else {
    const int leftEnd = std::min(border, width);
    const int rightBegin = std::max(width - border, leftEnd);
    AddRun(row, 0, leftEnd, RoundedPaint::Border);
    AddRun(row, leftEnd, rightBegin, middle);
    AddRun(row, rightBegin, width, RoundedPaint::Border);
  }
  return row;
}

}  // namespace tarni::installer
