// The geometry of the setup window's rounded panels, buttons and check
// boxes: for each pixel row, which runs are painted solid (border or face)
// and which corner pixels are blended, with how much of each pixel lies
// inside the outline and inside the border.
#pragma once
#include <vector>

namespace tarni::installer {

enum class RoundedPaint { Border, Face };

// Pixels [from, to) of the row, all in one paint.
struct RoundedRun {
  int from = 0, to = 0;
  RoundedPaint paint = RoundedPaint::Face;
};

// A pixel of a rounded corner: `outer` is the share of it inside the
// outline (the rest shows what lies outside the shape), `inner` the share
// inside the border's inner edge (the face); inner never exceeds outer.
struct BlendedPixel {
  int x = 0;
  double outer = 0, inner = 0;
};

// One row: its runs and corner pixels together cover every pixel of the
// row [0, width) exactly once.
struct RoundedRow {
  std::vector<RoundedRun> runs;
  std::vector<BlendedPixel> blended;
};

// The corner radius used for a width × height shape: the asked one, at most
// half of either side, never negative.
int FittedRadius(int width, int height, int radius);

// Row y (0 <= y < height) of a width × height shape with corners of the
// given radius and a border `border` pixels wide. Sizes below zero count as
// zero.
RoundedRow RoundedRowAt(int width, int height, int radius, int border, int y);

}  // namespace tarni::installer
