/*
 * Holds the table of supported packed pixel formats with the row size functions and converters it
 * refers to. findPixelFormat looks a code up; the entry names either a packed FFmpeg format that
 * matches it directly, or a planar one with a pair of functions that move samples between packed
 * rows and the planes of an AVFrame. The converters rearrange samples without scaling them and
 * allocate nothing, so the caller supplies planes of the right size, with chroma widths rounded up
 * for the 4:2:2 formats. The table is constant, so lookups share no changing state.
 */
#include "platform/CoreVideo/PixelFormats.h"

#include "platform/CoreVideo/CVPixelBuffer.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

// Copying with memcpy allows any address, aligned or not. The bytes are taken in the machine's
// order, so the little-endian layouts below rely on a little-endian machine.
uint32_t load32(const uint8_t* p)
{
   uint32_t v;
   std::memcpy(&v, p, sizeof(v));
   return v;
}

void store32(uint8_t* p, uint32_t v)
{
   std::memcpy(p, &v, sizeof(v));
}

// linesize counts bytes, so the offset is added before the cast to 16-bit samples. Widening y
// first keeps the product from overflowing an int.
uint16_t* row16(AVFrame* frame, int plane, int y)
{
   return reinterpret_cast<uint16_t*>(frame->data[plane] + ptrdiff_t(y) * frame->linesize[plane]);
}

const uint16_t* row16(const AVFrame* frame, int plane, int y)
{
   return reinterpret_cast<const uint16_t*>(frame->data[plane] + ptrdiff_t(y) * frame->linesize[plane]);
}

// Two pixels share four bytes, and an odd width takes a whole last pair: 5 pixels make 3 pairs, 12
// bytes.
size_t rowBytes2(size_t width)
{
   return (width + 1) / 2 * 4;
}

size_t rowBytes4(size_t width)
{
   return width * 4;
}

size_t rowBytes8(size_t width)
{
   return width * 8;
}

// Pairs as in rowBytes2 with samples twice as wide: 5 pixels take 24 bytes.
size_t rowBytesV216(size_t width)
{
   return (width + 1) / 2 * 8;
}

// 48 pixels in 128 bytes, rows in whole groups.
size_t rowBytesV210(size_t width)
{
   // 1920 pixels are exactly 40 groups, 5120 bytes; 1280 pixels need 27 groups, 3456 bytes.
   return (width + 47) / 48 * 128;
}

// 'v410': one little-endian word per pixel, Cr in bits 22-31, Y in 12-21, Cb in 2-11.
void unpackV410(const uint8_t* base, size_t rowBytes, int width, int height, AVFrame* planar)
{
   for (int y = 0; y < height; ++y) {
      const uint8_t* in = base + size_t(y) * rowBytes;
      uint16_t* luma = row16(planar, 0, y);
      uint16_t* cb = row16(planar, 1, y);
      uint16_t* cr = row16(planar, 2, y);
      for (int x = 0; x < width; ++x) {
         // Each pixel has its own Cb and Cr, so x indexes all three planes alike. Bits 0 and 1 of
         // the word are dropped.
         const uint32_t w = load32(in + 4 * x);
         cb[x] = uint16_t((w >> 2) & 0x3ff);
         luma[x] = uint16_t((w >> 12) & 0x3ff);
         cr[x] = uint16_t((w >> 22) & 0x3ff);
      }
   }
}

void packV410(const AVFrame* planar, uint8_t* base, size_t rowBytes, int width, int height)
{
   for (int y = 0; y < height; ++y) {
      uint8_t* out = base + size_t(y) * rowBytes;
      const uint16_t* luma = row16(planar, 0, y);
      const uint16_t* cb = row16(planar, 1, y);
      const uint16_t* cr = row16(planar, 2, y);
      // The masks keep a sample above 10 bits from spilling into its neighbour. Cr is widened to
      // unsigned before the shift because its top bit lands in bit 31. Bits 0 and 1 are written as
      // zero.
      for (int x = 0; x < width; ++x)
         store32(out + 4 * x, uint32_t(cr[x] & 0x3ff) << 22 | uint32_t(luma[x] & 0x3ff) << 12 |
                                 uint32_t(cb[x] & 0x3ff) << 2);
   }
}

