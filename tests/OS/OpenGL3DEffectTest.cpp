// The 3-D effect's camera (projection of points both ways) and drawing into GPU images.

#include "OS/Mac/GLContext.h"
#include "OS/Mac/GPUImage.h"
#include "OS/Mac/OpenGL3DEffect.h"
#include "OS/Mac/OpenGLContextProtector.h"
#include "OS/Mac/OpenGLUtils.h"
#include "OS/iHostImage.h"

#include "OpenGLTestHelpers.h"

#include <gtest/gtest.h>

namespace {

using ZbGLTest::paint;
using ZbGLTest::pixelAt;

class OpenGL3DEffectTest : public testing::Test
{
protected:
   void SetUp() override { OpenGLUtils::instance(); }

   static Polygon3D square(float half, const NormalisedRGB& colour, const Zb::Ptr<iGPUImage>& image = {})
   {
      Polygon3D p;
      p.image = image;
      const float corners[4][2] = {{-half, -half}, {half, -half}, {-half, half}, {half, half}};
      for (const auto& c : corners)
         p.vertices.push_back({colour, XYZ<float>(c[0], c[1], 0), XY<float>(c[0] > 0 ? 1.0f : 0.0f, c[1] > 0 ? 1.0f : 0.0f)});
      return p;
   }

   static uint32_t pixel(const Zb::Ptr<GPUImage>& image, int x, int y)
   {
      return pixelAt(OpenGLUtils::copyToHost(image)->lock(), x, y);
   }

