/*
 * Pairs the lock and retain of a pixel buffer with the matching unlock and release.
 */
#include "zbd/Vellum/CfImage.h"

namespace Apple {

CfImage::CfImage(CVPixelBufferRef pixelBuffer)
   : pixelBuffer_(pixelBuffer)
{
   CVPixelBufferLockBaseAddress(pixelBuffer_, 0);
   CVPixelBufferRetain(pixelBuffer_);
}

CfImage::~CfImage()
{
   // Unlocked before the release, which may free the buffer.
   CVPixelBufferUnlockBaseAddress(pixelBuffer_, 0);
   CVPixelBufferRelease(pixelBuffer_);
}

} // namespace Apple
