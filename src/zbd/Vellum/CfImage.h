#pragma once

#include "OS/iObject.h"
#include "platform/CoreVideo/CVPixelBuffer.h"

namespace Apple {

// One decoded picture of the toolbox, lent to the editor: while the object lives the pixel
// buffer stays retained and its memory locked in place.
class CfImage : public iObject
{
public:
   explicit CfImage(CVPixelBufferRef pixelBuffer);
   ~CfImage() override;
   CfImage(const CfImage&) = delete;
   CfImage& operator=(const CfImage&) = delete;

   CVPixelBufferRef getPixelBuffer() const { return pixelBuffer_; }

private:
   CVPixelBufferRef pixelBuffer_;
};

} // namespace Apple
