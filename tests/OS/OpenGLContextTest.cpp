/*
 * Checks which OpenGL context is current, and whether the GL lock is held, as protectors begin,
 * nest and end, and then what the shared utilities do with textures, render targets and shutdown.
 * The utilities are one instance per process, so cases that need them absent or that destroy them
 * run in a fresh process. The others share the instance and a render context per thread, and so
 * must leave no context current and no changed state behind. The last tests go below the utilities
 * and drive the platform's pixel formats, contexts and context lock directly.
 */
#include "OS/LightweightString.h"
#include "OS/Mac/GLContext.h"
#include "OS/Mac/GPUImage.h"
#include "OS/Mac/OpenGLContextProtector.h"
#include "OS/Mac/OpenGLTextureCache.h"
#include "OS/Mac/OpenGLUtils.h"
#include "OS/iOperatingSystem.h"
#include "OS/iUtils.h"
#include "platform/OpenGL/NSOpenGL.h"
#include "platform/OpenGL/OpenGL.h"

#include "OpenGLTestHelpers.h"
#include "support/FreshProcess.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using ZbGLTest::paint;
using ZbGLTest::pixelAt;

// Passes the calls on to a real context and counts them.
class CountingContext : public iOpenGLContext
{
public:
   explicit CountingContext(iOpenGLContext& inner) : inner_(inner) {}
   bool makeCurrent() override
   {
      // Counted before the call is passed on, so an attempt that fails in the inner context counts
      // too.
      ++makes;
      return inner_.makeCurrent();
   }
   bool unMakeCurrent() override
   {
      ++unmakes;
      return inner_.unMakeCurrent();
   }
   // Not passed on, unlike the other two: a swap through this wrapper never reaches the inner
   // context.
   void swapBuffers() override {}

   int makes = 0;
   int unmakes = 0;

private:
   // Held by reference only, so the inner context must outlive the wrapper and any protector that
   // uses it.
   iOpenGLContext& inner_;
};

// A context such as a video window's: its own platform context sharing the shared objects.
class WindowContext
{
public:
   WindowContext()
   {
      // A zero ends the attribute list; each size attribute is followed by its value.
      const NSOpenGLPixelFormatAttribute attributes[] = {NSOpenGLPFAColorSize, 24, NSOpenGLPFAAlphaSize, 8, 0};
      NSOpenGLPixelFormat* format = NSOpenGLPixelFormat::initWithAttributes(attributes);
      // Sharing with the utilities' shared context needs that context to exist already, so a
      // WindowContext can only be made once OpenGLUtils::instance() has run.
      context_ = NSOpenGLContext::initWithFormat(format, OpenGLUtils::getSharedContext()->getContext());
      format->release();
   }
   ~WindowContext() { context_->release(); }

   NSOpenGLContext* ns() const { return context_; }
   CGLContextObj cgl() const { return context_->CGLContextObj(); }

private:
   NSOpenGLContext* context_ = nullptr;
};

// The answer depends on the calling thread, as each thread has a render context of its own.
// Calling it from a helper thread would give a different context to compare with.
CGLContextObj renderContextOfThisThread()
{
   return OpenGLUtils::getRenderContext()->getContext()->CGLContextObj();
}

// Whether a thread other than the caller can take the GL lock now.
bool otherThreadCanTakeGLLock()
{
   bool taken = false;
   // The attempt has to come from a second thread: the caller may hold the lock itself, and the
   // question is whether it keeps others out. The attempt does not wait, so a held lock gives
   // false and not a deadlock.
   std::thread other([&] {
      taken = OpenGLUtils::instance()->getLock()->lockIfNotLocked();
      // A lock that was taken is given back on the same thread, so asking leaves the lock as it
      // was.
      if (taken)
         OpenGLUtils::instance()->getLock()->unlock();
   });
   // The join also makes the plain bool safe to read afterwards.
   other.join();
   return taken;
}

class OpenGLContext : public testing::Test
{
protected:
   void SetUp() override
   {
      // Builds the utilities if no earlier test did; getSharedContext() on the next line relies on
      // it.
      OpenGLUtils::instance();
      ASSERT_NE(OpenGLUtils::getSharedContext()->getContext(), nullptr) << "Mesa's EGL must make contexts here";
   }
};

