/*
 * Gives the video tests their own pixel reader and writer, a computed test picture and a record of
 * what session callbacks deliver. makePicture writes pattern through writePixel, and
 * compareWithPattern reads a picture through readPixel and measures it against the same pattern,
 * so the two pixel functions must agree on each layout. Deliveries gathers callback results under
 * a mutex; sessions get its address as their refCon, so it has to outlive them.
 */
#include "VideoTestSupport.h"

#include "support/WaitFor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace VideoTest {

namespace {

// Goes through memcpy because p need not be aligned for a 32-bit access. The value is in the
// host's byte order, as with the three helpers that follow.
uint32_t load32(const uint8_t* p)
{
   uint32_t v;
   std::memcpy(&v, p, 4);
   return v;
}

void store32(uint8_t* p, uint32_t v)
{
   std::memcpy(p, &v, 4);
}

uint16_t load16(const uint8_t* p)
{
   uint16_t v;
   std::memcpy(&v, p, 2);
   return v;
}

void store16(uint8_t* p, uint16_t v)
{
   std::memcpy(p, &v, 2);
}

// Clamps first, so a component outside 0 to 1 saturates instead of wrapping when the caller
// narrows it, then rounds to nearest: 0.5 with max 255 is 127.5 and gives 128.
unsigned quantise(double v, unsigned max)
{
   return unsigned(std::lround(std::clamp(v, 0.0, 1.0) * max));
}

// Where each of the 12 samples of a v210 group of six pixels lies.
constexpr int v210Luma[6] = {1, 3, 5, 7, 9, 11};
// One chroma sample serves two pixels, so these two tables are indexed by (x % 6) / 2: pixels 2
// and 3 share samples 4 and 6.
constexpr int v210Cb[3] = {0, 4, 8};
constexpr int v210Cr[3] = {2, 6, 10};

// Each 32-bit word holds three 10-bit samples, lowest bits first. Index 7 falls in word 2 at shift
// 10, so bits 10 to 19 are cleared and refilled while the word's other samples stay as they were.
void writeV210Sample(uint8_t* group, int index, unsigned value)
{
   uint8_t* word = group + 4 * (index / 3);
   const int shift = 10 * (index % 3);
   store32(word, (load32(word) & ~(0x3ffu << shift)) | (value & 0x3ff) << shift);
}

double readV210Sample(const uint8_t* group, int index)
{
   return double((load32(group + 4 * (index / 3)) >> (10 * (index % 3))) & 0x3ff) / 1023;
}

// Byte order of the four 8-bit RGB formats: where R, G, B and A lie.
bool rgbOrder(OSType format, int order[4])
{
   // The numbers are byte offsets within a four-byte pixel: in the BGRA row red lies at offset 2
   // and blue at 0.
   static const struct
   {
      OSType format;
      int r, g, b, a;
   } orders[] = {{kCVPixelFormatType_32BGRA, 2, 1, 0, 3},
                 {kCVPixelFormatType_32ARGB, 1, 2, 3, 0},
                 {kCVPixelFormatType_32ABGR, 3, 2, 1, 0},
                 {kCVPixelFormatType_32RGBA, 0, 1, 2, 3}};
   for (const auto& o : orders)
      if (o.format == format) {
         order[0] = o.r;
         order[1] = o.g;
         order[2] = o.b;
         order[3] = o.a;
         return true;
      }
   // order stays unset on this path, so a caller may use it only after a true result.
   return false;
}

} // namespace

bool isRGB(OSType format)
{
   int order[4];
   return rgbOrder(format, order);
}

