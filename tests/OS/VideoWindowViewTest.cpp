// The video windows' OpenGL view and back buffers on Mesa's software renderer: what a back
// buffer draws reaches the view's picture (the simulated screen) when it is released, the
// overlay last; contexts and locks are given back; a back buffer holds off a resize.

#include "OS/Mac/BackBufferGuard.h"
#include "OS/Mac/ChildVideoWindow.h"
#include "OS/Mac/FullscreenVideoWindow.h"
#include "OS/Mac/GLContext.h"
#include "OS/Mac/GPUImage.h"
#include "OS/Mac/OpenGLContextProtector.h"
#include "OS/Mac/OpenGLUtils.h"
#include "OS/Mac/RootWindow.h"
#include "OS/Mac/VideoWindowView.h"
#include "OpenGLTestHelpers.h"
#include "RecordingEventHandler.h"
#include "support/WaitFor.h"
#include "platform/AppKit/NSApplication.h"
#include "platform/AppKit/WindowServer.h"
#include "platform/OpenGL/OpenGL.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Pixels read back from the view compare as alpha, red, green, blue from the highest byte down, so
// opaque red is 0xFFFF0000.
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr uint32_t kBlue = 0xFF0000FFu;

// Draws one solid rectangle as a batch of one record. Bounds are top-down, and nothing appears in
// the view until the back buffer behind the renderer is released.
void fill(const Zb::Ptr<iGraphicPrimitivesRenderer>& renderer, const Zb::Rectangle<int>& bounds,
          const NormalisedRGB& colour)
{
   const RectDescription rect(bounds, colour);
   renderer->renderMulti(&rect, 1);
}

// A root window whose content is 800 x 600 holding one child video window of 64 x 32.
class VideoWindowViewTest : public testing::Test
{
protected:
   void SetUp() override
   {
      WindowServer::reset();
      NSApplication::sharedApplication();
      // Called for its effect alone: the shared object exists before the child's view is made and
      // before a worker thread draws.
      OpenGLUtils::instance();
      iRootWindow::InitArgs args;
      args.size = XY<int>(800, 622);
      args.position = XY<int>(0, 25);
      args.maximised = false;
      args.titleBar = true;
      args.eventHandler = handler_;
      root_ = Zb::Ptr<RootWindow>(new RootWindow());
      ASSERT_TRUE(root_->realize(args));
      child_ = Zb::Ptr<ChildVideoWindow>(new ChildVideoWindow(root_, XY<int>(64, 32), XY<int>(10, 10)));
      view_ = child_->getView();
      ASSERT_NE(view_, nullptr);
      ASSERT_NE(view_->openGLContext(), nullptr);
   }

   // The child has to go first, since its view becomes extinct through that release. In the other
   // order the view would stay in the list after the test.
   void TearDown() override
   {
      child_.reset();
      ChildVideoWindow::removeExtinctViews();
   }

   Zb::Ptr<ZbTest::RecordingEventHandler> handler_{new ZbTest::RecordingEventHandler};
   Zb::Ptr<RootWindow> root_;
   Zb::Ptr<ChildVideoWindow> child_;
   // Borrowed from child_ and not to be used once TearDown has removed the view.
   VideoWindowView* view_ = nullptr;
};

TEST_F(VideoWindowViewTest, TheViewIsPreparedWhenItEntersItsWindow)
{
   // Starts at 0 so that the expected 1 has to come from the context.
   GLint swapInterval = 0;
   view_->openGLContext()->getValues(&swapInterval, NSOpenGLCPSwapInterval);
   EXPECT_EQ(swapInterval, 1) << "frames are paced to the display";
   EXPECT_EQ(view_->pictureWidth(), 64);
   EXPECT_EQ(view_->pictureHeight(), 32);
   EXPECT_FALSE(view_->wantsBestResolutionOpenGLSurface()) << "one backing pixel per point";
   EXPECT_EQ(CGLGetCurrentContext(), nullptr) << "preparing leaves the main thread's context as it was";
}

TEST_F(VideoWindowViewTest, ABackBufferIsAGPUImageWithOneRenderer)
{
   Zb::Ptr<iVideoWindowBackBuffer> buffer = child_->lock(false);
   ASSERT_TRUE(buffer);
   EXPECT_EQ(buffer->getLocation(), iImageBase::eGPU);
   EXPECT_EQ(buffer->getSize(), XY<int>(64, 32));
   EXPECT_EQ(buffer->getBitsPerPixel(), 32);
   EXPECT_EQ(buffer->getFormat(), iGPUImage::eRGBA8);
   // A back buffer offers neither compatible images nor locked pixel access; both calls return
   // null, so callers must check.
   EXPECT_FALSE(buffer->createCompatibleImage(XY<int>(8, 8)));
   EXPECT_FALSE(buffer->lock());
   Zb::Ptr<iGraphicPrimitivesRenderer> first = buffer->getPrimitivesRenderer(true);
   // The differing argument makes no difference to which renderer is returned.
   Zb::Ptr<iGraphicPrimitivesRenderer> second = buffer->getPrimitivesRenderer(false);
   ASSERT_TRUE(first);
   EXPECT_EQ(first.get(), second.get()) << "made once per buffer";
}

