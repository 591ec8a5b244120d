#pragma once

#include "outside/plugins/MediaBufferImpl.h"
#include "outside/plugins/Surface.h"
#include "outside/plugins/VideoCompressionInfo.h"
#include "platform/VideoToolbox/VideoToolbox.h"
#include "zbd/Vellum/SingleInstanceCodec.h"

#include <cstdint>

namespace Apple {

// One compression session of the video toolbox, encoding one stream. compress runs on the
// thread that holds the instance and does not wait: each frame is encoded on the session's
// thread, whose output callback fills and signals the frame's media buffer.
class EncoderInstance : public SingleInstanceCodec
{
public:
   EncoderInstance();
   // Ends the session, which first completes the frames handed to it.
   ~EncoderInstance() override;

   // 1 when the picture was handed to the session (its media buffer is signalled once it is
   // encoded, without memory when encoding failed); 3 when it was not, and buffer is then
   // already signalled without memory. The picture's memory must stay valid until then.
   int compress(const Zb::Image::Surface& surface, Zb::Ptr<MediaBufferImpl>& buffer) override;
   // 1 when the session exists, 0 otherwise.
   virtual int initialise(const VideoCompressionInfo& info);

   static void compressionOutputCallback(void* outputCallbackRefCon, void* sourceFrameRefCon, OSStatus status,
                                         VTEncodeInfoFlags infoFlags, CMSampleBufferRef sampleBuffer);

   CMTime getNextPresentationTime() const { return nextPresentationTime_; }
   CMVideoFormatDescriptionRef getFormatDescription() const { return formatDescription_; }
   uint32_t getSourcePixelFormat() const { return sourcePixelFormat_; }

private:
   CMTime nextPresentationTime_;
   CMVideoFormatDescriptionRef formatDescription_ = nullptr;
   VTCompressionSessionRef session_ = nullptr;
   uint32_t sourcePixelFormat_ = 0;
};

} // namespace Apple
