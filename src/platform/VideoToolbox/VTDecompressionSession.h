#pragma once

#include "platform/CoreFoundation/CFDictionary.h"
#include "platform/CoreMedia/CMFormatDescription.h"
#include "platform/CoreMedia/CMSampleBuffer.h"
#include "platform/CoreMedia/CMTime.h"
#include "platform/CoreVideo/CVPixelBuffer.h"
#include "platform/VideoToolbox/VTDecompressionProperties.h"
#include "platform/VideoToolbox/VTErrors.h"
#include "platform/VideoToolbox/VTSession.h"

// Decompression sessions: turn compressed samples into pixel buffers.
//
// Threads: every output callback runs on the session's own worker thread, never on the thread
// that called VTDecompressionSessionDecodeFrame, one frame at a time and in the order the
// samples were handed in. With kVTDecodeFrame_EnableAsynchronousDecompression the call returns
// at once (the callback may run before or after it returns); without it, the call returns once
// the frame's callback has run. A frame for which VTDecompressionSessionDecodeFrame returns
// noErr gets exactly one callback (a failed frame: a non-zero status and a null image buffer);
// a frame for which it returns an error gets none. The sample buffer is retained until the
// frame has been decoded.
//
// The picture's size is the stream's, or the size set by
// kVTDecompressionPropertyKey_ReducedResolutionDecode when that is smaller in both dimensions.
// Its pixel format is the destination attributes' kCVPixelBufferPixelFormatTypeKey, or when
// none is given the codec's own: 'v216' for 4:2:2 streams, 'y416' for 4:4:4:4 streams.
//
// VTDecompressionSessionWaitForAsynchronousFrames, VTDecompressionSessionFinishDelayedFrames and
// VTDecompressionSessionInvalidate wait until the frames handed in have had their callbacks;
// called from inside a callback they do not wait. Releasing the last reference invalidates
// the session.
using VTDecompressionSessionRef = struct OpaqueVTDecompressionSession*;

// imageBuffer is not retained for the callee: retain it to keep it past the callback.
using VTDecompressionOutputCallback = void (*)(void* decompressionOutputRefCon, void* sourceFrameRefCon,
                                               OSStatus status, VTDecodeInfoFlags infoFlags,
                                               CVImageBufferRef imageBuffer, CMTime presentationTimeStamp,
                                               CMTime presentationDuration);

struct VTDecompressionOutputCallbackRecord
{
   VTDecompressionOutputCallback decompressionOutputCallback;
   void* decompressionOutputRefCon;
};

// kVTCouldNotFindVideoDecoderErr when this machine has no decoder for the description's codec
// type; kVTPixelTransferNotSupportedErr for a destination pixel format that cannot be made here;
// kVTParameterErr for a null description, callback or out pointer.
VT_EXPORT OSStatus VTDecompressionSessionCreate(CFAllocatorRef allocator,
                                                CMVideoFormatDescriptionRef videoFormatDescription,
                                                CFDictionaryRef videoDecoderSpecification,
                                                CFDictionaryRef destinationImageBufferAttributes,
                                                const VTDecompressionOutputCallbackRecord* outputCallback,
                                                VTDecompressionSessionRef* decompressionSessionOut);
// kVTParameterErr for a null sample or one without data; kVTInvalidSessionErr once invalidated.
// A sample that does not decode arrives in the callback with kVTVideoDecoderBadDataErr.
VT_EXPORT OSStatus VTDecompressionSessionDecodeFrame(VTDecompressionSessionRef session, CMSampleBufferRef sampleBuffer,
                                                     VTDecodeFrameFlags decodeFlags, void* sourceFrameRefCon,
                                                     VTDecodeInfoFlags* infoFlagsOut);
VT_EXPORT OSStatus VTDecompressionSessionFinishDelayedFrames(VTDecompressionSessionRef session);
VT_EXPORT OSStatus VTDecompressionSessionWaitForAsynchronousFrames(VTDecompressionSessionRef session);
// Completes the pending frames, then stops the session: later calls give kVTInvalidSessionErr.
VT_EXPORT void VTDecompressionSessionInvalidate(VTDecompressionSessionRef session);