// 'v210': groups of six pixels in four little-endian words of three 10-bit samples each:
// Cb0 Y0 Cr0 | Y1 Cb1 Y2 | Cr1 Y3 Cb2 | Y4 Cr2 Y5.
void unpackV210(const uint8_t* base, size_t rowBytes, int width, int height, AVFrame* planar)
{
   // One Cb and Cr pair serves two pixels, and an odd last pixel still has its own: width 7 gives
   // 4.
   const int chromaWidth = (width + 1) / 2;
   for (int y = 0; y < height; ++y) {
      const uint8_t* in = base + size_t(y) * rowBytes;
      uint16_t* luma = row16(planar, 0, y);
      uint16_t* cb = row16(planar, 1, y);
      uint16_t* cr = row16(planar, 2, y);
      // Reads all 16 bytes of a group even when the width ends inside it, so the row must be at
      // least as long as rowBytesV210 says.
      for (int x = 0; x < width; x += 6, in += 16) {
         uint16_t s[12];
         for (int k = 0; k < 4; ++k) {
            const uint32_t w = load32(in + 4 * k);
            s[3 * k] = uint16_t(w & 0x3ff);
            s[3 * k + 1] = uint16_t((w >> 10) & 0x3ff);
            s[3 * k + 2] = uint16_t((w >> 20) & 0x3ff);
         }
         // Luma sits at the odd places of the twelve samples; the even places alternate between Cb
         // and Cr.
         const uint16_t ys[6] = {s[1], s[3], s[5], s[7], s[9], s[11]};
         const uint16_t cbs[3] = {s[0], s[4], s[8]};
         const uint16_t crs[3] = {s[2], s[6], s[10]};
         // The limits cut off the filler of a partial group. At width 8 the second group (x = 6)
         // stores two luma samples and, from chroma index 3, one Cb and one Cr.
         for (int i = 0; i < 6 && x + i < width; ++i)
            luma[x + i] = ys[i];
         for (int i = 0; i < 3 && x / 2 + i < chromaWidth; ++i) {
            cb[x / 2 + i] = cbs[i];
            cr[x / 2 + i] = crs[i];
         }
      }
   }
}

void packV210(const AVFrame* planar, uint8_t* base, size_t rowBytes, int width, int height)
{
   const int chromaWidth = (width + 1) / 2;
   for (int y = 0; y < height; ++y) {
      uint8_t* out = base + size_t(y) * rowBytes;
      const uint16_t* luma = row16(planar, 0, y);
      const uint16_t* cb = row16(planar, 1, y);
      const uint16_t* cr = row16(planar, 2, y);
      // A last, partial group repeats its last pixel.
      auto at = [](const uint16_t* p, int i, int n) { return uint32_t(p[std::min(i, n - 1)] & 0x3ff); };
      // Writes only the groups that hold pixels. At width 1280 that is 214 groups, 3424 bytes, and
      // the other 32 bytes of the 3456-byte row keep their content.
      for (int x = 0; x < width; x += 6, out += 16) {
         const int c = x / 2;
         // The twelve samples in stream order. At width 8 the second group takes luma 6, 7, 7, 7,
         // 7, 7 and chroma index 3 three times.
         const uint32_t s[12] = {at(cb, c, chromaWidth),     at(luma, x, width),
                                 at(cr, c, chromaWidth),     at(luma, x + 1, width),
                                 at(cb, c + 1, chromaWidth), at(luma, x + 2, width),
                                 at(cr, c + 1, chromaWidth), at(luma, x + 3, width),
                                 at(cb, c + 2, chromaWidth), at(luma, x + 4, width),
                                 at(cr, c + 2, chromaWidth), at(luma, x + 5, width)};
         // Packs three samples per word from the low bits up and leaves bits 30 and 31 zero.
         for (int k = 0; k < 4; ++k)
            store32(out + 4 * k, s[3 * k] | s[3 * k + 1] << 10 | s[3 * k + 2] << 20);
      }
   }
}

// 'v216': Cb Y0 Cr Y1, 16-bit little-endian samples.
void unpackV216(const uint8_t* base, size_t rowBytes, int width, int height, AVFrame* planar)
{
   for (int y = 0; y < height; ++y) {
      // The row is read in place as 16-bit units, so base and rowBytes must both be even.
      const auto* in = reinterpret_cast<const uint16_t*>(base + size_t(y) * rowBytes);
      uint16_t* luma = row16(planar, 0, y);
      uint16_t* cb = row16(planar, 1, y);
      uint16_t* cr = row16(planar, 2, y);
      for (int x = 0; x < width; x += 2, in += 4) {
         cb[x / 2] = in[0];
         luma[x] = in[1];
         cr[x / 2] = in[2];
         // With an odd width the last pair's second luma is filler, and storing it would write
         // past the picture's width.
         if (x + 1 < width)
            luma[x + 1] = in[3];
      }
   }
}