TEST_F(OpenGLContext, DefaultProtectorMakesTheRenderContextCurrentUntilItEnds)
{
   // The whole test rests on this start: with some context already current, the default protector
   // would keep that one, as the next test shows.
   ASSERT_EQ(CGLGetCurrentContext(), nullptr);
   {
      OpenGLContextProtector protector;
      EXPECT_EQ(CGLGetCurrentContext(), renderContextOfThisThread());
      EXPECT_NE(glGetString(GL_VERSION), nullptr) << "OpenGL calls work inside the protector";
      EXPECT_FALSE(otherThreadCanTakeGLLock()) << "the protector holds the GL lock";
   }
   EXPECT_EQ(CGLGetCurrentContext(), nullptr) << "the thread ends with no current context";
   EXPECT_TRUE(otherThreadCanTakeGLLock());
}

TEST_F(OpenGLContext, DefaultProtectorKeepsAWindowContextCurrent)
{
   WindowContext window;
   // Made current directly and not through a protector, so the default protector meets a context
   // it did not push.
   window.ns()->makeCurrentContext();
   {
      OpenGLContextProtector protector;
      EXPECT_EQ(CGLGetCurrentContext(), window.cgl());
   }
   EXPECT_EQ(CGLGetCurrentContext(), window.cgl()) << "its end leaves the window context current";
   // Clears by hand what was made current by hand. Other tests expect to start with no current
   // context, and this must come before the window's destructor releases the context.
   NSOpenGLContext::clearCurrentContext();
}

TEST_F(OpenGLContext, RenderContextProtectorInsideAWindowProtectorGivesTheWindowContextBack)
{
   WindowContext window;
   GLContext windowContext(window.ns());
   {
      OpenGLContextProtector outer(windowContext);
      EXPECT_EQ(CGLGetCurrentContext(), window.cgl());
      {
         // Naming a context explicitly switches to it even though another is current, where a
         // default protector would have kept the window's. The end of the inner block must then
         // make the window's context current again.
         OpenGLContextProtector inner(*OpenGLUtils::getRenderContext());
         EXPECT_EQ(CGLGetCurrentContext(), renderContextOfThisThread());
      }
      EXPECT_EQ(CGLGetCurrentContext(), window.cgl());
   }
   EXPECT_EQ(CGLGetCurrentContext(), nullptr);
}

TEST_F(OpenGLContext, NestedProtectorsForOneContextMakeItCurrentOnce)
{
   // Both protectors get the same wrapper object, so its counts show what the pair did: one make
   // at the outer start, nothing for the inner, one unmake at the outer end.
   CountingContext counting(*OpenGLUtils::getRenderContext());
   {
      OpenGLContextProtector outer(counting);
      {
         OpenGLContextProtector inner(counting);
      }
      EXPECT_EQ(counting.unmakes, 0) << "the outer protector still holds the context";
   }
   EXPECT_EQ(counting.makes, 1);
   EXPECT_EQ(counting.unmakes, 1);
   EXPECT_EQ(CGLGetCurrentContext(), nullptr);
}

TEST_F(OpenGLContext, RenderContextsArePerThreadAndShareTextures)
{
   // With GL_BGRA and unsigned bytes on a little-endian machine, each value reads as 0xAARRGGBB,
   // so 0xFF0000FF is opaque blue. Upload and read-back use the same layout, which allows a plain
   // memory comparison.
   const uint32_t pixels[4] = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0x80808080};
   GLuint texture = 0;
   CGLContextObj mainContext;
   {
      OpenGLContextProtector protector;
      mainContext = CGLGetCurrentContext();
      glGenTextures(1, &texture);
      glBindTexture(GL_TEXTURE_2D, texture);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
      glBindTexture(GL_TEXTURE_2D, 0);
      // Waits until the upload is complete before another context uses the texture; commands
      // issued in one context are not otherwise ordered against those in another.
      glFinish();
   }
   uint32_t seen[4] = {};
   CGLContextObj otherContext = nullptr;
   // The second thread's default protector makes that thread's own render context current. It
   // begins after the first block has ended, so the main thread no longer holds the GL lock here.
   std::thread other([&] {
      OpenGLContextProtector protector;
      otherContext = CGLGetCurrentContext();
      glBindTexture(GL_TEXTURE_2D, texture);
      glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_BYTE, seen);
      glBindTexture(GL_TEXTURE_2D, 0);
   });
   other.join();
   EXPECT_NE(otherContext, nullptr);
   EXPECT_NE(otherContext, mainContext) << "each thread renders in its own context";
   EXPECT_EQ(CGLGetShareGroup(otherContext), CGLGetShareGroup(mainContext));
   EXPECT_EQ(std::memcmp(seen, pixels, sizeof pixels), 0) << "a texture made on one thread is seen on another";
   // Deleting needs a current context again, as the earlier protector ended with its block. The
   // main thread's context will do even though another one has used the texture, because the two
   // share objects.
   OpenGLContextProtector protector;
   glDeleteTextures(1, &texture);
}

