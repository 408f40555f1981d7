// Lengths scaled from 96 DPI round as Windows' MulDiv does: the controls of
// both windows must land on the same pixels as the scaled fonts and drawings.
#include <gtest/gtest.h>

#include "tarni/screen_length.h"

namespace {

struct Scaled {
  int pixels, dpi, expected;
};

TEST(ScreenLength, RoundsHalfAwayFromZeroLikeMulDiv) {
  const Scaled cases[] = {
      {195, 96, 195},  {195, 144, 293},  // 292.5 rounds up
      {1, 144, 2},     {3, 144, 5},      {2, 144, 3},    {13, 144, 20},   // 19.5
      {5, 120, 6},     {2, 120, 3},      {7, 120, 9},    {10, 168, 18},   // 6.25, 2.5, 8.75, 17.5
      {-1, 144, -2},   {-3, 144, -5},    {-5, 120, -6},  {0, 192, 0},
      {571, 192, 1142}, {100, 72, 75},   {1, 72, 1},     {2, 72, 2},      // 0.75, 1.5
  };
  for (const Scaled& c : cases)
    EXPECT_EQ(c.expected, tarni::ScaleToDpi(c.pixels, c.dpi)) << c.pixels << " px at " << c.dpi << " DPI";
}

TEST(ScreenLength, UnreadableDpiCountsAsDesigned) {
  EXPECT_EQ(57, tarni::ScaleToDpi(57, 0));
  EXPECT_EQ(57, tarni::ScaleToDpi(57, -144));
}

TEST(ScreenLength, LargeLengthsDoNotOverflow) {
  // 21474836 × 192 is beyond int.
  EXPECT_EQ(42949672, tarni::ScaleToDpi(21474836, 192));
}

}  // namespace