// In the 4:2:2 formats two pixels share Cb and Cr, so writing one also replaces the chroma of the
// other; when x rises, the odd pixel's chroma is what remains. A format with no case leaves the
// row untouched.
void writePixel(OSType format, uint8_t* base, size_t rowBytes, int x, int y, const Pixel& p)
{
   uint8_t* row = base + size_t(y) * rowBytes;
   int order[4];
   if (rgbOrder(format, order)) {
      for (int i = 0; i < 4; ++i)
         row[4 * x + order[i]] = uint8_t(quantise(p.c[i], 255));
      return;
   }
   switch (format) {
   case kCVPixelFormatType_422YpCbCr8_yuvs:
   case kCVPixelFormatType_422YpCbCr8: {
      // Two pixels take four bytes. For x = 5 the pair starts at byte 8, and luma goes to byte 10
      // with yuvs or byte 11 without.
      uint8_t* pair = row + 4 * (x / 2);
      const bool yuvs = format == kCVPixelFormatType_422YpCbCr8_yuvs;
      pair[yuvs ? (x % 2) * 2 : 1 + (x % 2) * 2] = uint8_t(quantise(p.c[0], 255));
      pair[yuvs ? 1 : 0] = uint8_t(quantise(p.c[1], 255));
      pair[yuvs ? 3 : 2] = uint8_t(quantise(p.c[2], 255));
      break;
   }
   case kCVPixelFormatType_422YpCbCr10: {
      // Six pixels take 16 bytes. x = 8 is pixel 2 of the second group: luma sample 5, Cb sample
      // 4, Cr sample 6.
      uint8_t* group = row + 16 * (x / 6);
      writeV210Sample(group, v210Luma[x % 6], quantise(p.c[0], 1023));
      writeV210Sample(group, v210Cb[(x % 6) / 2], quantise(p.c[1], 1023));
      writeV210Sample(group, v210Cr[(x % 6) / 2], quantise(p.c[2], 1023));
      break;
   }
   case kCVPixelFormatType_422YpCbCr16: {
      // Two pixels take eight bytes as Cb, Y, Cr, Y, so luma lies at byte 2 for even x and byte 6
      // for odd x.
      uint8_t* pair = row + 8 * (x / 2);
      store16(pair, uint16_t(quantise(p.c[1], 65535)));
      store16(pair + 2 + 4 * (x % 2), uint16_t(quantise(p.c[0], 65535)));
      store16(pair + 4, uint16_t(quantise(p.c[2], 65535)));
      break;
   }
   case kCVPixelFormatType_444YpCbCr10:
      // Cr fills bits 22 to 31, Y bits 12 to 21 and Cb bits 2 to 11; the two lowest bits stay
      // zero.
      store32(row + 4 * x, quantise(p.c[2], 1023) << 22 | quantise(p.c[0], 1023) << 12 | quantise(p.c[1], 1023) << 2);
      break;
   case kCVPixelFormatType_4444AYpCbCr16: {
      // Alpha comes first here, which moves Y, Cb and Cr to bytes 2, 4 and 6.
      uint8_t* pixel = row + 8 * x;
      store16(pixel, uint16_t(quantise(p.c[3], 65535)));
      for (int i = 0; i < 3; ++i)
         store16(pixel + 2 + 2 * i, uint16_t(quantise(p.c[i], 65535)));
      break;
   }
   }
}

Pixel readPixel(OSType format, const uint8_t* base, size_t rowBytes, int x, int y)
{
   const uint8_t* row = base + size_t(y) * rowBytes;
   // Alpha starts at 1, so a format that stores none reads as opaque and matches a pattern made
   // without the ramp.
   Pixel p{{0, 0, 0, 1}};
   int order[4];
   if (rgbOrder(format, order)) {
      for (int i = 0; i < 4; ++i)
         p.c[i] = row[4 * x + order[i]] / 255.0;
      return p;
   }
   switch (format) {
   case kCVPixelFormatType_422YpCbCr8_yuvs:
   case kCVPixelFormatType_422YpCbCr8: {
      const uint8_t* pair = row + 4 * (x / 2);
      const bool yuvs = format == kCVPixelFormatType_422YpCbCr8_yuvs;
      p.c[0] = pair[yuvs ? (x % 2) * 2 : 1 + (x % 2) * 2] / 255.0;
      p.c[1] = pair[yuvs ? 1 : 0] / 255.0;
      p.c[2] = pair[yuvs ? 3 : 2] / 255.0;
      break;
   }
   case kCVPixelFormatType_422YpCbCr10: {
      const uint8_t* group = row + 16 * (x / 6);
      p.c[0] = readV210Sample(group, v210Luma[x % 6]);
      p.c[1] = readV210Sample(group, v210Cb[(x % 6) / 2]);
      p.c[2] = readV210Sample(group, v210Cr[(x % 6) / 2]);
      break;
   }
   case kCVPixelFormatType_422YpCbCr16: {
      const uint8_t* pair = row + 8 * (x / 2);
      p.c[1] = load16(pair) / 65535.0;
      p.c[0] = load16(pair + 2 + 4 * (x % 2)) / 65535.0;
      p.c[2] = load16(pair + 4) / 65535.0;
      break;
   }
   case kCVPixelFormatType_444YpCbCr10: {
      const uint32_t w = load32(row + 4 * x);
      p.c[0] = ((w >> 12) & 0x3ff) / 1023.0;
      p.c[1] = ((w >> 2) & 0x3ff) / 1023.0;
      p.c[2] = ((w >> 22) & 0x3ff) / 1023.0;
      break;
   }
   case kCVPixelFormatType_4444AYpCbCr16: {
      const uint8_t* pixel = row + 8 * x;
      p.c[3] = load16(pixel) / 65535.0;
      for (int i = 0; i < 3; ++i)
         p.c[i] = load16(pixel + 2 + 2 * i) / 65535.0;
      break;
   }
   }
   return p;
}