TEST_F(VideoWindowViewTest, DrawingShowsOnlyWhenTheBufferIsReleasedTopDownWithTheOverlayLast)
{
   const Zb::Ptr<GPUImage> blue(new GPUImage(XY<int>(8, 8), iGPUImage::eRGBA8));
   ZbGLTest::paint(blue, 0, 0, 1);
   struct Case
   {
      const char* name;
      bool overlay;
      // The overlay covers x 0 to 32, so x = 5 lies under it and x = 40 beside it.
      uint32_t left; // at (5, 20): under the overlay when there is one
   };
   const Case cases[] = {{"without overlay image", false, kRed}, {"with overlay", true, kBlue}};
   for (const Case& c : cases) {
      ImageDescriptionEx overlay;
      if (c.overlay) {
         overlay.image = blue;
         // The whole 8 x 8 image is stretched over the left half of the 64 x 32 view.
         overlay.source = FloatRect{0, 0, 8, 8};
         overlay.destination = FloatRect{0, 0, 32, 32};
         overlay.useAlpha = false;
      }
      // Each pass first shows a black frame without an overlay. Otherwise the second pass would
      // start from the red of the first, and the check before the release could not tell old from
      // new.
      child_->setOverlay(ImageDescriptionEx());
      {
         Zb::Ptr<iVideoWindowBackBuffer> buffer = child_->lock(false);
         fill(buffer->getPrimitivesRenderer(true), Zb::Rectangle<int>(0, 0, 64, 32), NormalisedRGB(0, 0, 0, 1));
      }
      // Set before the lock and while no buffer is held, so the coming frame is the first to show
      // it.
      child_->setOverlay(overlay);
      {
         Zb::Ptr<iVideoWindowBackBuffer> buffer = child_->lock(false);
         ASSERT_TRUE(buffer);
         // Declared after the buffer and therefore released before it. The frame appears when the
         // closing brace lets go of both.
         Zb::Ptr<iGraphicPrimitivesRenderer> renderer = buffer->getPrimitivesRenderer(true);
         fill(renderer, Zb::Rectangle<int>(0, 0, 64, 32), NormalisedRGB(1, 0, 0, 1));
         // Over the overlay's area too: the overlay must still cover it.
         fill(renderer, Zb::Rectangle<int>(0, 0, 64, 8), NormalisedRGB(0, 1, 0, 1));
         EXPECT_EQ(view_->pixel(40, 20), kBlack) << c.name << ": nothing shows before the release";
      }
      EXPECT_EQ(view_->pixel(40, 20), kRed) << c.name;
      // The green strip covers rows 0 to 7. Were y flipped it would land in rows 24 to 31, and row
      // 2 would be red.
      EXPECT_EQ(view_->pixel(40, 2), kGreen) << c.name << ": records are top-down";
      // Row 20 is below the strip, so without an overlay the red fill shows here.
      EXPECT_EQ(view_->pixel(5, 20), c.left) << c.name;
      EXPECT_EQ(view_->pixel(5, 2), c.overlay ? kBlue : kGreen) << c.name << ": the overlay is drawn last";
   }
}

TEST_F(VideoWindowViewTest, ReleasingGivesBackTheThreadsEarlierContext)
{
   EXPECT_EQ(CGLGetCurrentContext(), nullptr);
   {
      Zb::Ptr<iVideoWindowBackBuffer> buffer = child_->lock(false);
      // Locking makes the view's context current on the calling thread, which is why the release
      // has to put the earlier one back.
      EXPECT_EQ(CGLGetCurrentContext(), view_->openGLContext()->CGLContextObj());
   }
   EXPECT_EQ(CGLGetCurrentContext(), nullptr) << "no context was current before";

   {
      // Puts a different context in place first, so that giving back the earlier context is
      // distinguished from simply clearing the current one.
      OpenGLContextProtector protector;
      const CGLContextObj renderContext = CGLGetCurrentContext();
      ASSERT_NE(renderContext, nullptr);
      {
         Zb::Ptr<iVideoWindowBackBuffer> buffer = child_->lock(false);
         buffer->getPrimitivesRenderer(true);
      }
      EXPECT_EQ(CGLGetCurrentContext(), renderContext) << "the protector's context is current again";
   }

   // The GL lock went with the buffer: another thread can draw now.
   std::thread other([&] {
      Zb::Ptr<iVideoWindowBackBuffer> buffer = child_->lock(false);
      fill(buffer->getPrimitivesRenderer(true), Zb::Rectangle<int>(0, 0, 64, 32), NormalisedRGB(0, 1, 0, 1));
   });
   // If this thread still held the GL lock, the other would wait in lock() and the join would
   // never return.
   other.join();
   EXPECT_EQ(view_->pixel(30, 16), kGreen);
}

