/*
 * Implements counted pixel buffers that either own aligned memory or wrap the caller's.
 * createOwned serves both owning variants and CVPixelBufferCreateWithBytes the wrapping one; both
 * fill the same __CVBuffer, which the getters read back, answering 0 or null for a null buffer.
 * Format rules such as the minimum row size come from findPixelFormat. After creation only the
 * lock count changes, and the destructor either calls the release callback or frees the owned
 * memory.
 */
#include "platform/CoreVideo/CVPixelBuffer.h"

#include "platform/CoreVideo/CVPixelBufferInternal.h"
#include "platform/CoreVideo/PixelFormats.h"

#include <atomic>
#include <cstring>
#include <limits>
#include <new>

namespace {

// Rows start on 64-byte boundaries, which suits every vector unit libswscale uses.
constexpr size_t rowAlignment = 64;
// Sizes are kept within what the converters' int arithmetic holds.
constexpr size_t sizeLimit = 1 << 15;

// The result is held by a constant for the life of the process, so nothing releases it.
CFStringRef makeKey(const char* text)
{
   return CFStringCreateWithCString(kCFAllocatorDefault, text, kCFStringEncodingUTF8);
}

} // namespace

const CFStringRef kCVPixelBufferPixelFormatTypeKey = makeKey("PixelFormatType");
const CFStringRef kCVPixelBufferWidthKey = makeKey("Width");
const CFStringRef kCVPixelBufferHeightKey = makeKey("Height");

struct __CVBuffer : __CFType
{
   // One of the two steps applies: owned buffers have no callback, and wrapped ones have a null
   // allocation, which operator delete ignores.
   ~__CVBuffer() override
   {
      if (releaseCallback)
         releaseCallback(releaseRefCon, base);
      ::operator delete(allocation);
   }

   size_t width = 0;
   size_t height = 0;
   size_t bytesPerRow = 0;
   OSType pixelFormat = 0;
   uint8_t* base = nullptr;
   // Memory the buffer owns (base lies inside it, aligned); null over caller's memory.
   void* allocation = nullptr;
   CVPixelBufferReleaseBytesCallback releaseCallback = nullptr;
   void* releaseRefCon = nullptr;
   // Atomic so that several threads may lock and unlock at once. It counts only and does not guard
   // the pixels.
   std::atomic<int> lockCount{0};
};

namespace {

// The out pointer is nulled before the other checks, so a failed call leaves null there. An
// unknown format is reported ahead of a bad size.
CVReturn createOwned(size_t width, size_t height, OSType pixelFormatType, bool zeroed, CVPixelBufferRef* pixelBufferOut)
{
   if (!pixelBufferOut)
      return kCVReturnInvalidArgument;
   *pixelBufferOut = nullptr;
   const PixelFormatInfo* format = findPixelFormat(pixelFormatType);
   if (!format)
      return kCVReturnInvalidPixelFormat;
   if (width == 0 || height == 0 || width > sizeLimit || height > sizeLimit)
      return kCVReturnInvalidSize;
   // Rounds the row up to the alignment. A 32BGRA row of 100 pixels needs 400 bytes: (400 + 63) /
   // 64 = 7 units, so 448.
   const size_t bytesPerRow = (format->rowBytes(width) + rowAlignment - 1) / rowAlignment * rowAlignment;
   const size_t size = bytesPerRow * height;
   // The extra 64 bytes leave room to move the base up to an aligned address. The nothrow form
   // turns a failure into a return code.
   void* allocation = ::operator new(size + rowAlignment, std::nothrow);
   if (!allocation)
      return kCVReturnAllocationFailed;
   auto* buffer = new __CVBuffer;
   buffer->width = width;
   buffer->height = height;
   buffer->bytesPerRow = bytesPerRow;
   buffer->pixelFormat = pixelFormatType;
   buffer->allocation = allocation;
   const auto address = reinterpret_cast<uintptr_t>(allocation);
   // Moves up by 63 bytes at most: an address ending in 0x10 goes to 0x40, 48 bytes on, and `size`
   // bytes still fit behind it.
   buffer->base = reinterpret_cast<uint8_t*>((address + rowAlignment - 1) / rowAlignment * rowAlignment);
   if (zeroed)
      std::memset(buffer->base, 0, size);
   *pixelBufferOut = buffer;
   return kCVReturnSuccess;
}

} // namespace

Boolean CVPixelFormatIsSupported(OSType pixelFormatType)
{
   return findPixelFormat(pixelFormatType) != nullptr;
}

// The bare minimum, without the 64-byte rounding of owned buffers: 32BGRA at width 100 gives 400
// here, but such a buffer has rows of 448.
size_t CVPixelFormatGetMinimumBytesPerRow(OSType pixelFormatType, size_t width)
{
   const PixelFormatInfo* format = findPixelFormat(pixelFormatType);
   return format ? format->rowBytes(width) : 0;
}

CVReturn CVPixelBufferCreate(CFAllocatorRef, size_t width, size_t height, OSType pixelFormatType, CFDictionaryRef,
                             CVPixelBufferRef* pixelBufferOut)
{
   return createOwned(width, height, pixelFormatType, true, pixelBufferOut);
}