TEST_F(OpenGLContext, ThreadsRenderIntoTheirOwnImagesAtTheSameTime)
{
   constexpr int kThreads = 4;
   std::vector<uint32_t> corners(kThreads);
   std::vector<std::thread> threads;
   for (int t = 0; t < kThreads; ++t) {
      // The thread number is captured by value because the loop changes it. Each thread writes
      // only its own element of the vector, which is never resized, so no lock is needed.
      threads.emplace_back([t, &corners] {
         for (int round = 0; round < 5; ++round) {
            // Widths run from 32 to 35, so each thread's image has a size of its own, and the
            // pixel read below, (31 + t, 15), is the last one of that image. A mix-up between
            // threads would show as a wrong size or colour.
            Zb::Ptr<GPUImage> image(new GPUImage(XY<int>(32 + t, 16), iGPUImage::eRGBA8));
            paint(image, 0.0f, float(t) / 4.0f, 1.0f);
            Zb::Ptr<iHostImage> host = OpenGLUtils::copyToHost(image);
            corners[size_t(t)] = pixelAt(host->lock(), 31 + t, 15);
         }
      });
   }
   for (std::thread& thread : threads)
      thread.join();
   for (int t = 0; t < kThreads; ++t) {
      // The same rounding to eight bits as expected of the renderer: for t = 1, 0.25 * 255 + 0.5 =
      // 64.25 gives 64 (0x40), so the pixel is 0xFF0040FF.
      const uint32_t green = uint32_t(float(t) / 4.0f * 255.0f + 0.5f);
      EXPECT_EQ(corners[size_t(t)], 0xFF0000FFu | (green << 8)) << "thread " << t;
   }
}

TEST_F(OpenGLContext, TextureSizeMustBeNonZeroAndWithinTheMaximum)
{
   const XY<int> max = OpenGLUtils::getMaxTextureSize();
   ASSERT_GT(max.x, 0);
   ASSERT_EQ(max.x, max.y);
   // One side of zero, or one past the maximum, is enough to refuse a size, whichever side it is;
   // both sides exactly at the maximum still pass.
   const struct
   {
      XY<int> size;
      bool possible;
   } cases[] = {
      {XY<int>(0, 512), false},         {XY<int>(512, 0), false},     {XY<int>(max.x + 1, 1), false},
      {XY<int>(1, max.y + 1), false},   {XY<int>(max.x, max.y), true}, {XY<int>(1, 1), true},
   };
   for (const auto& c : cases)
      EXPECT_EQ(OpenGLUtils::isTextureSizePossible(c.size), c.possible) << c.size.x << " x " << c.size.y;
   EXPECT_GT(OpenGLUtils::getNumTextureUnits(), 0);
}

