// The media services: what each factory hands out, transfers between host and GPU images,
// the shader compiler's one context, the timer's wait, and the operations that answer null
// on this platform.

#include "OS/Mac/GPUImage.h"
#include "OS/Mac/MediaServices.h"
#include "OS/Mac/OpenCLContext.h"
#include "OS/Mac/OpenGL3DEffect.h"
#include "OS/Mac/OpenGLFontBase.h"
#include "OS/Mac/OpenGLShaderEffect.h"
#include "OS/Mac/OpenGLTextureCache.h"
#include "OS/Mac/OpenGLUtils.h"
#include "OS/iGPUBuffer.h"
#include "OS/iGPUComputeContext.h"
#include "OS/iMediaServices.h"
#include "OS/iOperatingSystem.h"
#include "OS/iUtils.h"
#include "OpenGLTestHelpers.h"
#include "platform/AppKit/NSGraphicsContext.h"
#include "platform/AppKit/NSWindow.h"
#include "platform/AppKit/WindowServer.h"
#include "support/FakeClock.h"
#include "support/Files.h"
#include "support/Text.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

namespace {

const wchar_t* const kFamily = L"DejaVu Sans";

class MediaServicesTest : public testing::Test
{
protected:
   // Called for its effect alone: the OpenGL utilities exist before a test makes GPU images or
   // effects.
   void SetUp() override { OpenGLUtils::instance(); }

   // An effect file in the test's home folder.
   static LightweightString<wchar_t> writeEffect(const char* name, const char* text)
   {
      return ZbTest::wide(ZbTest::writeFile(ZbTest::homeFile(name), text));
   }