CVReturn CVPixelBufferCreateUninitialised(size_t width, size_t height, OSType pixelFormatType,
                                          CVPixelBufferRef* pixelBufferOut)
{
   return createOwned(width, height, pixelFormatType, false, pixelBufferOut);
}

CVReturn CVPixelBufferCreateWithBytes(CFAllocatorRef, size_t width, size_t height, OSType pixelFormatType,
                                      void* baseAddress, size_t bytesPerRow,
                                      CVPixelBufferReleaseBytesCallback releaseCallback, void* releaseRefCon,
                                      CFDictionaryRef, CVPixelBufferRef* pixelBufferOut)
{
   if (!pixelBufferOut)
      return kCVReturnInvalidArgument;
   *pixelBufferOut = nullptr;
   if (!baseAddress)
      return kCVReturnInvalidArgument;
   if (width == 0 || height == 0 || width > sizeLimit || height > sizeLimit ||
       bytesPerRow > size_t(std::numeric_limits<int>::max()))
      return kCVReturnInvalidSize;
   // A format unknown here is still wrapped, as the platform does; it just cannot be converted.
   if (const PixelFormatInfo* format = findPixelFormat(pixelFormatType); format && bytesPerRow < format->rowBytes(width))
      return kCVReturnInvalidArgument;
   // The failures above return without calling releaseCallback, so the caller still has to free
   // its memory then. The allocation field stays null, which keeps the destructor from freeing
   // memory that is not the buffer's.
   auto* buffer = new __CVBuffer;
   buffer->width = width;
   buffer->height = height;
   buffer->bytesPerRow = bytesPerRow;
   buffer->pixelFormat = pixelFormatType;
   buffer->base = static_cast<uint8_t*>(baseAddress);
   buffer->releaseCallback = releaseCallback;
   buffer->releaseRefCon = releaseRefCon;
   *pixelBufferOut = buffer;
   return kCVReturnSuccess;
}

CVBufferRef CVBufferRetain(CVBufferRef buffer)
{
   return static_cast<CVBufferRef>(const_cast<void*>(CFRetain(buffer)));
}

void CVBufferRelease(CVBufferRef buffer)
{
   if (buffer)
      CFRelease(buffer);
}

CVPixelBufferRef CVPixelBufferRetain(CVPixelBufferRef pixelBuffer)
{
   return CVBufferRetain(pixelBuffer);
}

void CVPixelBufferRelease(CVPixelBufferRef pixelBuffer)
{
   CVBufferRelease(pixelBuffer);
}

// The flags are ignored, so read-only and writing locks count alike and do not exclude one
// another.
CVReturn CVPixelBufferLockBaseAddress(CVPixelBufferRef pixelBuffer, CVPixelBufferLockFlags)
{
   if (!pixelBuffer)
      return kCVReturnInvalidArgument;
   pixelBuffer->lockCount.fetch_add(1);
   return kCVReturnSuccess;
}

CVReturn CVPixelBufferUnlockBaseAddress(CVPixelBufferRef pixelBuffer, CVPixelBufferLockFlags)
{
   if (!pixelBuffer)
      return kCVReturnInvalidArgument;
   // Test and decrement must be one step. When another thread changes the count, the exchange
   // fails, reloads `count` and the test runs again; of two threads unlocking a count of 1, one
   // succeeds and the other gets the error.
   int count = pixelBuffer->lockCount.load();
   do {
      if (count <= 0)
         return kCVReturnError;
   } while (!pixelBuffer->lockCount.compare_exchange_weak(count, count - 1));
   return kCVReturnSuccess;
}

// Returns the address whether or not the buffer is locked.
void* CVPixelBufferGetBaseAddress(CVPixelBufferRef pixelBuffer)
{
   return pixelBuffer ? pixelBuffer->base : nullptr;
}

size_t CVPixelBufferGetBytesPerRow(CVPixelBufferRef pixelBuffer)
{
   return pixelBuffer ? pixelBuffer->bytesPerRow : 0;
}

size_t CVPixelBufferGetWidth(CVPixelBufferRef pixelBuffer)
{
   return pixelBuffer ? pixelBuffer->width : 0;
}

size_t CVPixelBufferGetHeight(CVPixelBufferRef pixelBuffer)
{
   return pixelBuffer ? pixelBuffer->height : 0;
}

OSType CVPixelBufferGetPixelFormatType(CVPixelBufferRef pixelBuffer)
{
   return pixelBuffer ? pixelBuffer->pixelFormat : 0;
}

// Includes the padding at row ends: an owned 32BGRA buffer of 100 by 10 gives 4480, not 4000.
size_t CVPixelBufferGetDataSize(CVPixelBufferRef pixelBuffer)
{
   return pixelBuffer ? pixelBuffer->height * pixelBuffer->bytesPerRow : 0;
}

// One base address and one row size describe the whole picture, so the answer is the same for any
// buffer.
Boolean CVPixelBufferIsPlanar(CVPixelBufferRef)
{
   return false;
}
