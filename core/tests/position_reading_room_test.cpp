// The room the position reader keeps for the readings of one place: a list
// that ran full says so instead of dropping readings without a word, and the
// reader gives no reading there rather than some of them. One place gives 18
// readings at most, so texts with the most readings per place read right.
#include <gtest/gtest.h>

#include <vector>

#include "position/fixed_list.h"
#include "position_fields.h"
#include "tarni/position_text.h"

namespace tarni {
namespace {

TEST(ReadingRoom, TakesItsRoomThenReportsEveryValueItCannotTake) {
  position::FixedList<int, 48> list;
  for (int i = 0; i < 48; ++i) ASSERT_TRUE(list.push_back(i)) << i;
  EXPECT_FALSE(list.overflowed());
  EXPECT_FALSE(list.push_back(48));
  EXPECT_TRUE(list.overflowed());
  EXPECT_FALSE(list.push_back(49));
  EXPECT_TRUE(list.overflowed());
  ASSERT_EQ(list.size(), 48u);
  std::vector<int> kept(list.begin(), list.end());
  for (int i = 0; i < 48; ++i) EXPECT_EQ(kept[static_cast<std::size_t>(i)], i);
}

TEST(ReadingRoom, PlacesWithTheMostReadingsStillReadRight) {
  // Every number with a decimal comma is read both as a fraction and as two
  // numbers; spaces add a reading for each count of components.
  constexpr const char* kNovosibirsk = "55 01 30 50 С 082 55 10 00 В";
  for (const char* text : {"55 01 30,5 82 55 10,0", "55,025138 82,919444", "55°01,5083' N 82°55,1667' E"})
    EXPECT_EQ(testing::Fields(FindPosition(text)), kNovosibirsk) << text;
}

}  // namespace
}  // namespace tarni
