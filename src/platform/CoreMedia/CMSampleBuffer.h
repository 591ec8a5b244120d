#pragma once

#include "platform/CoreMedia/CMBlockBuffer.h"
#include "platform/CoreMedia/CMFormatDescription.h"
#include "platform/CoreMedia/CMTime.h"

// Sample buffers: compressed media samples (a block buffer, its format description, timing and
// sizes). Core-type objects: CFRetain and CFRelease apply; the buffer retains its block
// buffer and format description.
using CMSampleBufferRef = struct opaqueCMSampleBuffer*;

struct CMSampleTimingInfo
{
   CMTime duration;
   CMTime presentationTimeStamp;
   CMTime decodeTimeStamp;
};

using CMSampleBufferMakeDataReadyCallback = OSStatus (*)(CMSampleBufferRef sbuf, void* makeDataReadyRefcon);

constexpr OSStatus kCMSampleBufferError_AllocationFailed = -12730;
constexpr OSStatus kCMSampleBufferError_RequiredParameterMissing = -12731;
constexpr OSStatus kCMSampleBufferError_AlreadyHasDataBuffer = -12732;
constexpr OSStatus kCMSampleBufferError_BufferNotReady = -12733;
constexpr OSStatus kCMSampleBufferError_SampleIndexOutOfRange = -12734;
constexpr OSStatus kCMSampleBufferError_BufferHasNoSampleSizes = -12735;
constexpr OSStatus kCMSampleBufferError_BufferHasNoSampleTimingInfo = -12736;
constexpr OSStatus kCMSampleBufferError_ArrayTooSmall = -12737;
constexpr OSStatus kCMSampleBufferError_InvalidEntryCount = -12738;

// numSampleTimingEntries and numSampleSizeEntries are 0, 1 or numSamples; the arrays hold that
// many entries.
CM_EXPORT OSStatus CMSampleBufferCreate(CFAllocatorRef allocator, CMBlockBufferRef dataBuffer, Boolean dataReady,
                                        CMSampleBufferMakeDataReadyCallback makeDataReadyCallback,
                                        void* makeDataReadyRefcon, CMFormatDescriptionRef formatDescription,
                                        CMItemCount numSamples, CMItemCount numSampleTimingEntries,
                                        const CMSampleTimingInfo* sampleTimingArray, CMItemCount numSampleSizeEntries,
                                        const size_t* sampleSizeArray, CMSampleBufferRef* sampleBufferOut);
// The same with the data ready.
CM_EXPORT OSStatus CMSampleBufferCreateReady(CFAllocatorRef allocator, CMBlockBufferRef dataBuffer,
                                             CMFormatDescriptionRef formatDescription, CMItemCount numSamples,
                                             CMItemCount numSampleTimingEntries,
                                             const CMSampleTimingInfo* sampleTimingArray,
                                             CMItemCount numSampleSizeEntries, const size_t* sampleSizeArray,
                                             CMSampleBufferRef* sampleBufferOut);
// Not retained for the caller (the get rule).
CM_EXPORT CMBlockBufferRef CMSampleBufferGetDataBuffer(CMSampleBufferRef sbuf);
CM_EXPORT CMFormatDescriptionRef CMSampleBufferGetFormatDescription(CMSampleBufferRef sbuf);
CM_EXPORT CMItemCount CMSampleBufferGetNumSamples(CMSampleBufferRef sbuf);
CM_EXPORT Boolean CMSampleBufferDataIsReady(CMSampleBufferRef sbuf);
// Of the first sample; kCMTimeInvalid without timing.
CM_EXPORT CMTime CMSampleBufferGetPresentationTimeStamp(CMSampleBufferRef sbuf);
CM_EXPORT CMTime CMSampleBufferGetDuration(CMSampleBufferRef sbuf);
// Of sample `sampleIndex`; 0 out of range or without sizes.
CM_EXPORT size_t CMSampleBufferGetSampleSize(CMSampleBufferRef sbuf, CMItemCount sampleIndex);
CM_EXPORT size_t CMSampleBufferGetTotalSampleSize(CMSampleBufferRef sbuf);
