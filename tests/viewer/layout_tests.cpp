// The main window's layout as placed on the screen: client area and the
// positions and sizes of the controls, at 96 DPI and scaled at 144 DPI.
#include "viewer_fixture.h"

#include <cmath>
#include <cstdlib>
#include <ostream>

namespace tarni::test {
namespace {

struct Placement {
  int id;
  int left, top, width, height;  // in the window's client area at 96 DPI
};

// Panel tops: pEnterCoord 0, p2GIS 123, pGoogle 210.
const Placement kPlacements[] = {
    {eLatitudeDegree, 106, 57, 23, 21},   {eLatitudeMinute, 139, 57, 23, 21},
    {eLatitudeSecond, 171, 57, 23, 21},   {eLatitudeMSecond, 202, 57, 23, 21},
    {eLongitudeDegree, 102, 84, 27, 21},  {eLongitudeMinute, 139, 84, 23, 21},
    {eLongitudeSecond, 171, 84, 23, 21},  {eLongitudeMSecond, 202, 84, 23, 21},
    {eLatVect, 253, 57, 21, 21},          {eLongVect, 253, 84, 21, 21},
    {eCityName, 9, 123 + 31, 161, 24},    {bbFind, 245, 123 + 36, 93, 33},
    {bbFindGoogle, 60, 210 + 30, 93, 33}, {cbLabelIs, 196, 210 + 38, 31, 17},
    {bbFindGoogleMap, 229, 210 + 30, 93, 33}, {bbMapMenu, 324, 210 + 30, 24, 33},
    {bbClose, 237, 309, 93, 33},
    {mInfo, 0, 364, 356, 152},
};

class LayoutTest : public ViewerTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    ViewerTest::SetUp();
    if (GetParam() == 96) return;
    // The user's DPI setting, as the display settings write it.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, nullptr, 0,
                              KEY_READ | KEY_WRITE, nullptr, desktop_.put(), nullptr),
              ERROR_SUCCESS);
    const DWORD dpi = static_cast<DWORD>(GetParam());
    ASSERT_EQ(RegSetValueExW(desktop_.get(), L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi),
                             sizeof(dpi)),
              ERROR_SUCCESS);
  }
  void TearDown() override {
    ViewerTest::TearDown();
    if (desktop_) {
      RegDeleteValueW(desktop_.get(), L"LogPixels");
      desktop_.reset();
    }
  }
  tarni::win::UniqueKey desktop_;
};

TEST_P(LayoutTest, ControlsSitWhereTheyBelongScaledToTheDpi) {
  ASSERT_NO_FATAL_FAILURE(Start());
  const double scale = GetParam() / 96.0;
  const auto scaled = [&](int value) { return static_cast<int>(std::lround(value * scale)); };
  // One pixel of rounding either way at a scaled size.
  const int slack = GetParam() == 96 ? 0 : 1;
  RECT client{};
  GetClientRect(window_, &client);
  EXPECT_NEAR(client.right, scaled(356), slack);
  // A window taller than the screen is cut to it (Xvfb here is 768 pixels
  // high, less than the 774 of the client area at 144 DPI).
  const int room = GetSystemMetrics(SM_CYSCREEN) - GetSystemMetrics(SM_CYCAPTION) -
                   2 * GetSystemMetrics(SM_CYFIXEDFRAME);
  if (scaled(516) <= room) {
    EXPECT_NEAR(client.bottom, scaled(516), slack);
  } else {
    EXPECT_GE(client.bottom, room - 2 * GetSystemMetrics(SM_CYFIXEDFRAME));
  }
  for (const auto& p : kPlacements) {
    SCOPED_TRACE(testing::Message() << "control " << p.id);
    HWND control = Item(p.id);
    ASSERT_NE(control, nullptr);
    RECT rect{};
    GetWindowRect(control, &rect);
    MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&rect), 2);
    EXPECT_NEAR(rect.left, scaled(p.left), slack);
    EXPECT_NEAR(rect.top, scaled(p.top), slack);
    EXPECT_NEAR(rect.right - rect.left, scaled(p.width), slack);
    EXPECT_NEAR(rect.bottom - rect.top, scaled(p.height), slack);
  }
}

INSTANTIATE_TEST_SUITE_P(AtDpi, LayoutTest, ::testing::Values(96, 144),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::to_string(info.param) + "dpi";
                         });

}  // namespace
}  // namespace tarni::test
