#pragma once

#include "OS/NormalisedRGB.h"
#include "OS/Ptr.h"
#include "OS/XY.h"
#include "OS/XYZ.h"
#include "OS/iGPUImage.h"
#include "OS/iObject.h"

#include <cstdint>
#include <vector>

// A polygon of a 3-D effect: its vertices drawn as one triangle strip, textured with image
// when it has one.
struct Polygon3D
{
   struct Vertex
   {
      NormalisedRGB colour;
      XYZ<float> position;
      XY<float> texCoord;
   };

   Zb::Ptr<iGPUImage> image;
   std::vector<Vertex> vertices;
};

// Draws polygons in perspective into GPU images, and maps points between its 3-D space and
// normalised image positions (0 to 1 across and upwards). Rotations are in radians.
class i3DEffect : public iObject
{
public:
   ~i3DEffect() override = default;

   virtual void render(Zb::Ptr<iGPUImage> target, const std::vector<Polygon3D>& polygons, const XYZ<float>& translation,
                       const XYZ<float>& rotation, float aspect) const = 0;
   virtual XY<float> projectPoint(const XYZ<float>& point, const XYZ<float>& translation, const XYZ<float>& rotation,
                                  float aspect) const = 0;
   virtual XYZ<float> unProjectPoint(const XYZ<float>& point, const XYZ<float>& translation,
                                     const XYZ<float>& rotation, float aspect) const = 0;
};