void packV216(const AVFrame* planar, uint8_t* base, size_t rowBytes, int width, int height)
{
   for (int y = 0; y < height; ++y) {
      auto* out = reinterpret_cast<uint16_t*>(base + size_t(y) * rowBytes);
      const uint16_t* luma = row16(planar, 0, y);
      const uint16_t* cb = row16(planar, 1, y);
      const uint16_t* cr = row16(planar, 2, y);
      for (int x = 0; x < width; x += 2, out += 4) {
         out[0] = cb[x / 2];
         out[1] = luma[x];
         out[2] = cr[x / 2];
         // An odd width repeats its last luma to complete the pair.
         out[3] = x + 1 < width ? luma[x + 1] : luma[x];
      }
   }
}

// 'y416': A Y Cb Cr, 16-bit little-endian samples; alpha is the planar form's fourth plane.
void unpackY416(const uint8_t* base, size_t rowBytes, int width, int height, AVFrame* planar)
{
   for (int y = 0; y < height; ++y) {
      const auto* in = reinterpret_cast<const uint16_t*>(base + size_t(y) * rowBytes);
      uint16_t* luma = row16(planar, 0, y);
      uint16_t* cb = row16(planar, 1, y);
      uint16_t* cr = row16(planar, 2, y);
      // The frame must have a fourth plane, as large as the luma plane; packY416 reads alpha back
      // from the same place.
      uint16_t* alpha = row16(planar, 3, y);
      for (int x = 0; x < width; ++x, in += 4) {
         alpha[x] = in[0];
         luma[x] = in[1];
         cb[x] = in[2];
         cr[x] = in[3];
      }
   }
}

void packY416(const AVFrame* planar, uint8_t* base, size_t rowBytes, int width, int height)
{
   for (int y = 0; y < height; ++y) {
      auto* out = reinterpret_cast<uint16_t*>(base + size_t(y) * rowBytes);
      const uint16_t* luma = row16(planar, 0, y);
      const uint16_t* cb = row16(planar, 1, y);
      const uint16_t* cr = row16(planar, 2, y);
      const uint16_t* alpha = row16(planar, 3, y);
      for (int x = 0; x < width; ++x, out += 4) {
         out[0] = alpha[x];
         out[1] = luma[x];
         out[2] = cb[x];
         out[3] = cr[x];
      }
   }
}

constexpr AVPixelFormat none = AV_PIX_FMT_NONE;

// Entries are filled by position, so their order must follow PixelFormatInfo. An entry has either
// a direct format and null converters, or a planar format and both converters. The first flag is
// true for the formats that carry alpha, the second for the RGB ones. Adding an entry also makes
// CVPixelFormatIsSupported and the owning create calls accept its code.
const PixelFormatInfo formats[] = {
   {kCVPixelFormatType_32ARGB, AV_PIX_FMT_ARGB, none, true, true, rowBytes4, nullptr, nullptr},
   {kCVPixelFormatType_32BGRA, AV_PIX_FMT_BGRA, none, true, true, rowBytes4, nullptr, nullptr},
   {kCVPixelFormatType_32ABGR, AV_PIX_FMT_ABGR, none, true, true, rowBytes4, nullptr, nullptr},
   {kCVPixelFormatType_32RGBA, AV_PIX_FMT_RGBA, none, true, true, rowBytes4, nullptr, nullptr},
   {kCVPixelFormatType_422YpCbCr8, AV_PIX_FMT_UYVY422, none, false, false, rowBytes2, nullptr, nullptr},
   {kCVPixelFormatType_422YpCbCr8_yuvs, AV_PIX_FMT_YUYV422, none, false, false, rowBytes2, nullptr, nullptr},
   {kCVPixelFormatType_422YpCbCr10, none, AV_PIX_FMT_YUV422P10LE, false, false, rowBytesV210, unpackV210, packV210},
   {kCVPixelFormatType_422YpCbCr16, none, AV_PIX_FMT_YUV422P16LE, false, false, rowBytesV216, unpackV216, packV216},
   {kCVPixelFormatType_444YpCbCr10, none, AV_PIX_FMT_YUV444P10LE, false, false, rowBytes4, unpackV410, packV410},
   {kCVPixelFormatType_4444AYpCbCr16, none, AV_PIX_FMT_YUVA444P16LE, true, false, rowBytes8, unpackY416, packY416},
};

} // namespace

// The result points into the constant table, so it stays valid for the whole run and must not be
// freed. An unknown code gives null, which createOwned reports as kCVReturnInvalidPixelFormat.
const PixelFormatInfo* findPixelFormat(OSType code)
{
   for (const PixelFormatInfo& format : formats)
      if (format.code == code)
         return &format;
   return nullptr;
}