   OpenGL3DEffect effect_;
   const XYZ<float> none_;
};

TEST_F(OpenGL3DEffectTest, ProjectsPointsOntoTheImage)
{
   const struct
   {
      XYZ<float> point;
      XYZ<float> translation;
      float aspect;
      XY<float> expected;
   } cases[] = {
      {XYZ<float>(0, 0, 0), XYZ<float>(), 1.0f, XY<float>(0.5f, 0.5f)},
      {XYZ<float>(1, 1, 0), XYZ<float>(), 1.0f, XY<float>(0.0f, 1.0f)},
      {XYZ<float>(0, -1, 0), XYZ<float>(), 1.0f, XY<float>(0.5f, 0.0f)},
      {XYZ<float>(16.0f / 9, 0, 0), XYZ<float>(), 16.0f / 9, XY<float>(0.0f, 0.5f)},
      // The translation moves the camera's subject: x and y the other way, z as given.
      {XYZ<float>(0, 0, 0), XYZ<float>(1, 0, 0), 1.0f, XY<float>(1.0f, 0.5f)},
   };
   for (const auto& c : cases) {
      const XY<float> p = effect_.projectPoint(c.point, c.translation, none_, c.aspect);
      EXPECT_NEAR(p.x, c.expected.x, 1e-4) << c.point.x << "," << c.point.y;
      EXPECT_NEAR(p.y, c.expected.y, 1e-4) << c.point.x << "," << c.point.y;
   }
}

TEST_F(OpenGL3DEffectTest, RotationsTurnThePointAboutZThenYThenX)
{
   const float quarter = 1.5707964f, half = 3.1415927f;
   const struct
   {
      const char* what;
      XYZ<float> point;
      XYZ<float> rotation;
      XY<float> expected;
   } cases[] = {
      {"z: x becomes y", XYZ<float>(1, 0, 0), XYZ<float>(0, 0, quarter), XY<float>(0.5f, 1.0f)},
      {"y: x turns to -x", XYZ<float>(1, 0, 0), XYZ<float>(0, half, 0), XY<float>(1.0f, 0.5f)},
      {"x: y turns away from the eye", XYZ<float>(0, 1, 0), XYZ<float>(quarter, 0, 0), XY<float>(0.5f, 0.5f)},
      // About z first (x becomes y), then about x (y turns away): on the axis. The other
      // order would leave x alone and then turn it into y.
      {"z then x", XYZ<float>(1, 0, 0), XYZ<float>(quarter, 0, quarter), XY<float>(0.5f, 0.5f)},
   };
   for (const auto& c : cases) {
      const XY<float> p = effect_.projectPoint(c.point, none_, c.rotation, 1.0f);
      EXPECT_NEAR(p.x, c.expected.x, 1e-4) << c.what;
      EXPECT_NEAR(p.y, c.expected.y, 1e-4) << c.what;
   }
}

TEST_F(OpenGL3DEffectTest, PolygonsAreDrawnMirroredWhereTheCameraProjectsThem)
{
   // A small square around a point, drawn with each camera: its pixels lie where
   // projectPoint puts the point mirrored through the centre, as a vertex (x, y, z) is drawn at
   // (-x, -y, z). Host copies of GPU images hold the bottom row first, and projections run
   // upwards, so both count rows from the bottom.
   const int size = 64;
   const XYZ<float> point(0.5f, 0.25f, 0);
   const struct
   {
      const char* what;
      XYZ<float> translation;
      XYZ<float> rotation;
   } cameras[] = {
      {"still", XYZ<float>(), XYZ<float>()},
      {"turned about z", XYZ<float>(), XYZ<float>(0, 0, 1.5707964f)},
      {"turned about y and moved", XYZ<float>(0.2f, 0, 0), XYZ<float>(0, 0.5f, 0)},
   };
   for (const auto& c : cameras) {
      const Zb::Ptr<GPUImage> target(new GPUImage(XY<int>(size, size), iGPUImage::eRGBA8));
      paint(target, 0, 0, 0);
      Polygon3D dot = square(0.06f, NormalisedRGB(1, 0, 0, 1));
      for (Polygon3D::Vertex& v : dot.vertices)
         v.position = XYZ<float>(v.position.x + point.x, v.position.y + point.y, point.z);
      effect_.render(Zb::Ptr<iGPUImage>(target), {dot}, c.translation, c.rotation, 1.0f);

      const XY<float> at = effect_.projectPoint(XYZ<float>(-point.x, -point.y, point.z), c.translation, c.rotation, 1.0f);
      const int x = int(at.x * size), y = int(at.y * size);
      ASSERT_TRUE(x > 0 && x < size && y > 0 && y < size) << c.what;
      EXPECT_EQ(pixel(target, x, y), 0xFFFF0000u) << c.what << ": where the mirrored point projects";
      EXPECT_EQ(pixel(target, size - 1 - x, size - 1 - y), 0xFF000000u) << c.what << ": not unmirrored";
   }
}

TEST_F(OpenGL3DEffectTest, UnprojectionKeepsDepthAndMapsTheCentreToTheAxis)
{
   const XYZ<float> centre = effect_.unProjectPoint(XYZ<float>(0.5f, 0.5f, 0.75f), none_, none_, 1.0f);
   EXPECT_NEAR(centre.x, 0.0f, 1e-5);
   EXPECT_NEAR(centre.y, 0.0f, 1e-5);
   EXPECT_EQ(centre.z, 0.75f);
   const XYZ<float> corner = effect_.unProjectPoint(XYZ<float>(0.0f, 1.0f, -0.5f), none_, none_, 1.0f);
   EXPECT_EQ(corner.z, -0.5f);
   // The answer is where a vertex appears once drawn, which mirrors x and y: the top left
   // corner is at negative x and y, nearer the axis the nearer the eye.
   EXPECT_LT(corner.x, 0.0f);
   EXPECT_GT(corner.x, -1.0f);
   EXPECT_FLOAT_EQ(corner.x, corner.y) << "aspect 1";
}

TEST_F(OpenGL3DEffectTest, DrawsColouredPolygonsOverTheWholeTarget)
{
   const Zb::Ptr<GPUImage> target(new GPUImage(XY<int>(1920, 1080), iGPUImage::eRGBA8));
   paint(target, 0, 0, 0);
   effect_.render(Zb::Ptr<iGPUImage>(target), {square(4.0f, NormalisedRGB(0, 0, 1, 1))}, none_, none_, 16.0f / 9);
   EXPECT_EQ(pixel(target, 0, 0), 0xFF0000FFu) << "the viewport is the whole target";
   EXPECT_EQ(pixel(target, 1919, 1079), 0xFF0000FFu);
}

TEST_F(OpenGL3DEffectTest, TexturesModulateAndPolygonsBlend)
{
   const Zb::Ptr<GPUImage> texture(new GPUImage(XY<int>(8, 8), iGPUImage::eRGBA8));
   paint(texture, 1, 1, 0);
   const Zb::Ptr<GPUImage> target(new GPUImage(XY<int>(64, 64), iGPUImage::eRGBA8));
   paint(target, 0, 0, 0);
   // A yellow texture times a red-and-blue vertex colour is red; the half-transparent green
   // square over it blends.
   effect_.render(Zb::Ptr<iGPUImage>(target),
                  {square(0.5f, NormalisedRGB(1, 1, 1, 1), Zb::Ptr<iGPUImage>(texture)),
                   square(0.25f, NormalisedRGB(1, 0, 1, 1), Zb::Ptr<iGPUImage>(texture)),
                   square(0.1f, NormalisedRGB(0, 1, 0, 0.5f))},
                  none_, none_, 1.0f);
   EXPECT_EQ(pixel(target, 2, 2), 0xFF000000u) << "outside every polygon";
   EXPECT_EQ(pixel(target, 20, 20), 0xFFFFFF00u) << "the textured square";
   EXPECT_EQ(pixel(target, 27, 27), 0xFFFF0000u) << "texture modulated by the vertex colour";
   const uint32_t middle = pixel(target, 32, 32);
   EXPECT_NEAR(int(middle >> 16 & 0xFF), 128, 2);
   EXPECT_NEAR(int(middle >> 8 & 0xFF), 128, 2);
}

TEST_F(OpenGL3DEffectTest, RenderRestoresTheProjection)
{
   const Zb::Ptr<GPUImage> target(new GPUImage(XY<int>(16, 16), iGPUImage::eRGBA8));
   OpenGLContextProtector protector(*OpenGLUtils::getRenderContext());
   OpenGLUtils::instance()->pushRenderTarget(target);
   GLdouble before[16], after[16];
   glGetDoublev(GL_PROJECTION_MATRIX, before);
   effect_.render(Zb::Ptr<iGPUImage>(target), {square(1, NormalisedRGB(1, 1, 1, 1))}, none_, none_, 1.0f);
   glGetDoublev(GL_PROJECTION_MATRIX, after);
   OpenGLUtils::instance()->popRenderTarget();
   for (int i = 0; i < 16; ++i)
      EXPECT_EQ(before[i], after[i]) << i;
}

} // namespace