TEST_F(OpenGLContext, RenderTargetStackRebindsOnlyOnChange)
{
   Zb::Ptr<GPUImage> a(new GPUImage(XY<int>(8, 4), iGPUImage::eRGBA8));
   Zb::Ptr<GPUImage> b(new GPUImage(XY<int>(6, 2), iGPUImage::eRGBA8));
   OpenGLUtils* utils = OpenGLUtils::instance();
   // Held to the end of the test, because the lambdas below query the current context, and the
   // framebuffer binding and viewport they read belong to that context.
   OpenGLContextProtector protector;
   auto viewport = [] {
      GLint v[4] = {};
      glGetIntegerv(GL_VIEWPORT, v);
      return XY<int>(v[2], v[3]);
   };
   // Gives the name of the texture attached as colour buffer to the bound framebuffer, or 0 when
   // nothing is attached.
   auto attached = [] {
      GLint name = 0;
      glGetFramebufferAttachmentParameterivEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT,
                                               GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME_EXT, &name);
      return GLuint(name);
   };

   utils->pushRenderTarget(a);
   EXPECT_EQ(viewport(), XY<int>(8, 4));
   EXPECT_EQ(attached(), a->getTextureID());
   // A viewport set by hand shows whether a later push or pop binds again.
   glViewport(0, 0, 1, 1);
   utils->pushRenderTarget(a);
   EXPECT_EQ(viewport(), XY<int>(1, 1)) << "pushing the target on top again does not rebind";
   utils->popRenderTarget();
   EXPECT_EQ(viewport(), XY<int>(1, 1)) << "popping the upper of two equal entries does not rebind";

   // A different target does rebind: the viewport set by hand to 1 x 1 becomes 6 x 2, the size of
   // b.
   utils->pushRenderTarget(b);
   EXPECT_EQ(viewport(), XY<int>(6, 2));
   EXPECT_EQ(attached(), b->getTextureID());
   utils->popRenderTarget();
   EXPECT_EQ(viewport(), XY<int>(8, 4)) << "the target below is bound again";
   EXPECT_EQ(attached(), a->getTextureID());

   // Removes the last entry. The framebuffer object stays bound but loses its attachment, so
   // drawing after this has no image to go to.
   utils->popRenderTarget();
   GLint bound = 0;
   glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &bound);
   EXPECT_NE(bound, 0) << "the framebuffer object stays bound";
   EXPECT_EQ(attached(), 0u) << "without a colour attachment";
   utils->popRenderTarget(); // an empty stack: nothing happens
}

TEST_F(OpenGLContext, BlackTextureIsMadeOnceWhenAskedFromTwoThreads)
{
   Zb::Ptr<iGPUImage> seen[2];
   std::atomic<int> ready{0};
   std::vector<std::thread> threads;
   for (int t = 0; t < 2; ++t) {
      threads.emplace_back([t, &seen, &ready] {
         ++ready;
         // Each thread spins until both have arrived, so the two calls below start as close
         // together as possible and a texture made twice would be likely to show.
         while (ready.load() < 2) {
         }
         // Each thread fills its own slot, and the slots are read only after both joins.
         seen[t] = OpenGLUtils::instance()->getBlackTexture();
      });
   }
   for (std::thread& thread : threads)
      thread.join();
   ASSERT_TRUE(seen[0]);
   EXPECT_EQ(seen[0].get(), seen[1].get());
   EXPECT_EQ(seen[0]->getSize(), XY<int>(256, 256));
   EXPECT_EQ(seen[0]->getFormat(), iGPUImage::eRGBA8);
   EXPECT_EQ(OpenGLUtils::instance()->getBlackTexture().get(), seen[0].get());
}

TEST_F(OpenGLContext, VersionAndVendorAreTheRenderersTexts)
{
   std::string version, vendor;
   {
      OpenGLContextProtector protector;
      // glGetString needs a current context, so the texts are copied into strings before the
      // protector ends. The getters below are then called with no context current and must leave
      // it so.
      version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
      vendor = reinterpret_cast<const char*>(glGetString(GL_VENDOR));
   }
   OpenGLUtils* utils = OpenGLUtils::instance();
   EXPECT_EQ(utils->getOpenGLVersion(), OS()->utils()->widen(version.c_str()));
   EXPECT_EQ(utils->getGraphicsDriverVendor(), OS()->utils()->widen(vendor.c_str()));
   EXPECT_NE(version.find("Compatibility"), std::string::npos) << "fixed-function calls need the compatibility profile";
   EXPECT_EQ(CGLGetCurrentContext(), nullptr);
}

