// The setup window's colours, fade and control geometry.
#include "tarni/installer/skin.h"

#include <algorithm>

#include "tarni/screen_length.h"

namespace tarni::installer::skin {
namespace {

// Channel a to b at step `step` of `steps`, in whole values.
int Step(int a, int b, int step, int steps) { return a + (b - a) * step / (steps > 1 ? steps - 1 : 1); }

// The added half makes the cast round to nearest instead of down, for values that are not
// negative: halfway from 10 to 13 is 11.5, which gives 12.
int Mix(int a, int b, double share) { return static_cast<int>(a + (b - a) * share + 0.5); }

// Designed lengths, in pixels at 96 DPI.
constexpr int kCornerWidth = 10;
constexpr int kCheckCornerRadius = 2;
constexpr int kBoxSize = 13;
constexpr int kBoxToCaption = 3;
constexpr int kMarkWidth = 2;
constexpr Point kMark[] = {{3, 6}, {5, 9}, {10, 3}};  // from the box's left and top
constexpr int kPictureSize = 16;
constexpr int kPictureToCaption = 2;
constexpr int kButtonFocusInset = 3;

}  // namespace

// Row 0 has the top colour and row height - 1 exactly the bottom one, because Step divides by one
// less than the height. From 0 to 100 over 5 rows, row 2 gives 50 and row 4 gives 100. A height of
// 1 divides by 1 instead of zero.
Colour GradientAt(const Gradient& g, int y, int height) {
  return {Step(g.top.red, g.bottom.red, y, height), Step(g.top.green, g.bottom.green, y, height),
          Step(g.top.blue, g.bottom.blue, y, height)};
}

Colour Blend(Colour a, Colour b, double share) {
  return {Mix(a.red, b.red, share), Mix(a.green, b.green, share), Mix(a.blue, b.blue, share)};
}

Gradient Blend(const Gradient& a, const Gradient& b, double share) {
  return {Blend(a.top, b.top, share), Blend(a.bottom, b.bottom, share)};
}

Colour CornerPixel(Colour outside, Colour border, Colour face, const BlendedPixel& p) {
  auto channel = [&](int o, int b, int f) {
    return static_cast<int>(o * (1 - p.outer) + b * (p.outer - p.inner) + f * p.inner + 0.5);
  };
  return {channel(outside.red, border.red, face.red), channel(outside.green, border.green, face.green),
          channel(outside.blue, border.blue, face.blue)};
}

// Moves one step towards the target and stops on it, so a level that has arrived stays unchanged
// and the caller can tell by that that the fade is over.
int NextFadeLevel(int level, bool hot) {
  const int target = hot ? kFadeFull : 0;
  return level < target ? std::min(target, level + kFadeStep) : std::max(target, level - kFadeStep);
}

// Pressed wins over disabled, and a disabled button shows the rest face whatever its fade level.
// The clamp keeps the blend between the two faces.
Gradient ButtonFace(bool pressed, bool enabled, int fadeLevel) {
  if (pressed) return kPressed;
  if (!enabled) return kRest;
  return Blend(kRest, kHot, static_cast<double>(std::clamp(fadeLevel, 0, kFadeFull)) / kFadeFull);
}

Gradient CheckBoxFace(bool pushed, bool hot) { return pushed ? kPressed : hot ? kHot : kRest; }

Rounding PanelRounding(int dpi) { return {ScaleToDpi(kCornerWidth / 2, dpi), ScaleToDpi(2, dpi)}; }
Rounding ButtonRounding(int dpi) { return {ScaleToDpi(kCornerWidth / 2, dpi), ScaleToDpi(1, dpi)}; }
Rounding CheckBoxRounding(int dpi) { return {ScaleToDpi(kCheckCornerRadius, dpi), ScaleToDpi(1, dpi)}; }

// Centres box and caption separately on the client's height, so they line up although their
// heights differ. At 96 DPI in a client 20 high, the box runs from 3 to 16 and the caption starts
// at x 16.
CheckBoxLayout LayOutCheckBox(Size client, Size caption, int dpi) {
  CheckBoxLayout layout;
  const int boxSize = ScaleToDpi(kBoxSize, dpi);
  const int top = (client.height - boxSize) / 2;
  layout.box = {0, top, boxSize, top + boxSize};
  for (std::size_t i = 0; i < layout.mark.size(); ++i)
    layout.mark[i] = {layout.box.left + ScaleToDpi(kMark[i].x, dpi), top + ScaleToDpi(kMark[i].y, dpi)};
  layout.markWidth = ScaleToDpi(kMarkWidth, dpi);
  const int left = boxSize + ScaleToDpi(kBoxToCaption, dpi);
  const int captionTop = (client.height - caption.height) / 2;
  layout.caption = {left, captionTop, left + caption.width, captionTop + caption.height};
  // The focus frame stands slightly clear of the caption, but its right edge is held inside the
  // client.
  layout.focus = {layout.caption.left - 1, layout.caption.top, std::min(layout.caption.right + 2, client.width),
                  layout.caption.bottom + 1};
  return layout;
}

// Centres picture, gap and caption as one group. At 96 DPI in a width of 100 with a caption 40
// wide, the group takes 16 + 2 + 40 = 58, so the picture starts at 21 and the caption at 39.
ButtonLayout LayOutButton(Size client, const ButtonContent& content, bool pressed, int dpi) {
  ButtonLayout layout;
  // A size passed along with a switched-off caption must not count, or the picture would sit off
  // centre.
  const Size caption = content.caption ? content.captionSize : Size{};
  const int pictureSize = ScaleToDpi(kPictureSize, dpi);
  const int pictureWidth = content.picture ? pictureSize : 0;
  const int gap = content.picture && content.caption ? ScaleToDpi(kPictureToCaption, dpi) : 0;
  // A pressed button moves its content one pixel right and down; the focus frame below does not
  // move with it.
  const int shift = pressed ? 1 : 0;
  int x = (client.width - (pictureWidth + gap + caption.width)) / 2 + shift;
  const int middle = client.height / 2 + shift;
  if (content.picture) {
    const int top = middle - pictureSize / 2;
    layout.picture = {x, top, x + pictureSize, top + pictureSize};
    x += pictureWidth + gap;
  }
  if (content.caption) {
    const int top = middle - caption.height / 2;
    layout.caption = {x, top, x + caption.width, top + caption.height};
  }
  const int inset = ScaleToDpi(kButtonFocusInset, dpi);
  layout.focus = {inset, inset, client.width - inset, client.height - inset};
  return layout;
}

// One pixel larger than the text on the right and bottom, where the client has room for it.
Rect LinkFocus(Size client, Size text) {
  return {0, 0, std::min(text.width + 1, client.width), std::min(text.height + 1, client.height)};
}

}  // namespace tarni::installer::skin