// u and v run from 0 in the first column and row to 1 in the last. A width or height of 1 uses 0,
// which avoids dividing by zero.
Pixel pattern(bool rgb, int x, int y, int width, int height, bool alphaRamp)
{
   const double u = width > 1 ? double(x) / (width - 1) : 0;
   const double v = height > 1 ? double(y) / (height - 1) : 0;
   // The ramp runs from 0.3 in the top row to 1 in the bottom one; the middle row of five gets 0.3
   // + 0.7 * 0.5 = 0.65.
   const double alpha = alphaRamp ? 0.3 + 0.7 * v : 1;
   if (rgb)
      return Pixel{{0.1 + 0.8 * u, 0.2 + 0.6 * v, 0.5, alpha}};
   return Pixel{{0.25 + 0.5 * u, 0.4 + 0.2 * v, 0.6 - 0.2 * u, alpha}};
}

// Returns null when the buffer cannot be created; otherwise the caller owns the one reference and
// must release it.
CVPixelBufferRef makePicture(OSType format, int width, int height, bool alphaRamp)
{
   CVPixelBufferRef picture = nullptr;
   if (CVPixelBufferCreate(kCFAllocatorDefault, size_t(width), size_t(height), format, nullptr, &picture) !=
       kCVReturnSuccess)
      return nullptr;
   auto* base = static_cast<uint8_t*>(CVPixelBufferGetBaseAddress(picture));
   // The row length is asked of the buffer, since rows may be padded beyond the pixels they hold.
   const size_t rowBytes = CVPixelBufferGetBytesPerRow(picture);
   for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
         writePixel(format, base, rowBytes, x, y, pattern(isRGB(format), x, y, width, height, alphaRamp));
   return picture;
}

// Needs a picture of at least one pixel, because the sums are divided by its area. For a format
// without alpha, pass alphaRamp as false: such pixels read as 1, and a ramp would count as a
// difference.
Difference compareWithPattern(CVPixelBufferRef picture, bool alphaRamp)
{
   const OSType format = CVPixelBufferGetPixelFormatType(picture);
   const int width = int(CVPixelBufferGetWidth(picture));
   const int height = int(CVPixelBufferGetHeight(picture));
   const auto* base = static_cast<const uint8_t*>(CVPixelBufferGetBaseAddress(picture));
   const size_t rowBytes = CVPixelBufferGetBytesPerRow(picture);
   Difference d{{0, 0, 0, 0}, {0, 0, 0, 0}};
   for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
         const Pixel got = readPixel(format, base, rowBytes, x, y);
         const Pixel want = pattern(isRGB(format), x, y, width, height, alphaRamp);
         for (int i = 0; i < 4; ++i) {
            const double e = std::fabs(got.c[i] - want.c[i]);
            d.mean[i] += e;
            d.max[i] = std::max(d.max[i], e);
         }
      }
   for (double& mean : d.mean)
      mean /= double(width) * height;
   return d;
}

// Drops the references that add took. Copies returned by at hold none of their own, so their
// output is good only while this object lives, unless the caller retains it.
Deliveries::~Deliveries()
{
   for (const Delivery& delivery : deliveries_)
      if (delivery.output)
         CFRelease(delivery.output);
}

void Deliveries::add(Delivery delivery)
{
   // Keeps the output alive after the callback returns; the stored entry owns this reference.
   if (delivery.output)
      CFRetain(delivery.output);
   std::lock_guard lock(mutex_);
   deliveries_.push_back(delivery);
}

