#include "Zb/Box.h"

#include <gtest/gtest.h>

using IntBox = Zb::Box<int, Zb::BottomUpTraits>;

TEST(Box, ClippingCutsEachSideIntoTheOther)
{
   const IntBox frame(0, 0, 100, 50);
   const struct
   {
      IntBox box;
      IntBox expected;
      bool changed;
   } cases[] = {
      {{10, 10, 20, 20}, {10, 10, 20, 20}, false}, // inside: unchanged
      {{0, 0, 100, 50}, {0, 0, 100, 50}, false},   // the same box
      {{-10, 10, 20, 60}, {0, 10, 20, 50}, true},  // over the left and the top
      {{90, -5, 120, 5}, {90, 0, 100, 5}, true},   // over the right and the bottom
      {{-5, -5, 200, 200}, {0, 0, 100, 50}, true}, // around it
      {{100, 10, 130, 20}, {100, 10, 100, 20}, true}, // touching the right edge: zero width
      {{150, 60, 170, 80}, {150, 60, 150, 60}, true}, // apart: empty at its first corner
      {{-30, 10, -1, 20}, {-30, 10, -30, 10}, true},
   };
   for (const auto& c : cases) {
      IntBox box = c.box;
      EXPECT_EQ(box.clip(frame), c.changed) << c.box.x1 << "," << c.box.y1;
      EXPECT_EQ(box, c.expected) << c.box.x1 << "," << c.box.y1;
      EXPECT_TRUE(box.valid());
   }
}

TEST(Box, ValidWhenTheFirstCornerIsNotBeyondTheSecond)
{
   EXPECT_TRUE(IntBox(0, 0, 0, 0).valid());
   EXPECT_FALSE(IntBox(5, 0, 4, 1).valid());
   EXPECT_FALSE(IntBox(0, 5, 1, 4).valid());
   EXPECT_EQ(IntBox(2, 3, 7, 11).width(), 5);
   EXPECT_EQ(IntBox(2, 3, 7, 11).height(), 8);
}
