#pragma once

#include "OS/PtrFwd.h"
#include "outside/plugins/CodecSpec.h"
#include "outside/plugins/FrameBufferRep.h"
#include "platform/VideoToolbox/VideoToolbox.h"
#include "zbd/Vellum/SingleInstanceCodec.h"

#include <cstdint>

namespace Apple {

// One decompression session of the video toolbox for one stream, kept in the decoder's
// codec pool. decodeFrame hands a frame to the session and returns; the frame completes on
// the session's thread (decompressionOutputCallback), possibly before decodeFrame returns.
class DecoderInstance : public SingleInstanceCodec
{
public:
   struct Size
   {
      uint32_t width;
      uint32_t height;
   };

   DecoderInstance();
   // Ends the session, which first completes the frames handed to it.
   ~DecoderInstance() override;

   // The pool's create function: an initialised instance, or null.
   static Zb::Ptr<CodecInstance> createCodecFn(const Zb::Ptr<FrameBufferRep>& frame);
   // The pool's compare function: one instance serves frames of one format and stream size.
   static bool codecCompareFn(const CodecSpec& a, const CodecSpec& b);

   // 1 when the session exists, 0 otherwise.
   int init(const Zb::Ptr<FrameBufferRep>& frame);
   // True when the frame was handed to the session; false when it was not, and then
   // nothing of the frame is kept.
   bool decodeFrame(const Zb::Ptr<FrameBufferRep>& frame);

   // The size a stream of width x height is decoded at for a requested width: halved while
   // the half is still at least the request (only for streams wider than 1440), then
   // widened to a multiple of 128 with the height scaled alike, never beyond the stream.
   static Size reducedSize(uint32_t width, uint32_t height, uint32_t requestedWidth);

private:
   CMVideoFormatDescriptionRef formatDescription_ = nullptr;
   VTDecompressionSessionRef session_ = nullptr;
};

// The sessions' output callback: makes the picture the frame's surface 0 and completes the
// frame (3 delivered, 4 failed).
void decompressionOutputCallback(void* decompressionOutputRefCon, void* sourceFrameRefCon, OSStatus status,
                                 VTDecodeInfoFlags infoFlags, CVImageBufferRef imageBuffer,
                                 CMTime presentationTimeStamp, CMTime presentationDuration);

} // namespace Apple