size_t Deliveries::count() const
{
   std::lock_guard lock(mutex_);
   return deliveries_.size();
}

// Returns a copy made under the lock, since a push_back on another thread may move the elements.
// An index past the end throws std::out_of_range.
Delivery Deliveries::at(size_t index) const
{
   std::lock_guard lock(mutex_);
   return deliveries_.at(index);
}

bool Deliveries::waitFor(size_t n) const
{
   // The mutex is held only inside count, so callbacks can add deliveries between two checks.
   return ZbTest::waitFor([&] { return count() >= n; });
}

void Deliveries::compressionCallback(void* refCon, void* frameRefCon, OSStatus status, VTEncodeInfoFlags flags,
                                     CMSampleBufferRef sample)
{
   static_cast<Deliveries*>(refCon)->add({status, flags, sample, frameRefCon,
                                          CMSampleBufferGetPresentationTimeStamp(sample),
                                          std::this_thread::get_id()});
}

void Deliveries::decompressionCallback(void* refCon, void* frameRefCon, OSStatus status, VTDecodeInfoFlags flags,
                                       CVImageBufferRef picture, CMTime presentationTimeStamp, CMTime)
{
   static_cast<Deliveries*>(refCon)->add(
      {status, flags, picture, frameRefCon, presentationTimeStamp, std::this_thread::get_id()});
}

CMSampleBufferRef encodeOne(CMVideoCodecType codecType, CVPixelBufferRef picture)
{
   Deliveries deliveries;
   Held<CFDictionaryRef> attributes(pixelFormatAttributes(CVPixelBufferGetPixelFormatType(picture)));
   Held<VTCompressionSessionRef> session;
   if (VTCompressionSessionCreate(kCFAllocatorDefault, int32_t(CVPixelBufferGetWidth(picture)),
                                  int32_t(CVPixelBufferGetHeight(picture)), codecType, nullptr, attributes,
                                  kCFAllocatorDefault, Deliveries::compressionCallback, &deliveries,
                                  session.out()) != noErr)
      return nullptr;
   // Completing the frames has to come before the count, because the callback may run later and on
   // another thread. Anything but exactly one delivery counts as failure.
   if (VTCompressionSessionEncodeFrame(session, picture, CMTimeMake(0, 1), kCMTimeInvalid, nullptr, nullptr,
                                       nullptr) != noErr ||
       VTCompressionSessionCompleteFrames(session, kCMTimeInvalid) != noErr || deliveries.count() != 1)
      return nullptr;
   const Delivery delivery = deliveries.at(0);
   if (delivery.status != noErr || !delivery.output)
      return nullptr;
   // Takes a reference for the caller before deliveries goes out of scope and releases its own.
   // The caller must release the sample.
   return static_cast<CMSampleBufferRef>(const_cast<void*>(CFRetain(delivery.output)));
}

CFDictionaryRef pixelFormatAttributes(OSType format)
{
   CFMutableDictionaryRef attributes = CFDictionaryCreateMutable(kCFAllocatorDefault, 1, &kCFTypeDictionaryKeyCallBacks,
                                                                 &kCFTypeDictionaryValueCallBacks);
   const auto value = int32_t(format);
   CFNumberRef number = CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &value);
   CFDictionarySetValue(attributes, kCVPixelBufferPixelFormatTypeKey, number);
   // The dictionary retains the number through its value callbacks, so the local reference can go
   // at once. The dictionary itself belongs to the caller.
   CFRelease(number);
   return attributes;
}

OSStatus makeDecoder(CMVideoCodecType codecType, int width, int height, OSType format, Deliveries* deliveries,
                     VTDecompressionSessionRef* sessionOut)
{
   Held<CMVideoFormatDescriptionRef> description;
   const OSStatus status =
      CMVideoFormatDescriptionCreate(kCFAllocatorDefault, codecType, width, height, nullptr, description.out());
   if (status != noErr)
      return status;
   // A format of 0 means no attributes are passed, so no output format is asked for.
   Held<CFDictionaryRef> attributes(format ? pixelFormatAttributes(format) : nullptr);
   const VTDecompressionOutputCallbackRecord callback{Deliveries::decompressionCallback, deliveries};
   return VTDecompressionSessionCreate(kCFAllocatorDefault, description, nullptr, attributes, &callback,
                                       sessionOut);
}

} // namespace VideoTest
