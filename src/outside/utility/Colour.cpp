/*
 * Turns the 0 to 1 channels into bytes by rounding, so 0.5 gives 128, and shifts them into one
 * word.
 */
#include "outside/utility/Colour.h"

#include <cmath>

namespace {

uint32_t channel(double value)
{
   if (!(value > 0)) // NaN too
      return 0;
   if (value >= 1)
      return 255;
   return uint32_t(std::lround(value * 255));
}

} // namespace

uint32_t Colour::get_vlib_colour(bool withAlpha) const
{
   const uint32_t rgb = channel(red_) << 16 | channel(green_) << 8 | channel(blue_);
   return withAlpha ? channel(alpha_) << 24 | rgb : rgb;
}