TEST_F(OpenGLContext, DumpStateListsEnabledCapabilitiesAndBoundTextures)
{
   Zb::Ptr<GPUImage> image(new GPUImage(XY<int>(4, 4), iGPUImage::eRGBA8));
   OpenGLContextProtector protector;
   glEnable(GL_BLEND);
   glActiveTexture(GL_TEXTURE1);
   glBindTexture(GL_TEXTURE_2D, image->getTextureID());
   testing::internal::CaptureStdout();
   OpenGLUtils::instance()->dumpState();
   const std::string out = testing::internal::GetCapturedStdout();
   // Selects unit 1 again before unbinding, so the cleanup does not depend on which unit dumpState
   // leaves active. The render context outlives this test, and a leftover binding or blending
   // would reach later tests on this thread.
   glActiveTexture(GL_TEXTURE1);
   glBindTexture(GL_TEXTURE_2D, 0);
   glActiveTexture(GL_TEXTURE0);
   glDisable(GL_BLEND);
   EXPECT_NE(out.find("GL State ---------------------------------\n"), std::string::npos);
   EXPECT_NE(out.find(": GL_BLEND\n"), std::string::npos);
   EXPECT_NE(out.find(": GL_TEXTURE_2D\n"), std::string::npos) << "render contexts enable texturing";
   EXPECT_EQ(out.find("GL_FOG"), std::string::npos);
   const std::string bound =
      "Texture " + std::to_string(image->getTextureID()) + " bound to unit GL_TEXTURE1_ARB\n";
   EXPECT_NE(out.find(bound), std::string::npos) << out;
}

// Shutting the utilities down is for good: no OpenGL work may follow in the process.
TEST_F(OpenGLContext, ShutdownReleasesTheSharedContextAndEmptiesTheCache)
{
   ZbTest::inFreshProcess([] {
      uint32_t texture;
      {
         Zb::Ptr<GPUImage> image(new GPUImage(XY<int>(16, 16), iGPUImage::eRGBA8));
         // Only the name is kept. The image dies at the end of this block, but its storage goes to
         // the texture cache, which is why the name is still a texture when checked before
         // shutdown.
         texture = image->getTextureID();
      }
      Zb::Ptr<iGPUImage> black = OpenGLUtils::instance()->getBlackTexture();
      const uint32_t blackTexture = dynamic_cast<iOpenGLTexture&>(*black).getTextureID();
      // Drops this reference before shutdown, so that the test itself does not keep the black
      // texture alive.
      black = nullptr;
      {
         OpenGLContextProtector protector;
         EXPECT_TRUE(glIsTexture(texture));
      }
      OpenGLUtils::shutdown();
      EXPECT_EQ(OpenGLUtils::getSharedContext()->getContext(), nullptr);
      // The key is built from the same size and format as the image above, so it would find that
      // image's texture if the cache still had it; a texture of 0 means nothing was found.
      const TextureDetails key = GPUImage::getStorageDetails(XY<int>(16, 16), iGPUImage::eRGBA8);
      EXPECT_EQ(OpenGLTextureCache::instance().extract(key).texture, 0u);
      OpenGLContextProtector protector; // the render context still shares the objects
      EXPECT_FALSE(glIsTexture(texture)) << "cached textures are deleted";
      EXPECT_FALSE(glIsTexture(blackTexture)) << "the black texture went through the cache";
      EXPECT_TRUE(OpenGLUtils::isInitialised()) << "the limits and locks stay";
   });
}

// The protectors' cases that need a process in which the OpenGL utilities do not exist yet:
// each runs in a fresh run of the program.
class OpenGLBeforeInitialisation : public testing::Test
{
protected:
   template <class Check> static void beforeInitialisation(Check check)
   {
      // A failed assertion returns from this lambda only, so the check is skipped when its
      // precondition does not hold.
      ZbTest::inFreshProcess([&check] {
         ASSERT_FALSE(OpenGLUtils::isInitialised()) << "a fresh process has no OpenGL utilities yet";
         check();
      });
   }
};

TEST_F(OpenGLBeforeInitialisation, DefaultProtectorDoesNothing)
{
   beforeInitialisation([] {
      EXPECT_FALSE(OpenGLUtils::isTextureSizePossible(XY<int>(1, 1))) << "no size is possible yet";
      {
         OpenGLContextProtector protector;
         EXPECT_EQ(CGLGetCurrentContext(), nullptr) << "no context made current";
      }
      EXPECT_FALSE(OpenGLUtils::isInitialised()) << "the protector does not build the utilities";
   });
}

TEST_F(OpenGLBeforeInitialisation, ShutdownDoesNothing)
{
   beforeInitialisation([] {
      OpenGLUtils::shutdown();
      EXPECT_FALSE(OpenGLUtils::isInitialised());
   });
}

