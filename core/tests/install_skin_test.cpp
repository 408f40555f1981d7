// The setup window's look as numbers: gradients that end on their colours,
// corner pixels that mix the right colours, a fade that arrives and stops,
// and parts of buttons and check boxes placed and scaled as designed.
#include <gtest/gtest.h>

#include <vector>

#include "tarni/installer/skin.h"

using namespace tarni::installer;
using namespace tarni::installer::skin;

namespace {

TEST(SkinColours, GradientRunsFromTopRowToBottomRowInSteps) {
  for (const int height : {2, 3, 17, 25, 38, 279}) {
    SCOPED_TRACE(height);
    EXPECT_EQ(kRest.top, GradientAt(kRest, 0, height));
    EXPECT_EQ(kRest.bottom, GradientAt(kRest, height - 1, height));
    // Falling channels never turn back.
    for (int y = 1; y < height; ++y) {
      EXPECT_LE(GradientAt(kRest, y, height).red, GradientAt(kRest, y - 1, height).red);
      EXPECT_LE(GradientAt(kRest, y, height).blue, GradientAt(kRest, y - 1, height).blue);
    }
  }
  // Rising channels (pressed) as well; a one-row shape is its top colour.
  EXPECT_EQ(kPressed.bottom, GradientAt(kPressed, 24, 25));
  EXPECT_EQ(kPressed.top, GradientAt(kPressed, 0, 1));
  // Whole steps, cut towards the top colour: 255 + (175 - 255) × 1 / 2.
  EXPECT_EQ((Colour{215, 223, 232}), GradientAt(kRest, 1, 3));
}

TEST(SkinColours, BlendEndsOnEitherColourAndRoundsBetween) {
  EXPECT_EQ(kRest, Blend(kRest, kHot, 0.0));
  EXPECT_EQ(kHot, Blend(kRest, kHot, 1.0));
  // 175 + (118 - 175) × 0.5 = 146.5, 190 + (148 - 190) × 0.5 = 169, 209 + (190 - 209) × 0.5 = 199.5
  EXPECT_EQ((Colour{147, 169, 200}), Blend(kRest.bottom, kHot.bottom, 0.5));
}

TEST(SkinColours, CornerPixelWeighsOutsideBorderAndFace) {
  const Colour outside{0, 0, 0}, border = kBorder, face{200, 100, 50};
  struct Case {
    double outer, inner;
    Colour expected;
  };
  const Case cases[] = {
      {0.0, 0.0, outside},
      {1.0, 0.0, border},
      {1.0, 1.0, face},
      {0.5, 0.0, {64, 64, 64}},     // half outside, half border
      {1.0, 0.25, {146, 121, 109}},  // 128 × 0.75 + 200 × 0.25 = 146, 96 + 25 = 121, 96 + 12.5 = 108.5
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.expected, CornerPixel(outside, border, face, BlendedPixel{0, c.outer, c.inner}))
        << c.outer << " / " << c.inner;
}

TEST(SkinFade, ArrivesInFiveTicksAndStays) {
  int level = 0;
  std::vector<int> levels;
  for (int tick = 0; tick < 7; ++tick) levels.push_back(level = NextFadeLevel(level, true));
  EXPECT_EQ((std::vector<int>{200, 400, 600, 800, 1000, 1000, 1000}), levels);
  levels.clear();
  for (int tick = 0; tick < 6; ++tick) levels.push_back(level = NextFadeLevel(level, false));
  EXPECT_EQ((std::vector<int>{800, 600, 400, 200, 0, 0}), levels);
  // Reversed half way, from a level off the steps: never beyond either end.
  EXPECT_EQ(kFadeFull, NextFadeLevel(900, true));
  EXPECT_EQ(0, NextFadeLevel(150, false));
  EXPECT_EQ(500, NextFadeLevel(300, true));
}

TEST(SkinFaces, PressedOverDisabledOverFade) {
  EXPECT_EQ(kPressed, ButtonFace(true, false, kFadeFull));
  EXPECT_EQ(kRest, ButtonFace(false, false, kFadeFull));
  EXPECT_EQ(kRest, ButtonFace(false, true, 0));
  EXPECT_EQ(kHot, ButtonFace(false, true, kFadeFull));
  EXPECT_EQ(Blend(kRest, kHot, 0.4), ButtonFace(false, true, 400));
  EXPECT_EQ(kPressed, CheckBoxFace(true, true));
  EXPECT_EQ(kHot, CheckBoxFace(false, true));
  EXPECT_EQ(kRest, CheckBoxFace(false, false));
}

TEST(SkinGeometry, RoundingsScaleWithTheDpi) {
  struct Case {
    int dpi;
    int panelRadius, panelBorder, buttonBorder, boxRadius;
  };
  for (const Case c : {Case{96, 5, 2, 1, 2}, Case{144, 8, 3, 2, 3}, Case{192, 10, 4, 2, 4}}) {
    SCOPED_TRACE(c.dpi);
    EXPECT_EQ(c.panelRadius, PanelRounding(c.dpi).radius);
    EXPECT_EQ(c.panelBorder, PanelRounding(c.dpi).border);
    EXPECT_EQ(c.panelRadius, ButtonRounding(c.dpi).radius);
    EXPECT_EQ(c.buttonBorder, ButtonRounding(c.dpi).border);
    EXPECT_EQ(c.boxRadius, CheckBoxRounding(c.dpi).radius);
    EXPECT_EQ(c.buttonBorder, CheckBoxRounding(c.dpi).border);
  }
}

TEST(SkinGeometry, CheckBoxPartsAtTheDesignAndAtOneAndAHalf) {
  // A 110 × 17 city box whose caption measures 60 × 15.
  const CheckBoxLayout at96 = LayOutCheckBox({110, 17}, {60, 15}, 96);
  EXPECT_EQ((Rect{0, 2, 13, 15}), at96.box);
  EXPECT_EQ((Point{3, 8}), at96.mark[0]);
  EXPECT_EQ((Point{5, 11}), at96.mark[1]);
  EXPECT_EQ((Point{10, 5}), at96.mark[2]);
  EXPECT_EQ(2, at96.markWidth);
  EXPECT_EQ((Rect{16, 1, 76, 16}), at96.caption);  // 3 pixels right of the box
  EXPECT_EQ((Rect{15, 1, 78, 17}), at96.focus);

  // 165 × 26 at 144 DPI, caption 90 × 22.
  const CheckBoxLayout at144 = LayOutCheckBox({165, 26}, {90, 22}, 144);
  EXPECT_EQ((Rect{0, 3, 20, 23}), at144.box);
  EXPECT_EQ((Point{5, 12}), at144.mark[0]);
  EXPECT_EQ((Point{8, 17}), at144.mark[1]);
  EXPECT_EQ((Point{15, 8}), at144.mark[2]);
  EXPECT_EQ(3, at144.markWidth);
  EXPECT_EQ((Rect{25, 2, 115, 24}), at144.caption);
}

TEST(SkinGeometry, CheckBoxFocusStaysInsideTheBox) {
  // A caption that runs past the control's right edge.
  const CheckBoxLayout layout = LayOutCheckBox({110, 17}, {120, 15}, 96);
  EXPECT_EQ(110, layout.focus.right);
  EXPECT_EQ(136, layout.caption.right);
}

TEST(SkinGeometry, ButtonCentresPictureAndCaptionTogether) {
  struct Case {
    const char* name;
    Size client;
    ButtonContent content;
    bool pressed;
    int dpi;
    Rect picture, caption, focus;
  };
  const Case cases[] = {
      // Caption only: "Установить" in an 87 × 25 button.
      {"caption", {87, 25}, {false, true, {61, 15}}, false, 96, {}, {13, 5, 74, 20}, {3, 3, 84, 22}},
      {"caption pressed", {87, 25}, {false, true, {61, 15}}, true, 96, {}, {14, 6, 75, 21}, {3, 3, 84, 22}},
      // Picture only: the browse button, 45 × 25.
      {"picture", {45, 25}, {true, false, {}}, false, 96, {14, 4, 30, 20}, {}, {3, 3, 42, 22}},
      // Both, 2 pixels apart: 16 + 2 + 40 = 58 wide in 100.
      {"both", {100, 30}, {true, true, {40, 14}}, false, 96, {21, 7, 37, 23}, {39, 8, 79, 22}, {3, 3, 97, 27}},
      // At 144 DPI: 24 + 3 + 60 = 87 wide in 150, the focus 5 inside.
      {"both at 144", {150, 45}, {true, true, {60, 21}}, false, 144, {31, 10, 55, 34}, {58, 12, 118, 33},
       {5, 5, 145, 40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ButtonLayout layout = LayOutButton(c.client, c.content, c.pressed, c.dpi);
    EXPECT_EQ(c.picture, layout.picture);
    EXPECT_EQ(c.caption, layout.caption);
    EXPECT_EQ(c.focus, layout.focus);
  }
}

TEST(SkinGeometry, LinkFocusOnePixelBeyondTheTextWithinTheLabel) {
  EXPECT_EQ((Rect{0, 0, 121, 16}), LinkFocus({132, 16}, {120, 15}));
  EXPECT_EQ((Rect{0, 0, 132, 16}), LinkFocus({132, 16}, {140, 18}));
}

}  // namespace
