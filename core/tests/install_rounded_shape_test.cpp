// The rounded shapes of the setup window: every row is covered exactly once
// for any size (a width of twice the radius once hung the painter), the
// shape is symmetric, and corners blend from outside to face.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tarni/installer/rounded_shape.h"

using namespace tarni::installer;

namespace {

// What one pixel of a row gets: 'B' border, 'F' face, or a blend.
struct Pixel {
  char paint = '?';
  double outer = 1, inner = 1;
};

// The row as pixels, failing when a pixel is covered twice, not at all, or
// a run or blended pixel lies outside the row.
std::vector<Pixel> Pixels(const RoundedRow& row, int width) {
  std::vector<Pixel> pixels(static_cast<std::size_t>(width));
  std::vector<int> covered(static_cast<std::size_t>(width), 0);
  for (const RoundedRun& run : row.runs) {
    EXPECT_LT(run.from, run.to) << "empty run";
    EXPECT_GE(run.from, 0);
    EXPECT_LE(run.to, width);
    for (int x = std::max(run.from, 0); x < std::min(run.to, width); ++x) {
      ++covered[x];
      pixels[x].paint = run.paint == RoundedPaint::Border ? 'B' : 'F';
    }
  }
  for (const BlendedPixel& p : row.blended) {
    EXPECT_GE(p.x, 0);
    EXPECT_LT(p.x, width);
    EXPECT_GE(p.outer, 0.0);
    EXPECT_LE(p.outer, 1.0);
    EXPECT_GE(p.inner, 0.0);
    EXPECT_LE(p.inner, p.outer);
    if (p.x < 0 || p.x >= width) continue;
    ++covered[p.x];
    pixels[p.x] = {'*', p.outer, p.inner};
  }
  for (int x = 0; x < width; ++x) EXPECT_EQ(1, covered[x]) << "pixel " << x;
  return pixels;
}

struct Shape {
  int width, height, radius, border;
};

// The sizes the window uses (panels, buttons, boxes at 96 and 144 DPI) and
// the edges: a width or height of exactly twice the radius, one more, less,
// a radius larger than the shape, no radius, a border as wide as the shape.
const Shape kShapes[] = {
    {567, 279, 5, 2}, {87, 25, 5, 1},  {13, 13, 2, 1}, {131, 38, 8, 2}, {10, 10, 5, 2}, {10, 30, 5, 2},
    {30, 10, 5, 2},   {11, 11, 5, 2},  {9, 25, 5, 1},  {25, 9, 5, 1},   {2, 2, 1, 1},   {1, 1, 5, 2},
    {1, 7, 5, 1},     {7, 1, 5, 1},    {0, 0, 5, 2},   {0, 9, 5, 2},    {40, 20, 0, 2}, {6, 6, 3, 3},
    {4, 9, 5, 9},     {12, 12, 6, 0},  {-3, 5, 5, 1}};

TEST(RoundedShape, EveryRowIsCoveredOnceAndMirrorsForAnySize) {
  for (const Shape& s : kShapes) {
    SCOPED_TRACE(::testing::Message() << s.width << "x" << s.height << " r" << s.radius << " b" << s.border);
    const int w = std::max(s.width, 0), h = std::max(s.height, 0);
    std::vector<std::vector<Pixel>> rows;
    for (int y = 0; y < h; ++y) rows.push_back(Pixels(RoundedRowAt(s.width, s.height, s.radius, s.border, y), w));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const Pixel& p = rows[y][x];
        for (const Pixel& q : {rows[y][w - 1 - x], rows[h - 1 - y][x]}) {
          EXPECT_EQ(p.paint, q.paint) << x << "," << y;
          EXPECT_NEAR(p.outer, q.outer, 1e-9) << x << "," << y;
          EXPECT_NEAR(p.inner, q.inner, 1e-9) << x << "," << y;
        }
      }
  }
}

TEST(RoundedShape, RadiusIsFittedToTheShape) {
  EXPECT_EQ(5, FittedRadius(567, 279, 5));
  EXPECT_EQ(5, FittedRadius(10, 10, 5));  // twice the radius: kept whole
  EXPECT_EQ(4, FittedRadius(9, 25, 5));
  EXPECT_EQ(3, FittedRadius(25, 7, 5));
  EXPECT_EQ(0, FittedRadius(1, 1, 5));
  EXPECT_EQ(0, FittedRadius(40, 20, -2));
  EXPECT_EQ(0, FittedRadius(-3, 5, 5));
}

TEST(RoundedShape, PanelRowsAsPainted) {
  // The upper panel: 567 × 279, corners of radius 5, a 2-pixel border.
  const RoundedRow top = RoundedRowAt(567, 279, 5, 2, 0);
  ASSERT_EQ(1u, top.runs.size());
  EXPECT_EQ(5, top.runs[0].from);
  EXPECT_EQ(562, top.runs[0].to);
  EXPECT_EQ(RoundedPaint::Border, top.runs[0].paint);
  EXPECT_EQ(10u, top.blended.size());
  EXPECT_LT(top.blended.front().outer, 0.5);  // the very corner lies outside

  const RoundedRow inside = RoundedRowAt(567, 279, 5, 2, 3);  // below the border, still in the corner
  ASSERT_EQ(1u, inside.runs.size());
  EXPECT_EQ(RoundedPaint::Face, inside.runs[0].paint);
  const std::vector<Pixel> pixels = Pixels(inside, 567);
  EXPECT_DOUBLE_EQ(1.0, pixels[4].outer);  // next to the straight run: whole face
  EXPECT_DOUBLE_EQ(1.0, pixels[4].inner);
  EXPECT_GT(pixels[0].outer, pixels[0].inner);  // the side border blends in

  const RoundedRow middle = RoundedRowAt(567, 279, 5, 2, 100);
  EXPECT_TRUE(middle.blended.empty());
  ASSERT_EQ(3u, middle.runs.size());
  EXPECT_EQ(RoundedPaint::Border, middle.runs[0].paint);
  EXPECT_EQ(2, middle.runs[0].to);
  EXPECT_EQ(RoundedPaint::Face, middle.runs[1].paint);
  EXPECT_EQ(2, middle.runs[1].from);
  EXPECT_EQ(565, middle.runs[1].to);
  EXPECT_EQ(RoundedPaint::Border, middle.runs[2].paint);
}

TEST(RoundedShape, WidthOfTwiceTheRadiusHasNoStraightRunInItsCornerRows) {
  // The width at which painting once looped forever: the corners meet.
  const RoundedRow row = RoundedRowAt(10, 25, 5, 1, 2);
  EXPECT_TRUE(row.runs.empty());
  EXPECT_EQ(10u, row.blended.size());
  const RoundedRow straight = RoundedRowAt(10, 25, 5, 1, 12);
  EXPECT_TRUE(straight.blended.empty());
  EXPECT_EQ(3u, straight.runs.size());
}

}  // namespace