TEST_F(OpenGLBeforeInitialisation, EarlyDefaultProtectorPopsNothingAndUnlocksNothing)
{
   beforeInitialisation([] {
      // A context of the process's own, for the explicit protector pushed before initialisation.
      const NSOpenGLPixelFormatAttribute attributes[] = {NSOpenGLPFAColorSize, 24, 0};
      NSOpenGLPixelFormat* format = NSOpenGLPixelFormat::initWithAttributes(attributes);
      NSOpenGLContext* ns = NSOpenGLContext::initWithFormat(format, nullptr);
      format->release();
      GLContext plain(ns);
      CountingContext counting(plain);
      {
         OpenGLContextProtector outer(counting); // no lock: the utilities do not exist
         {
            OpenGLContextProtector early; // does nothing
            OpenGLUtils::instance();      // the utilities come into being meanwhile
            // Taken by hand so that a wrong unlock at the end of the early protector would show:
            // the lock would then be free for another thread. What counts is the state when the
            // protector began, not when it ends.
            OpenGLUtils::instance()->getLock()->lock();
         }
         EXPECT_EQ(counting.unmakes, 0) << "the early protector popped nothing";
         EXPECT_FALSE(otherThreadCanTakeGLLock()) << "nor did it release the lock it never took";
         OpenGLUtils::instance()->getLock()->unlock();
      }
      // The outer protector still pops its own context, although the utilities came into being
      // during its life.
      EXPECT_EQ(counting.unmakes, 1);
      EXPECT_TRUE(otherThreadCanTakeGLLock()) << "the explicit protector took no lock and released none";
      ns->release();
   });
}

TEST_F(OpenGLBeforeInitialisation, EarlyExplicitProtectorPopsWhatItPushedAndUnlocksNothing)
{
   beforeInitialisation([] {
      const NSOpenGLPixelFormatAttribute attributes[] = {NSOpenGLPFAColorSize, 24, 0};
      NSOpenGLPixelFormat* format = NSOpenGLPixelFormat::initWithAttributes(attributes);
      NSOpenGLContext* ns = NSOpenGLContext::initWithFormat(format, nullptr);
      format->release();
      GLContext plain(ns);
      {
         OpenGLContextProtector early(plain);
         EXPECT_EQ(CGLGetCurrentContext(), ns->CGLContextObj()) << "it pushes whether or not the utilities exist";
         // The hold taken here outlasts the block on purpose. The protector began without the
         // lock, so its end must pop the context and yet leave this hold alone; it is released by
         // hand below.
         OpenGLUtils::instance()->getLock()->lock();
      }
      EXPECT_EQ(CGLGetCurrentContext(), nullptr) << "its entry was popped";
      EXPECT_FALSE(otherThreadCanTakeGLLock()) << "the caller's hold on the GL lock is untouched";
      OpenGLUtils::instance()->getLock()->unlock();
      ns->release();
   });
}

// The platform's contexts themselves.

TEST(NSOpenGLPixelFormat, RefusesWhatItCannotProvide)
{
   // Formats are refused by returning null, both for a known attribute that cannot be met and for
   // a number that is not recognised. Callers therefore have to test the result before using or
   // releasing it.
   const NSOpenGLPixelFormatAttribute accumulation[] = {NSOpenGLPFAColorSize, 24, NSOpenGLPFAAccumSize, 32, 0};
   const NSOpenGLPixelFormatAttribute unknown[] = {NSOpenGLPFAColorSize, 24, 99, 0};
   const NSOpenGLPixelFormatAttribute video[] = {72, 80, 73, 5, 8, 24, 11, 8, 12, 0, 13, 0, 14, 0, 0};
   EXPECT_EQ(NSOpenGLPixelFormat::initWithAttributes(accumulation), nullptr);
   EXPECT_EQ(NSOpenGLPixelFormat::initWithAttributes(unknown), nullptr);
   NSOpenGLPixelFormat* format = NSOpenGLPixelFormat::initWithAttributes(video);
   EXPECT_NE(format, nullptr) << "the video view's format";
   if (format)
      format->release();
}

