#pragma once

#include "OS/i3DEffect.h"

// The 3-D effect over OpenGL's fixed-function pipeline with a fixed camera: a 45-degree
// vertical field of view, the eye on the negative z axis at the distance where the plane
// z = 0 shows y from -1 to 1. Holds nothing; every call sets up and restores its own state.
class OpenGL3DEffect : public i3DEffect
{
public:
   void render(Zb::Ptr<iGPUImage> target, const std::vector<Polygon3D>& polygons, const XYZ<float>& translation,
               const XYZ<float>& rotation, float aspect) const override;
   XY<float> projectPoint(const XYZ<float>& point, const XYZ<float>& translation, const XYZ<float>& rotation,
                          float aspect) const override;
   XYZ<float> unProjectPoint(const XYZ<float>& point, const XYZ<float>& translation, const XYZ<float>& rotation,
                             float aspect) const override;
};