TEST_F(VideoWindowViewTest, ABackBufferOnAWorkerHoldsOffTheResizeUntilReleased)
{
   std::atomic<bool> locked{false}, resized{false}, released{false}, resizedWhileHeld{false};
   std::thread worker([&] {
      Zb::Ptr<iVideoWindowBackBuffer> buffer = child_->lock(false);
      // Set after the lock is held. The main thread waits for it, so the resize cannot win the
      // race for the view.
      locked = true;
      // A resize that did not wait would finish here.
      resizedWhileHeld = ZbTest::waitFor([&] { return resized.load(); }, std::chrono::milliseconds(300));
      // Still drawn at the old 64 x 32, since the size must not change under a held buffer.
      fill(buffer->getPrimitivesRenderer(true), Zb::Rectangle<int>(0, 0, 64, 32), NormalisedRGB(1, 0, 0, 1));
      buffer.reset();
      released = true;
   });
   // Without this wait the resize might run before the worker has its buffer, and the test would
   // prove nothing.
   ASSERT_TRUE(ZbTest::waitFor([&] { return locked.load(); }));
   // setSize and setPosition together bring the view to its new size. They must not both return
   // before the worker releases its buffer, and resized is set after the pair, so the worker's 300
   // ms wait is expected to run out.
   child_->setSize(XY<int>(96, 48));
   child_->setPosition(XY<int>(10, 10));
   resized = true;
   worker.join();
   EXPECT_FALSE(resizedWhileHeld) << "the resize waited for the back buffer";
   EXPECT_TRUE(released);

   // The view took the new size: a frame now covers all of it.
   EXPECT_EQ(view_->pictureWidth(), 96);
   EXPECT_EQ(view_->pictureHeight(), 48);
   {
      Zb::Ptr<iVideoWindowBackBuffer> buffer = child_->lock(false);
      fill(buffer->getPrimitivesRenderer(true), Zb::Rectangle<int>(0, 0, 96, 48), NormalisedRGB(0, 0, 1, 1));
   }
   EXPECT_EQ(view_->pixel(0, 0), kBlue);
   // The far corner lies outside the old 64 x 32, so a viewport left at the old size would not
   // turn it blue.
   EXPECT_EQ(view_->pixel(95, 47), kBlue) << "viewport and projection follow the new size";
}

TEST(ChildVideoWindowWithoutRootLock, GivesNoBackBuffer)
{
   // Without a root there is no view to draw into, so lock() returns null and the caller has to
   // test the result.
   Zb::Ptr<ChildVideoWindow> child(new ChildVideoWindow(Zb::Ptr<iRootWindow>(), XY<int>(64, 32), XY<int>(0, 0)));
   EXPECT_FALSE(child->lock(false));
}

class FullscreenVideoWindowDrawingTest : public testing::Test
{
protected:
   void SetUp() override
   {
      WindowServer::reset();
      WindowServer::setScreens({WindowServer::screenWithFrame(NSMakeRect(0, 0, 1920, 1080))});
      NSApplication::sharedApplication();
      OpenGLUtils::instance();
   }

   Zb::Ptr<ZbTest::RecordingEventHandler> handler_{new ZbTest::RecordingEventHandler};
};

TEST_F(FullscreenVideoWindowDrawingTest, ItsRendererShowsTheFrameWhenReleased)
{
   Zb::Ptr<FullscreenVideoWindow> window(new FullscreenVideoWindow());
   EXPECT_FALSE(window->lock(true)) << "nothing to draw into before realize";
   iRootWindow::InitArgs args;
   args.position = XY<int>(0, 0);
   args.size = XY<int>(64, 48);
   args.eventHandler = handler_;
   ASSERT_TRUE(window->realize(args));
   FullscreenVideoWindowView* view = window->getView();
   ASSERT_NE(view, nullptr);
   // Taken from the view, so that the fill and the probed centre follow the real picture: (32, 24)
   // for 64 x 48.
   const int width = view->pictureWidth(), height = view->pictureHeight();
   ASSERT_EQ(XY<int>(width, height), window->getSize()) << "the picture is the window's";

   {
      // Here the renderer comes from the window without an explicit lock(). The renderer alone
      // keeps the frame open, and the frame is shown when it goes out of scope.
      Zb::Ptr<iGraphicPrimitivesRenderer> renderer = window->getPrimitivesRenderer(true);
      ASSERT_TRUE(renderer);
      EXPECT_EQ(renderer->getCaps(), 0u) << "not passed on";
      fill(renderer, Zb::Rectangle<int>(0, 0, width, height), NormalisedRGB(0, 1, 0, 1));
      // Probed while the renderer is held: the green must not be visible yet.
      EXPECT_NE(view->pixel(width / 2, height / 2), kGreen);
   }
   EXPECT_EQ(view->pixel(width / 2, height / 2), kGreen);
   // No context was current at the start, so none may remain after the renderer is gone.
   EXPECT_EQ(CGLGetCurrentContext(), nullptr);

   // Unlike a back buffer, the window does make compatible images, in the requested size and not
   // its own.
   Zb::Ptr<iImageBase> compatible = window->createCompatibleImage(XY<int>(16, 8));
   ASSERT_TRUE(compatible);
   EXPECT_EQ(compatible->getLocation(), iImageBase::eGPU);
   EXPECT_EQ(compatible->getSize(), XY<int>(16, 8));
}

} // namespace
