// Drawing 10,000 rectangles into a GPU image with the OpenGL renderer, against the same quads
// drawn with plain OpenGL calls into the same render target.
#include "OS/Mac/GLContext.h"
#include "OS/Mac/GPUImage.h"
#include "OS/Mac/GPURenderer.h"
#include "OS/Mac/OpenGLContextProtector.h"
#include "OS/Mac/OpenGLUtils.h"
#include "platform/OpenGL/gl.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Times filling one 1024 x 768 GPU image with 10,000 small rectangles, through
// GPURenderer::renderMulti and through immediate-mode quads. Both benchmarks draw the same records
// from rectangles() and create their image before timing starts. Each iteration ends its drawing
// with glFinish, so the time covers the finished work and not just the queuing of commands.
constexpr int kCount = 10000;
const XY<int> kSize(1024, 768);

const std::vector<RectDescription>& rectangles()
{
   static const std::vector<RectDescription> records = [] {
      std::vector<RectDescription> made;
      made.reserve(kCount);
      for (int i = 0; i < kCount; ++i) {
         // The modulus keeps each 16 x 12 rectangle inside the image: x is at most 1003, so its
         // right edge is at most 1019. For i = 28, x is 1036 % 1004 = 32.
         const int x = (i * 37) % (kSize.x - 20), y = (i * 53) % (kSize.y - 20);
         made.emplace_back(Zb::Rectangle<int>(x, y, x + 16, y + 12),
                           NormalisedRGB(float(i % 7) / 7.0f, float(i % 11) / 11.0f, float(i % 13) / 13.0f, 1.0f));
      }
      return made;
   }();
   return records;
}

void BM_GPURendererRects(benchmark::State& state)
{
   OpenGLUtils::instance();
   const std::vector<RectDescription>& records = rectangles();
   Zb::Ptr<GPUImage> image(new GPUImage(kSize, iGPUImage::eRGBA8));
   for (auto _ : state) {
      // Built anew in each iteration, so its setup and teardown are timed, as the protector and
      // render target push are below.
      GPURenderer renderer(image.get(), OpenGLGraphicPrimitivesRendererBase::eTopDown);
      renderer.renderMulti(records.data(), unsigned(records.size()));
      glFinish();
   }
   state.SetItemsProcessed(int64_t(state.iterations()) * kCount);
}
BENCHMARK(BM_GPURendererRects)->Unit(benchmark::kMicrosecond);

void BM_PlainGLRects(benchmark::State& state)
{
   OpenGLUtils::instance();
   const std::vector<RectDescription>& records = rectangles();
   Zb::Ptr<GPUImage> image(new GPUImage(kSize, iGPUImage::eRGBA8));
   for (auto _ : state) {
      OpenGLContextProtector protector(*OpenGLUtils::getRenderContext());
      OpenGLUtils::instance()->pushRenderTarget(image);
      glDisable(GL_TEXTURE_2D);
      glBegin(GL_QUADS);
      for (const RectDescription& r : records) {
         const Zb::Rectangle<int>& b = r.bounds;
         glColor4f(r.colour.r, r.colour.g, r.colour.b, r.colour.a);
         // The records count y from the top, so it is subtracted from the height: y0 = 0 and y1 =
         // 12 become 768 and 756.
         glVertex2i(b.x0, kSize.y - b.y0);
         glVertex2i(b.x0, kSize.y - b.y1);
         glVertex2i(b.x1, kSize.y - b.y1);
         glVertex2i(b.x1, kSize.y - b.y0);
      }
      glEnd();
      glEnable(GL_TEXTURE_2D);
      glFinish();
      OpenGLUtils::instance()->popRenderTarget();
   }
   state.SetItemsProcessed(int64_t(state.iterations()) * kCount);
}
BENCHMARK(BM_PlainGLRects)->Unit(benchmark::kMicrosecond);

} // namespace
