#pragma once

#include "platform/VideoToolbox/VideoToolbox.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace VideoTest {

// A four-character code, first character in the highest byte, as the platform writes it.
constexpr uint32_t fourCC(const char (&text)[5])
{
   return uint32_t(uint8_t(text[0])) << 24 | uint32_t(uint8_t(text[1])) << 16 | uint32_t(uint8_t(text[2])) << 8 |
          uint32_t(uint8_t(text[3]));
}

// Holds one reference of a core-type object and releases it.
template <class Ref> class Held
{
public:
   Held() = default;
   explicit Held(Ref ref) : ref_(ref) {}
   Held(const Held&) = delete;
   Held& operator=(const Held&) = delete;
   ~Held()
   {
      if (ref_)
         CFRelease(ref_);
   }
   Ref get() const { return ref_; }
   Ref* out() { return &ref_; }
   operator Ref() const { return ref_; }

private:
   Ref ref_ = nullptr;
};

inline int retainCount(CFTypeRef object)
{
   return static_cast<const __CFType*>(object)->retainCount.load();
}

// A pixel's components, each 0 to 1 of its format's full scale: Y Cb Cr A for Y'CbCr formats,
// R G B A for RGB formats. Read and written here by our own reading of each layout.
struct Pixel
{
   double c[4];
};

bool isRGB(OSType format);
void writePixel(OSType format, uint8_t* base, size_t rowBytes, int x, int y, const Pixel& pixel);
Pixel readPixel(OSType format, const uint8_t* base, size_t rowBytes, int x, int y);

// A smooth test picture in the format's colour space; alpha ramps from top to bottom when
// `alphaRamp` is set, else it is opaque.
Pixel pattern(bool rgb, int x, int y, int width, int height, bool alphaRamp);
CVPixelBufferRef makePicture(OSType format, int width, int height, bool alphaRamp);

// How far a picture lies from the pattern, per component: mean and largest difference.
struct Difference
{
   double mean[4];
   double max[4];
};
Difference compareWithPattern(CVPixelBufferRef picture, bool alphaRamp);

// What a session's callbacks delivered, gathered from the callback thread.
struct Delivery
{
   OSStatus status;
   uint32_t flags;
   CFTypeRef output; // the sample or picture, retained; null when none came
   void* frameRefCon;
   CMTime presentationTimeStamp;
   std::thread::id thread;
};

class Deliveries
{
public:
   ~Deliveries();
   void add(Delivery delivery);
   size_t count() const;
   Delivery at(size_t index) const;
   // Waits (bounded) for `n` deliveries; false when they did not come.
   bool waitFor(size_t n) const;

   static void compressionCallback(void* refCon, void* frameRefCon, OSStatus status, VTEncodeInfoFlags flags,
                                   CMSampleBufferRef sample);
   static void decompressionCallback(void* refCon, void* frameRefCon, OSStatus status, VTDecodeInfoFlags flags,
                                     CVImageBufferRef picture, CMTime presentationTimeStamp, CMTime duration);

private:
   mutable std::mutex mutex_;
   std::vector<Delivery> deliveries_;
};

// Compresses one picture with a fresh session and waits for it: the sample, or null.
CMSampleBufferRef encodeOne(CMVideoCodecType codecType, CVPixelBufferRef picture);
// A dictionary with the one entry kCVPixelBufferPixelFormatTypeKey → format.
CFDictionaryRef pixelFormatAttributes(OSType format);
// A decompression session for `codecType` at the given size, delivering `format` into `deliveries`.
OSStatus makeDecoder(CMVideoCodecType codecType, int width, int height, OSType format, Deliveries* deliveries,
                     VTDecompressionSessionRef* sessionOut);

} // namespace VideoTest