   iMediaServices* services_ = OS()->mediaServices();
};

TEST_F(MediaServicesTest, UnsupportedOperationsAnswerNull)
{
   // The typed null selects the volume overload of copyToHost(); the null iGPUImage further down
   // selects the one for flat images.
   const Zb::Ptr<iGPUImage3D> volume;
   EXPECT_FALSE(services_->copyToHost(volume));
   EXPECT_FALSE(services_->copyToGPU(Zb::Ptr<iHostImage3D>()));
   EXPECT_FALSE(services_->createGPUImage3D(XYZ<unsigned char>(4, 4, 4)));
   EXPECT_FALSE(services_->createAudioBuffer(1024));
   EXPECT_EQ(services_->getNumAudioOutputChannels(), 0u);
   EXPECT_FALSE(services_->getGPULock()) << "the GL lock comes from the OpenGL utilities";
   EXPECT_FALSE(services_->copyToHost(Zb::Ptr<iGPUImage>())) << "not a GPU image of this layer";

   testing::internal::CaptureStdout();
   const Zb::Ptr<iGPUComputeContext> none = services_->createGPUComputeContext(iGPUComputeContext::eType(1));
   EXPECT_FALSE(none);
   EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "OpenCL is not asked for another type";
}

TEST_F(MediaServicesTest, ComputeContextsOfTypeZeroAreOpenCLContexts)
{
   const Zb::Ptr<iGPUComputeContext> context = services_->createGPUComputeContext(iGPUComputeContext::eOpenCL);
   ASSERT_TRUE(context) << "no OpenCL device: is an OpenCL platform (PoCL) installed?";
   EXPECT_TRUE(Zb::dynamicCast<OpenCLContext>(context));
   EXPECT_TRUE(context->createBuffer(64));
   // The first context is still held while the second is made, so the second cannot be given the
   // same address by reuse.
   EXPECT_NE(services_->createGPUComputeContext(iGPUComputeContext::eOpenCL).get(), context.get()) << "a new one each time";
}

TEST_F(MediaServicesTest, SurfacesAndFontsAreOfTheAskedKind)
{
   struct Case
   {
      const char* name;
      // The common base lets host and GPU images share one table; the format check below casts
      // back to the GPU type.
      Zb::Ptr<iImageBase> image;
      int location;
   };
   const Case cases[] = {
      {"host surface", services_->createHostSurface(XY<int>(64, 32)), iImageBase::eHostMemory},
      {"GPU-ready surface", services_->createGPUReadySurface(XY<int>(64, 32), iGPUImage::eRGBA32F),
       iImageBase::eHostMemory},
      {"GPU surface", services_->createGPUSurface(XY<int>(64, 32), iGPUImage::eRGBA16), iImageBase::eGPU},
   };
   for (const Case& c : cases) {
      // Stops the test on a null image, which the next lines would dereference.
      ASSERT_TRUE(c.image) << c.name;
      EXPECT_EQ(c.image->getSize(), XY<int>(64, 32)) << c.name;
      EXPECT_EQ(c.image->getLocation(), c.location) << c.name;
   }
   EXPECT_EQ(Zb::dynamicCast<iGPUImage>(cases[2].image)->getFormat(), iGPUImage::eRGBA16);

   // Style 1 is asked for here and in the GPU call below, but only the GPU font keeps it.
   const Zb::Ptr<iFont> host = services_->createHostSurfaceFont(kFamily, 16, 1);
   ASSERT_TRUE(host);
   EXPECT_EQ(host->getStyle(), 0u) << "host surface fonts are always plain";
   EXPECT_FALSE(Zb::dynamicCast<OpenGLFontBase>(host));
   const Zb::Ptr<iFont> gpu = services_->createGPUSurfaceFont(kFamily, 16, 1);
   ASSERT_TRUE(gpu);
   EXPECT_EQ(gpu->getStyle(), 1u);
   EXPECT_TRUE(Zb::dynamicCast<OpenGLFontBase>(gpu)) << "GPU surfaces draw text with OpenGL fonts";

   EXPECT_TRUE(Zb::dynamicCast<OpenGL3DEffect>(services_->create3DEffect()));
   EXPECT_TRUE(services_->isSupported(iGPUImage::eRGB10A2));
   EXPECT_FALSE(services_->isSupported(iGPUImage::eFormat(7)));
}

TEST_F(MediaServicesTest, ImagesGoToTheGPUAndBack)
{
   const Zb::Ptr<iHostImage> host = services_->createHostSurface(XY<int>(4, 2));
   {
      // The guard lives in a block of its own, so the pixels are unlocked before the image is
      // copied to the GPU.
      const Zb::Ptr<iPixelGuard> pixels = host->lock();
      for (int y = 0; y < 2; ++y)
         for (int x = 0; x < 4; ++x)
            ZbGLTest::setPixel(pixels, x, y, 0xFF000000u | uint32_t(x * 0x40) << 16 | uint32_t(y * 0x80));
   }
   const Zb::Ptr<iGPUImage> gpu = services_->copyToGPU(host, iGPUImage::eRGBA8);
   ASSERT_TRUE(Zb::dynamicCast<GPUImage>(gpu));
   const Zb::Ptr<iHostImage> back = services_->copyToHost(gpu);
   ASSERT_TRUE(back);
   ASSERT_EQ(back->getSize(), XY<int>(4, 2));
   const Zb::Ptr<iPixelGuard> pixels = back->lock();
   // Column and row are coded in the colour, so a swapped channel or a flipped image would show:
   // at (3, 1) red is 3 * 0x40 = 0xC0 and the low byte is 0x80.
   EXPECT_EQ(ZbGLTest::pixelAt(pixels, 3, 1), 0xFFC00080u);
   EXPECT_EQ(ZbGLTest::pixelAt(pixels, 0, 0), 0xFF000000u);
}

TEST_F(MediaServicesTest, ClearCachesEmptiesTheTextureCache)
{
   const XY<int> size(24, 40); // a size no other test of this process keeps textures of
   services_->createGPUSurface(size, iGPUImage::eRGBA8); // released at once: into the cache
   // Must use the size and format of the surface above. With other details the lookup would find
   // nothing even if the cache had not been emptied.
   const TextureDetails details = GPUImage::getStorageDetails(size, iGPUImage::eRGBA8);
   services_->clearCaches();
   EXPECT_EQ(OpenGLTextureCache::instance().extract(details).texture, 0u);
}

TEST_F(MediaServicesTest, TwoCompilesMakeOneCompilerContext)
{
   // A fresh one, as the process's one may have compiled already; kept, like that one, for
   // the process, since its compiler context is never destroyed.
   static MediaServices& services = *new MediaServices();
   // The context is made on demand, so this has to be checked before anything is compiled.
   EXPECT_EQ(services.getCgContext(), nullptr) << "none before the first compile";
   const LightweightString<wchar_t> path =
      writeEffect("white.fx", "technique T { pass P { FragmentProgram = <<< void main() { gl_FragColor = vec4(1.0); } >>>; } }");

   const ShaderCompileResult first = services.compileFXFile(path, {});
   const CGcontext context = services.getCgContext();
   ASSERT_NE(context, nullptr);
   EXPECT_NE(services.getCgProfile(), CGprofile(0));
   EXPECT_EQ(cgGetParameterSettingMode(context), CG_DEFERRED_PARAMETER_SETTING);
   EXPECT_TRUE(Zb::dynamicCast<OpenGLShaderEffect>(first.effect));
   EXPECT_TRUE(first.listing.empty());

   // Goes through the other entry point, which has to reuse the context made by compileFXFile().
   const Zb::Ptr<iShaderEffectBase> second = services.createShaderEffect(path, {});
   EXPECT_EQ(services.getCgContext(), context) << "the context is made once";
   EXPECT_TRUE(Zb::dynamicCast<OpenGLShaderEffect>(second));

   // The technique is never closed and the body of main() is no valid statement, so no effect can
   // come out. The check after it shows that a failed compile leaves the context in place.
   const ShaderCompileResult broken = services.compileFXFile(
      writeEffect("broken.fx", "technique T { pass P { FragmentProgram = <<< void main() { x } >>>; } "), {});
   EXPECT_FALSE(broken.effect);
   EXPECT_EQ(services.getCgContext(), context);
}

TEST_F(MediaServicesTest, TheTimerBlocksUntilTheClockHasMovedOnByTheWait)
{
   // Made before the waiter starts, so that both the timer and mach_absolute_time() follow the
   // fake clock throughout.
   ZbTest::FakeClock clock;
   const Zb::Ptr<iTimer> timer = services_->createTimer(40);
   ASSERT_TRUE(timer);
   constexpr unsigned kHourMs = 3600 * 1000;
   // Written by the waiter and read by this thread, hence atomic.
   std::atomic<uint64_t> entered{0};
   // 0 means that the wait has not returned yet.
   std::atomic<uint64_t> returned{0};
   std::thread waiter([&] {
      entered = mach_absolute_time();
      timer->wait(kHourMs);
      returned = mach_absolute_time();
   });
   // When the waiter begins is not known: move on a minute at a time until it is through.
   EXPECT_TRUE(ZbTest::waitFor([&] {
      // Each poll moves the clock by a minute, so about sixty polls end the wait. A single jump of
      // an hour could come before the waiter has begun and be lost to it.
      clock.advance(std::chrono::minutes(1));
      return returned.load() != 0;
   })) << "an hour of the clock ends the wait, however little real time passed";
   waiter.join();
   // The fake clock's ticks are compared as nanoseconds: 3600000 ms * 1000000 = 3.6e12. That
   // exceeds 32 bits, so the factor is widened before the multiplication.
   EXPECT_GE(returned.load() - entered.load(), uint64_t(kHourMs) * 1000000u) << "not before the hour";
}

TEST_F(MediaServicesTest, TheScreenGrabShowsTheWindowsInTheirOrderAndPlaces)
{
   // Clears the window list, so that windows left from earlier do not appear in the grab.
   WindowServer::reset();
   // Two windows painted in one colour each, the second overlapping the first; a third,
   // ordered out, does not show.
   struct Painted
   {
      // In screen points from the bottom-left corner, unlike the probes further down.
      NSRect content;
      uint32_t colour; // opaque 0xAARRGGBB
      bool shown;
   };
   const Painted windows[] = {
      {NSMakeRect(100, 100, 300, 200), 0xFFFF0000u, true},
      {NSMakeRect(300, 200, 200, 200), 0xFF0000FFu, true},
      {NSMakeRect(0, 0, 50, 50), 0xFF00FF00u, false},
   };
   // Keeps the windows alive until the grab has been checked; they are released at the end.
   std::vector<NSWindow*> made;
   for (const Painted& w : windows) {
      // Borderless, so the painted content is the whole window and lies exactly at the given
      // place.
      auto* window = new NSWindow(w.content, NSWindowStyleMaskBorderless, NSBackingStoreBuffered, false);
      CGContextRef cg = window->graphicsContext()->CGContext();
      CGContextSetRGBFillColor(cg, ((w.colour >> 16) & 0xFF) / 255.0, ((w.colour >> 8) & 0xFF) / 255.0,
                               (w.colour & 0xFF) / 255.0, 1);
      CGContextFillRect(cg, CGRectMake(0, 0, w.content.size.width, w.content.size.height));
      // Each window shown goes in front of those before it, so the order of the table decides
      // which one covers the overlap. The hidden one is painted too, and would be seen if it were
      // drawn by mistake.
      if (w.shown)
         window->orderFront(nullptr);
      made.push_back(window);
   }

   // The size asked for equals the screen's, so one pixel stands for one point and the probes need
   // no scaling.
   const Zb::Ptr<iHostImage> grab = services_->grabScreen(XY<int>(1920, 1080));
   ASSERT_TRUE(grab);
   ASSERT_EQ(grab->getSize().x, 1920);
   ASSERT_EQ(grab->getSize().y, 1080);
   const Zb::Ptr<iPixelGuard> pixels = grab->lock();
   ASSERT_TRUE(pixels);
   const auto at = [&](int x, int y) {
      uint32_t p = 0;
      // Rows are reached through the stride, which may be larger than 1920 * 4 bytes.
      std::memcpy(&p, static_cast<const uint8_t*>(pixels->getPixels()) + y * pixels->getStride() + x * 4, 4);
      return p;
   };
   // Screen points from the top-left corner of the 1080-point screen.
   struct Probe
   {
      int x, y;
      uint32_t expected;
      const char* what;
   };
   // Subtracting from 1080 turns a height above the bottom into a row from the top. The second
   // probe, at x 350 and height 250, lies inside both windows and must show the later one.
   const Probe probes[] = {
      {150, 1080 - 150, 0xFFFF0000u, "the first window alone"},
      {350, 1080 - 250, 0xFF0000FFu, "the second window over the first"},
      {450, 1080 - 350, 0xFF0000FFu, "the second window alone"},
      {25, 1080 - 25, 0xFF000000u, "an ordered-out window"},
      {1000, 500, 0xFF000000u, "no window"},
   };
   for (const Probe& probe : probes)
      EXPECT_EQ(at(probe.x, probe.y), probe.expected) << probe.what;

   for (NSWindow* window : made)
      window->release();
   // Leaves no windows behind for later tests.
   WindowServer::reset();
}

TEST_F(MediaServicesTest, ScreenCaptureRecordsNothingAndSaysSo)
{
   const std::filesystem::path home(ZbTest::home());
   // Counts the files and folders at every depth below the home folder, so a movie written into a
   // subfolder would be noticed too.
   const auto entries = [&] {
      size_t n = 0;
      for (auto it = std::filesystem::recursive_directory_iterator(home); it != std::filesystem::end(it); ++it)
         ++n;
      return n;
   };
   const size_t before = entries();
   testing::internal::CaptureStdout();
   LightweightString<wchar_t> out;
   EXPECT_FALSE(services_->beginScreenCapture(out, LightweightString<char>("capture")));
   services_->endScreenCapture(LightweightString<char>("capture"));
   const std::string log = testing::internal::GetCapturedStdout();
   // Searched for instead of compared whole, so other text in the log does not matter.
   EXPECT_NE(log.find("MediaServices::beginScreenCapture() : screens cannot be recorded"), std::string::npos) << log;
   EXPECT_EQ(entries(), before) << "no movie file is made";
}

} // namespace
