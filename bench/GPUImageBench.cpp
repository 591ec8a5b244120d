// A 1920 × 1080 8-bit image up to the GPU and back: a GPU image made from a host image (its
// texture comes back from the texture cache) and read back into a new host image, against
// the same transfers in plain OpenGL calls on a texture kept for the whole run.
#include "OS/Mac/CocoaImage.h"
#include "OS/Mac/GPUImage.h"
#include "OS/Mac/OpenGLContextProtector.h"
#include "OS/Mac/OpenGLUtils.h"
#include "OS/iHostImage.h"
#include "platform/OpenGL/gl.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

Zb::Ptr<iHostImage> sourceImage()
{
   static Zb::Ptr<iHostImage> image = [] {
      Zb::Ptr<iHostImage> made(new CocoaImage(XY<int>(kWidth, kHeight), 1));
      Zb::Ptr<iPixelGuard> lock = made->lock();
      auto* pixels = static_cast<uint32_t*>(lock->getPixels());
      for (int y = 0; y < kHeight; ++y) {
         for (int x = 0; x < kWidth; ++x)
            pixels[size_t(y) * kWidth + size_t(x)] = 0xFF000000u | uint32_t(x & 0xFF) << 16 | uint32_t(y & 0xFF) << 8;
      }
      return made;
   }();
   return image;
}

void BM_GPUImageRoundTrip(benchmark::State& state)
{
   OpenGLUtils::instance();
   Zb::Ptr<iHostImage> source = sourceImage();
   for (auto _ : state) {
      Zb::Ptr<GPUImage> image(new GPUImage(source, iGPUImage::eRGBA8));
      Zb::Ptr<iHostImage> back = OpenGLUtils::copyToHost(image);
      benchmark::DoNotOptimize(back->lock()->getPixels());
   }
   state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight * 4 * 2);
}
BENCHMARK(BM_GPUImageRoundTrip)->Unit(benchmark::kMillisecond);

void BM_PlainGLRoundTrip(benchmark::State& state)
{
   OpenGLUtils::instance();
   Zb::Ptr<iHostImage> source = sourceImage();
   Zb::Ptr<iPixelGuard> pixels = source->lock();
   OpenGLContextProtector protector; // a context current for the whole run
   GLuint texture = 0;
   glGenTextures(1, &texture);
   glBindTexture(GL_TEXTURE_2D, texture);
   glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kWidth, kHeight, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
   for (auto _ : state) {
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kWidth, kHeight, GL_BGRA, GL_UNSIGNED_BYTE, pixels->getPixels());
      std::vector<uint8_t> back(size_t(kWidth) * kHeight * 4);
      glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_BYTE, back.data());
      benchmark::DoNotOptimize(back.data());
   }
   glBindTexture(GL_TEXTURE_2D, 0);
   glDeleteTextures(1, &texture);
   state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight * 4 * 2);
}
BENCHMARK(BM_PlainGLRoundTrip)->Unit(benchmark::kMillisecond);

} // namespace
