#pragma once

#include "OS/ZbExport.h"

#include <cstdint>

// A colour of the editor: red, green, blue and alpha from 0 to 1 (values outside are
// clamped when packed).
class UTILITY_API Colour
{
public:
   Colour() = default;
   Colour(double red, double green, double blue, double alpha = 1.0) : red_(red), green_(green), blue_(blue), alpha_(alpha) {}

   double red() const { return red_; }
   double green() const { return green_; }
   double blue() const { return blue_; }
   double alpha() const { return alpha_; }

   // The colour packed as 0xRRGGBB, with the alpha in the top byte when withAlpha.
   uint32_t get_vlib_colour(bool withAlpha) const;

   // The packed colour without alpha, worked out on first use and kept. Without alpha the
   // top byte is 0, so a packed value is never the "not yet" mark -1.
   int32_t getAsLong() const
   {
      int32_t packed = __atomic_load_n(&asLong_, __ATOMIC_RELAXED);
      if (packed == -1) {
         packed = int32_t(get_vlib_colour(false));
         __atomic_store_n(&asLong_, packed, __ATOMIC_RELAXED);
      }
      return packed;
   }

private:
   double red_ = 0;
   double green_ = 0;
   double blue_ = 0;
   double alpha_ = 1;
   mutable int32_t asLong_ = -1;
};
