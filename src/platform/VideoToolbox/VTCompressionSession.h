#pragma once

#include "platform/CoreFoundation/CFDictionary.h"
#include "platform/CoreMedia/CMFormatDescription.h"
#include "platform/CoreMedia/CMSampleBuffer.h"
#include "platform/CoreMedia/CMTime.h"
#include "platform/CoreVideo/CVPixelBuffer.h"
#include "platform/VideoToolbox/VTErrors.h"
#include "platform/VideoToolbox/VTSession.h"

// Compression sessions: turn pixel buffers into compressed samples of one codec type.
//
// Threads: every output callback runs on the session's own worker thread, never on the thread
// that called VTCompressionSessionEncodeFrame, one frame at a time and in the order the frames
// were handed in. A frame for which VTCompressionSessionEncodeFrame returns noErr gets exactly
// one callback (a failed frame: a non-zero status and a null sample buffer); a frame for which
// it returns an error gets none. The session retains each pixel buffer until that frame's
// callback has returned, so a buffer over caller's memory (CVPixelBufferCreateWithBytes) must
// stay valid until then.
//
// VTCompressionSessionCompleteFrames and VTCompressionSessionInvalidate wait until the frames
// handed in have had their callbacks; called from inside a callback they do not wait.
// Releasing the last reference invalidates the session.
using VTCompressionSessionRef = struct OpaqueVTCompressionSession*;

// sampleBuffer is not retained for the callee: retain it to keep it past the callback.
using VTCompressionOutputCallback = void (*)(void* outputCallbackRefCon, void* sourceFrameRefCon, OSStatus status,
                                             VTEncodeInfoFlags infoFlags, CMSampleBufferRef sampleBuffer);

// kVTCouldNotFindVideoEncoderErr when this machine has no encoder for codecType (see
// VTCopyVideoEncoderList); kVTParameterErr for sizes below 1 or a null callback or out pointer.
// The source attributes' kCVPixelBufferPixelFormatTypeKey tells which pixel format the frames
// will come in (it decides, for 4:4:4:4 codecs, whether alpha is coded); frames of any
// supported pixel format are accepted.
VT_EXPORT OSStatus VTCompressionSessionCreate(CFAllocatorRef allocator, int32_t width, int32_t height,
                                              CMVideoCodecType codecType, CFDictionaryRef encoderSpecification,
                                              CFDictionaryRef sourceImageBufferAttributes,
                                              CFAllocatorRef compressedDataAllocator,
                                              VTCompressionOutputCallback outputCallback, void* outputCallbackRefCon,
                                              VTCompressionSessionRef* compressionSessionOut);
// Queues one frame; does not wait for it to be compressed. A frame whose size differs from the
// session's is scaled. kVTPixelTransferNotSupportedErr for a pixel format that cannot be
// converted here; kVTInvalidSessionErr once invalidated.
VT_EXPORT OSStatus VTCompressionSessionEncodeFrame(VTCompressionSessionRef session, CVImageBufferRef imageBuffer,
                                                   CMTime presentationTimeStamp, CMTime duration,
                                                   CFDictionaryRef frameProperties, void* sourceFrameRefCon,
                                                   VTEncodeInfoFlags* infoFlagsOut);
// Delivers every pending frame (the codecs here hold none back, so the time stamp is not needed
// to choose which) and returns once their callbacks have run.
VT_EXPORT OSStatus VTCompressionSessionCompleteFrames(VTCompressionSessionRef session,
                                                      CMTime completeUntilPresentationTimeStamp);
// Completes the pending frames, then stops the session: later calls give kVTInvalidSessionErr.
VT_EXPORT void VTCompressionSessionInvalidate(VTCompressionSessionRef session);
