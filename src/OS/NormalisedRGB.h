/*
 * A plain colour value, compared exactly, component by component, without tolerance.
 */
#pragma once

// A colour: red, green, blue and alpha, each from 0 to 1.
class NormalisedRGB
{
public:
   // Gives transparent black, alpha 0, so it differs from NormalisedRGB(0, 0, 0), whose alpha
   // defaults to 1.
   NormalisedRGB() = default;
   NormalisedRGB(float red, float green, float blue, float alpha = 1.0f) : r(red), g(green), b(blue), a(alpha) {}
   virtual ~NormalisedRGB() = default;
   NormalisedRGB(const NormalisedRGB&) = default;
   NormalisedRGB& operator=(const NormalisedRGB&) = default;

   bool operator==(const NormalisedRGB& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
   bool operator!=(const NormalisedRGB& o) const { return !(*this == o); }

   float r = 0.0f;
   float g = 0.0f;
   float b = 0.0f;
   float a = 0.0f;
};
