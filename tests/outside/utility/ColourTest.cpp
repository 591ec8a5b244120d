/*
 * Checks how fractional colour channels pack into one integer and that cached reads agree.
 */
#include "outside/utility/Colour.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(Colour, PacksChannelsWithAlphaOnlyWhenAsked)
{
   const Colour orange(1.0, 0.5, 0.0, 0.25);
   // A full channel is 0xFF and a half 0x80; a quarter of alpha gives 0x40 in the top byte, when
   // asked for.
   EXPECT_EQ(orange.get_vlib_colour(false), 0xFF8000u);
   EXPECT_EQ(orange.get_vlib_colour(true), 0x40FF8000u);
   EXPECT_EQ(Colour(-1, 2, NAN).get_vlib_colour(false), 0x00FF00u) << "clamped";
}

TEST(Colour, AsLongIsThePackedColourAndNeverTheNotYetMark)
{
   const Colour white(1, 1, 1, 1);
   EXPECT_EQ(white.getAsLong(), 0xFFFFFF);
   EXPECT_EQ(white.getAsLong(), 0xFFFFFF) << "from the cache";
   const Colour copy(white);
   EXPECT_EQ(copy.getAsLong(), 0xFFFFFF);
   EXPECT_EQ(Colour().getAsLong(), 0);
}
