// One frame of a video window: a back buffer drawing 1,000 rectangles and showing the frame,
// against the same frame drawn with plain OpenGL calls into the view's context and flushed.
#include "OS/Mac/BackBufferGuard.h"
#include "OS/Mac/GLContext.h"
#include "OS/Mac/OpenGLUtils.h"
#include "OS/Mac/VideoWindowView.h"
#include "OS/iCriticalSection.h"
#include "platform/OpenGL/gl.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kCount = 1000;
const XY<int> kSize(640, 360);

// Built once and shared, so both benchmarks draw identical records and building them is not timed.
const std::vector<RectDescription>& rectangles()
{
   static const std::vector<RectDescription> records = [] {
      std::vector<RectDescription> made;
      made.reserve(kCount);
      for (int i = 0; i < kCount; ++i) {
         // The margin of 20 keeps the 16 by 12 rectangles inside the view: x is at most 619 and y
         // at most 339. For i = 20 they are 740 % 620 = 120 and 1060 % 340 = 40.
         const int x = (i * 37) % (kSize.x - 20), y = (i * 53) % (kSize.y - 20);
         made.emplace_back(Zb::Rectangle<int>(x, y, x + 16, y + 12),
                           NormalisedRGB(float(i % 7) / 7.0f, float(i % 11) / 11.0f, float(i % 13) / 13.0f, 1.0f));
      }
      return made;
   }();
   return records;
}

// The caller owns the view and has to call release on it.
VideoWindowView* makeView()
{
   OpenGLUtils::instance();
   return new VideoWindowView(NSMakeRect(0, 0, kSize.x, kSize.y));
}

void BM_BackBufferFrame(benchmark::State& state)
{
   VideoWindowView* view = makeView();
   const Zb::Ptr<iOpenGLContext> context(new GLContext(view->openGLContext()));
   const std::vector<RectDescription>& records = rectangles();
   for (auto _ : state) {
      // The guard lives for one iteration. Nothing else here shows the frame, so that work falls
      // within the guard's lifetime.
      Zb::Ptr<BackBufferGuard> buffer(new BackBufferGuard(context, kSize));
      buffer->getPrimitivesRenderer(true)->renderMulti(records.data(), unsigned(records.size()));
   }
   // An item is a whole frame, not a rectangle, so the rate reads as frames per second.
   state.SetItemsProcessed(int64_t(state.iterations()));
   view->release();
}
BENCHMARK(BM_BackBufferFrame)->Unit(benchmark::kMicrosecond);

void BM_PlainGLFrame(benchmark::State& state)
{
   VideoWindowView* view = makeView();
   NSOpenGLContext* context = view->openGLContext();
   const std::vector<RectDescription>& records = rectangles();
   for (auto _ : state) {
      // The program's OpenGL lock is taken first and held until the iteration ends, after the
      // context has been unlocked and cleared.
      CriticalSectionLock lock(OpenGLUtils::instance()->getLock());
      context->makeCurrentContext();
      CGLLockContext(context->CGLContextObj());
      glViewport(0, 0, kSize.x, kSize.y);
      glMatrixMode(GL_PROJECTION);
      glLoadIdentity();
      glOrtho(0, kSize.x, 0, kSize.y, -1, 1);
      glDisable(GL_TEXTURE_2D);
      glBegin(GL_QUADS);
      for (const RectDescription& r : records) {
         const Zb::Rectangle<int>& b = r.bounds;
         glColor4f(r.colour.r, r.colour.g, r.colour.b, r.colour.a);
         // The projection has y pointing up while the records count from the top, so y is flipped:
         // 40 becomes 360 - 40 = 320.
         glVertex2i(b.x0, kSize.y - b.y0);
         glVertex2i(b.x0, kSize.y - b.y1);
         glVertex2i(b.x1, kSize.y - b.y1);
         glVertex2i(b.x1, kSize.y - b.y0);
      }
      glEnd();
      glEnable(GL_TEXTURE_2D);
      context->flushBuffer();
      CGLUnlockContext(context->CGLContextObj());
      NSOpenGLContext::clearCurrentContext();
   }
   state.SetItemsProcessed(int64_t(state.iterations()));
   view->release();
}
BENCHMARK(BM_PlainGLFrame)->Unit(benchmark::kMicrosecond);

} // namespace
