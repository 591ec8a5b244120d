/*
 * Draws textured, coloured polygons into a GPU image through a 45-degree perspective camera, and
 * converts points between the scene and the view. The drawing and both conversions go through
 * applyProjection and applyModelView, so a change to either helper affects the picture and the
 * converted points together. The matrices are built on OpenGL's own stacks, which are pushed
 * before and popped after.
 */
#include "OS/Mac/OpenGL3DEffect.h"

#include "OS/Mac/GPUImage.h"
#include "OS/Mac/GPURenderer.h"
#include "OS/Mac/OpenGLContextProtector.h"
#include "platform/OpenGL/glu.h"

namespace {

// 1 + sqrt(2) as a float: where the plane z = 0 fills a 45-degree view from -1 to 1.
constexpr float eyeDistance = 2.4142134f;
constexpr float degreesPerRadian = 57.29578f;

void applyProjection(float aspect)
{
   gluPerspective(45.0, aspect, double(0.1f), 100.0);
}

void applyModelView(const XYZ<float>& translation, const XYZ<float>& rotation)
{
   // The eye sits on the negative z axis looking towards positive z, which puts positive x on its
   // left. OpenGL applies the last call first: a point is turned about z, then y, then x, and only
   // then translated. All of it multiplies the current matrix.
   gluLookAt(0.0, 0.0, -double(eyeDistance), 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
   glTranslatef(-translation.x, -translation.y, translation.z);
   glRotatef(rotation.x * degreesPerRadian, 1.0f, 0.0f, 0.0f);
   glRotatef(rotation.y * degreesPerRadian, 0.0f, 1.0f, 0.0f);
   glRotatef(rotation.z * degreesPerRadian, 0.0f, 0.0f, 1.0f);
}

// The camera's matrices, read back under the caller's protector.
void cameraMatrices(const XYZ<float>& translation, const XYZ<float>& rotation, float aspect, GLdouble modelView[16],
                    GLdouble projection[16])
{
   glMatrixMode(GL_PROJECTION);
   glPushMatrix();
   glLoadIdentity();
   applyProjection(aspect);
   glGetDoublev(GL_PROJECTION_MATRIX, projection);
   glPopMatrix();
   glMatrixMode(GL_MODELVIEW);
   glPushMatrix();
   applyModelView(translation, rotation);
   glGetDoublev(GL_MODELVIEW_MATRIX, modelView);
   glPopMatrix();
}

} // namespace

void OpenGL3DEffect::render(Zb::Ptr<iGPUImage> target, const std::vector<Polygon3D>& polygons,
                            const XYZ<float>& translation, const XYZ<float>& rotation, float aspect) const
{
   const Zb::Ptr<GPUImage> image = Zb::dynamicCast<GPUImage>(target);
   if (!image)
      return;
   // Not called again, but its lifetime spans the drawing below; being declared after image, it is
   // destroyed while image still holds the target.
   const Zb::Ptr<GPURenderer> renderer(new GPURenderer(image.get(), GPURenderer::eBottomUp));
   glEnable(GL_BLEND);
   glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

   glMatrixMode(GL_PROJECTION);
   glPushMatrix();
   glLoadIdentity();
   applyProjection(aspect);
   glMatrixMode(GL_MODELVIEW);
   glPushMatrix();
   applyModelView(translation, rotation);

   const XY<int> size = image->getSize();
   glViewport(0, 0, size.x, size.y);

   glActiveTexture(GL_TEXTURE0);
   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
   glEnable(GL_TEXTURE_2D);

   for (const Polygon3D& polygon : polygons) {
      const auto* texture = dynamic_cast<const GPUImage*>(polygon.image.get());
      if (texture)
         glBindTexture(GL_TEXTURE_2D, texture->getTextureID());
      glBegin(GL_TRIANGLE_STRIP);
      for (const Polygon3D::Vertex& v : polygon.vertices) {
         glColor4f(v.colour.r, v.colour.g, v.colour.b, v.colour.a);
         if (texture)
            glTexCoord2f(v.texCoord.x, v.texCoord.y);
         // With no rotation, negating x and y makes positive x point right and positive y point
         // down in OpenGL's view, matching the signs glTranslatef gets in applyModelView.
         glVertex3f(-v.position.x, -v.position.y, v.position.z);
      }
      glEnd();
   }

   glBindTexture(GL_TEXTURE_2D, 0);
   glPopMatrix();
   glMatrixMode(GL_PROJECTION);
   glPopMatrix();
   glDisable(GL_BLEND);
}

XY<float> OpenGL3DEffect::projectPoint(const XYZ<float>& point, const XYZ<float>& translation,
                                       const XYZ<float>& rotation, float aspect) const
{
   OpenGLContextProtector protector;
   GLdouble modelView[16], projection[16];
   cameraMatrices(translation, rotation, aspect, modelView, projection);
   // A one-by-one viewport makes the results fractions of the view, with the centre at 0.5, 0.5
   // and y growing upwards.
   const GLint viewport[4] = {0, 0, 1, 1};
   GLdouble x = 0, y = 0, z = 0;
   gluProject(point.x, point.y, point.z, modelView, projection, viewport, &x, &y, &z);
   return XY<float>(float(x), float(y));
}

XYZ<float> OpenGL3DEffect::unProjectPoint(const XYZ<float>& point, const XYZ<float>& translation,
                                          const XYZ<float>& rotation, float aspect) const
{
   OpenGLContextProtector protector;
   GLdouble modelView[16], projection[16];
   cameraMatrices(translation, rotation, aspect, modelView, projection);
   const GLint viewport[4] = {0, 0, 1, 1};
   GLdouble nearX = 0, nearY = 0, nearZ = 0, farX = 0, farY = 0, farZ = 0;
   // Window depths 0 and 1 give the points where the line of sight crosses the near and far
   // planes.
   gluUnProject(point.x, point.y, 0.0, modelView, projection, viewport, &nearX, &nearY, &nearZ);
   gluUnProject(point.x, point.y, 1.0, modelView, projection, viewport, &farX, &farY, &farZ);
   // Relates the wanted depth to the far point's depth, both measured from the eye's plane. With
   // no translation or rotation farZ lies 100 from the eye, so z = 0 gives about 0.024.
   const float f = float((double(point.z) + double(eyeDistance)) / (farZ + double(eyeDistance)));
   return XYZ<float>(-float((farX - nearX) * f), -float((farY - nearY) * f), point.z);
}
