// Image files at 1920 × 1080: the image manager's save and load (with a lock, which decodes
// into the image's own buffer) against calling libpng's simplified interface directly.
#include "OS/Mac/CocoaImage.h"
#include "OS/Mac/ImageManager.h"
#include "OS/iOperatingSystem.h"
#include "OS/iUtils.h"

#include <benchmark/benchmark.h>

#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// A photograph-like pattern: smooth gradients with some noise, opaque.
uint32_t pixel(int x, int y)
{
   const uint32_t noise = uint32_t(x * 7919 + y * 104729) % 23;
   return 0xFF000000u | uint32_t((x / 8 + noise) & 0xFF) << 16 | uint32_t((y / 5 + noise) & 0xFF) << 8 |
          uint32_t((x + y) / 12 & 0xFF);
}

struct Folder
{
   std::string path;

   Folder()
   {
      const char* tmp = getenv("TMPDIR");
      std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zbimagebench-XXXXXX";
      if (!mkdtemp(pattern.data()))
         std::abort();
      path = pattern;
   }
   ~Folder()
   {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
   }
};

Folder& folder()
{
   static Folder f;
   return f;
}

LightweightString<wchar_t> wide(const std::string& s)
{
   return OS()->utils()->fromUTF8(s.c_str(), int(s.size()));
}

Zb::Ptr<iHostImage> makeImage()
{
   Zb::Ptr<iHostImage> image(new CocoaImage(XY<int>(kWidth, kHeight), 1));
   image->setAlphaIsPreMultiplied(true);
   Zb::Ptr<iPixelGuard> lock = image->lock();
   auto* bytes = static_cast<uint8_t*>(lock->getPixels());
   for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
         const uint32_t p = pixel(x, y);
         std::memcpy(bytes + size_t(y) * lock->getStride() + size_t(x) * 4, &p, 4);
      }
   return image;
}

void BM_ImageManagerSavePNG(benchmark::State& state)
{
   Zb::Ptr<iHostImage> image = makeImage();
   const LightweightString<wchar_t> path = wide(folder().path + "/ours.png");
   for (auto _ : state)
      if (!OS()->imageManager()->saveImage(image, path, 0))
         state.SkipWithError("save failed");
}
BENCHMARK(BM_ImageManagerSavePNG)->Unit(benchmark::kMillisecond);

void BM_LibpngSavePNG(benchmark::State& state)
{
   // What a caller would do by hand: opaque BGRA rows straight to libpng.
   std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
   for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
         pixels[size_t(y) * kWidth + x] = pixel(x, y);
   const std::string path = folder().path + "/libpng.png";
   for (auto _ : state) {
      png_image image;
      std::memset(&image, 0, sizeof(image));
      image.version = PNG_IMAGE_VERSION;
      image.width = kWidth;
      image.height = kHeight;
      image.format = PNG_FORMAT_BGRA;
      if (!png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr))
         state.SkipWithError("save failed");
   }
}
BENCHMARK(BM_LibpngSavePNG)->Unit(benchmark::kMillisecond);

// Goal: at most 1.3 x BM_LibpngLoadPNG, or what costs the rest. What costs it: a loaded image
// keeps the decoded platform image until it is first locked (a holder of that image keeps it
// unchanged), so the lock copies the pixels into the image's own buffer: two buffers of the
// picture's size are written where libpng writes one. Both are alive at once and freed
// together, more free memory than glibc's malloc keeps, so it gives them back to the system
// and every load faults in 16 MB of new pages: 4-5x. With the allocator keeping them
// (GLIBC_TUNABLES=glibc.malloc.trim_threshold=268435456:glibc.malloc.mmap_threshold=33554432)
// it is 1.17x.
void BM_ImageManagerLoadAndLockPNG(benchmark::State& state)
{
   const LightweightString<wchar_t> path = wide(folder().path + "/load.png");
   if (!ImageManager::savePNG(makeImage(), path, 0))
      std::abort();
   for (auto _ : state) {
      Zb::Ptr<iHostImage> image = OS()->imageManager()->loadImage(path);
      Zb::Ptr<iPixelGuard> lock = image ? image->lock() : Zb::Ptr<iPixelGuard>();
      benchmark::DoNotOptimize(lock ? lock->getPixels() : nullptr);
   }
}
BENCHMARK(BM_ImageManagerLoadAndLockPNG)->Unit(benchmark::kMillisecond);

void BM_LibpngLoadPNG(benchmark::State& state)
{
   const std::string path = folder().path + "/load.png";
   if (!ImageManager::savePNG(makeImage(), wide(path), 0))
      std::abort();
   for (auto _ : state) {
      // A new buffer for each image, as a loader handing out images must.
      std::vector<uint8_t> pixels;
      png_image image;
      std::memset(&image, 0, sizeof(image));
      image.version = PNG_IMAGE_VERSION;
      if (!png_image_begin_read_from_file(&image, path.c_str()))
         state.SkipWithError("read failed");
      image.format = PNG_FORMAT_BGRA;
      pixels.resize(PNG_IMAGE_SIZE(image));
      png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
      benchmark::DoNotOptimize(pixels.data());
   }
}
BENCHMARK(BM_LibpngLoadPNG)->Unit(benchmark::kMillisecond);

} // namespace
