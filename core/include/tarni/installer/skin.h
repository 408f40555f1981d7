// The setup window's own look, as numbers: the colours of its panels,
// buttons and check boxes, the hover fade, and where each part of a button,
// check box and link lies at the screen's DPI. The installer's painter
// (installer/Skin.cpp) only draws what this gives it.
#pragma once
#include <array>

#include "tarni/installer/rounded_shape.h"

namespace tarni::installer::skin {

struct Colour {
  int red = 0, green = 0, blue = 0;
  friend constexpr bool operator==(const Colour&, const Colour&) = default;
};

// A vertical gradient, from the top row to the bottom row.
struct Gradient {
  Colour top, bottom;
  friend constexpr bool operator==(const Gradient&, const Gradient&) = default;
};

inline constexpr Colour kPanelFace{223, 223, 227};
inline constexpr Colour kBorder{128, 128, 128};
inline constexpr Colour kCheckMark{0, 150, 0};
inline constexpr Colour kTextShadow{255, 255, 255};
// The dotted focus rectangle: black dots on white.
inline constexpr Colour kFocusDots{0, 0, 0};
inline constexpr Colour kFocusGaps{255, 255, 255};

inline constexpr Gradient kRest{{255, 255, 255}, {175, 190, 209}};
inline constexpr Gradient kHot{{255, 255, 255}, {118, 148, 190}};
inline constexpr Gradient kPressed{{214, 207, 198}, {247, 243, 235}};

// Row y of a gradient `height` rows high: the top colour at row 0, the
// bottom colour at the last row, the channels stepping in whole values.
Colour GradientAt(const Gradient& gradient, int y, int height);

// From a (share 0) to b (share 1), each channel rounded.
Colour Blend(Colour a, Colour b, double share);
Gradient Blend(const Gradient& a, const Gradient& b, double share);

// A blended corner pixel of a rounded shape: what lies outside, the border
// and the face, each weighted by its share of the pixel.
Colour CornerPixel(Colour outside, Colour border, Colour face, const BlendedPixel& pixel);

// The buttons' medium fade between rest and hover: a level from 0 (at rest)
// to kFadeFull (under the mouse), one step per tick of kFadeTickMs
// milliseconds, about a tenth of a second in all.
inline constexpr int kFadeFull = 1000;
inline constexpr int kFadeStep = 200;
inline constexpr unsigned kFadeTickMs = 20;

// The level one tick later, moving towards full when the mouse is over the
// button and towards 0 when it is not; never beyond either end.
int NextFadeLevel(int level, bool hot);

// The faces: a button pressed, disabled, or faded `fadeLevel` of the way
// from rest to hover; a check box's box pushed, under the mouse or at rest.
Gradient ButtonFace(bool pressed, bool enabled, int fadeLevel);
Gradient CheckBoxFace(bool pushed, bool hot);

// Geometry in pixels at the given DPI (the look is designed at 96 DPI), in
// the control's own client area.
struct Point {
  int x = 0, y = 0;
  friend constexpr bool operator==(const Point&, const Point&) = default;
};
struct Size {
  int width = 0, height = 0;
};
struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
  friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

// Corner radius and border width of a rounded shape: panels have corners
// of width 10 and a 2-pixel border, buttons the same corners and a 1-pixel
// border, the check boxes' boxes small corners and a 1-pixel border.
struct Rounding {
  int radius = 0, border = 0;
};
Rounding PanelRounding(int dpi);
Rounding ButtonRounding(int dpi);
Rounding CheckBoxRounding(int dpi);

// A check box of the given client size whose caption measures `caption`:
// the box at the left, centred in height; the check mark as a line through
// three points, `markWidth` wide; the caption 3 pixels right of the box,
// centred in height; the focus rectangle around the caption, inside the
// client area on the right.
struct CheckBoxLayout {
  Rect box;
  std::array<Point, 3> mark;
  int markWidth = 0;
  Rect caption;
  Rect focus;
};
CheckBoxLayout LayOutCheckBox(Size client, Size caption, int dpi);

// A button: the picture (16 pixels square) left of the caption and 2 pixels
// apart, the two together centred; pressed, both move one pixel right and
// down. The focus rectangle lies 3 pixels inside the edge.
struct ButtonContent {
  bool picture = false;
  bool caption = false;
  Size captionSize;
};
struct ButtonLayout {
  Rect picture;  // empty without a picture
  Rect caption;  // empty without a caption
  Rect focus;
};
ButtonLayout LayOutButton(Size client, const ButtonContent& content, bool pressed, int dpi);

// The link's focus rectangle: one pixel beyond its text, inside the client
// area.
Rect LinkFocus(Size client, Size text);

}  // namespace tarni::installer::skin