TEST(NSOpenGLContext, OffScreenDrawableReceivesThePictureTopRowFirst)
{
   const NSOpenGLPixelFormatAttribute attributes[] = {NSOpenGLPFAColorSize, 24, NSOpenGLPFAAlphaSize, 8, 0};
   NSOpenGLPixelFormat* format = NSOpenGLPixelFormat::initWithAttributes(attributes);
   NSOpenGLContext* context = NSOpenGLContext::initWithFormat(format, nullptr);
   format->release();
   ASSERT_NE(context, nullptr);
   // Rows of 5 pixels' room for a drawable 3 wide; the spare pixels stay as they were.
   std::vector<uint32_t> memory(5 * 2, 0x12345678);
   // Six pixels of 4 bytes need 24 bytes, but a row has only 20, so the call fails. Three pixels
   // need 12 and fit, leaving two spare pixels in each row.
   EXPECT_FALSE(context->setOffScreen(memory.data(), 6, 2, 5 * 4)) << "rows too short";
   ASSERT_TRUE(context->setOffScreen(memory.data(), 3, 2, 5 * 4));
   context->makeCurrentContext();
   glClearColor(1, 0, 0, 1);
   glClear(GL_COLOR_BUFFER_BIT);
   // The scissor confines the second clear to the bottom row, so the rows differ in colour and a
   // picture delivered upside down would be noticed.
   glEnable(GL_SCISSOR_TEST);
   glScissor(0, 0, 3, 1); // OpenGL's bottom row
   glClearColor(0, 0, 1, 1);
   glClear(GL_COLOR_BUFFER_BIT);
   glDisable(GL_SCISSOR_TEST);
   // The memory is examined only after this flush, which delivers the finished picture to it.
   context->flushBuffer();
   for (int x = 0; x < 3; ++x) {
      EXPECT_EQ(memory[size_t(x)], 0xFFFF0000u) << "top row red, x " << x;
      // The second row starts at index 5, the row length in pixels, and not at 3, the drawable's
      // width.
      EXPECT_EQ(memory[size_t(5 + x)], 0xFF0000FFu) << "bottom row blue, x " << x;
   }
   // Index 3 is the first spare pixel of the top row and index 9 (5 + 4) the last of the bottom
   // row; both must keep the fill value.
   EXPECT_EQ(memory[3], 0x12345678u);
   EXPECT_EQ(memory[9], 0x12345678u);
   GLint interval = -1;
   const GLint one = 1;
   context->setValues(&one, NSOpenGLCPSwapInterval);
   context->getValues(&interval, NSOpenGLCPSwapInterval);
   EXPECT_EQ(interval, 1);
   // Detaches the drawable from the vector's memory before the context goes. The context is still
   // current at this point, which the check after the release depends on.
   context->clearDrawable();
   context->release();
   EXPECT_EQ(CGLGetCurrentContext(), nullptr) << "releasing the current context clears it";
}

TEST(CGLContext, LockIsRecursiveAndRefusesAnUnlockByAnotherThread)
{
   const NSOpenGLPixelFormatAttribute attributes[] = {NSOpenGLPFAColorSize, 24, 0};
   NSOpenGLPixelFormat* format = NSOpenGLPixelFormat::initWithAttributes(attributes);
   NSOpenGLContext* context = NSOpenGLContext::initWithFormat(format, nullptr);
   format->release();
   ASSERT_NE(context, nullptr);
   CGLContextObj cgl = context->CGLContextObj();
   EXPECT_EQ(CGLLockContext(cgl), kCGLNoError);
   EXPECT_EQ(CGLLockContext(cgl), kCGLNoError) << "the holder takes it again";
   std::atomic<bool> acquired{false};
   CGLError foreignUnlock = kCGLNoError;
   std::thread other([&] {
      // Refused whether this runs while the main thread holds the lock or after it has let go,
      // since this thread holds nothing in either case. The result therefore does not depend on
      // timing.
      foreignUnlock = CGLUnlockContext(cgl);
      // Blocks until the main thread has unlocked as often as it locked, that is twice.
      CGLLockContext(cgl);
      acquired = true;
      CGLUnlockContext(cgl);
   });
   EXPECT_EQ(CGLUnlockContext(cgl), kCGLNoError);
   EXPECT_FALSE(acquired.load()) << "still held once";
   EXPECT_EQ(CGLUnlockContext(cgl), kCGLNoError);
   // Waits for the flag with polling, because the other thread needs a moment to wake after the
   // second unlock.
   EXPECT_TRUE(ZbTest::waitFor([&] { return acquired.load(); }));
   other.join();
   // Read only after the join, as this variable is not atomic.
   EXPECT_EQ(foreignUnlock, kCGLBadContext);
   EXPECT_EQ(CGLUnlockContext(cgl), kCGLBadContext) << "not held any more";
   EXPECT_EQ(CGLLockContext(nullptr), kCGLBadContext);
   context->release();
}

} // namespace
