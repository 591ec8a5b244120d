/*
 * Bundles media samples with their format, timing and sizes, and answers queries about them.
 * CMSampleBufferCreate checks the counts and arrays first, then retains the two objects and copies
 * the arrays, so the caller may free its arrays afterwards. CMSampleBufferCreateReady goes through
 * the same path. The getters compute from the stored entries, where a single timing or size entry
 * can stand for all samples, and they accept a null buffer.
 */
#include "platform/CoreMedia/CMSampleBuffer.h"

#include <vector>

struct opaqueCMSampleBuffer : __CFType
{
   ~opaqueCMSampleBuffer() override
   {
      if (dataBuffer)
         CFRelease(dataBuffer);
      if (formatDescription)
         CFRelease(formatDescription);
   }

   CMBlockBufferRef dataBuffer = nullptr;
   CMFormatDescriptionRef formatDescription = nullptr;
   bool dataReady = false;
   CMItemCount numSamples = 0;
   // Holds 0, 1 or numSamples entries, as does `sizes`; the getters index and scale on the
   // strength of that.
   std::vector<CMSampleTimingInfo> timing;
   std::vector<size_t> sizes;
};

namespace {

// With 5 samples, counts of 0, 1 and 5 pass and 3 fails. A count of 1 passes whatever numSamples
// is.
bool validEntryCount(CMItemCount entries, CMItemCount numSamples)
{
   return entries == 0 || entries == 1 || entries == numSamples;
}

} // namespace

OSStatus CMSampleBufferCreate(CFAllocatorRef, CMBlockBufferRef dataBuffer, Boolean dataReady,
                              CMSampleBufferMakeDataReadyCallback, void*, CMFormatDescriptionRef formatDescription,
                              CMItemCount numSamples, CMItemCount numSampleTimingEntries,
                              const CMSampleTimingInfo* sampleTimingArray, CMItemCount numSampleSizeEntries,
                              const size_t* sampleSizeArray, CMSampleBufferRef* sampleBufferOut)
{
   // The output is cleared before the other checks, so their failures leave it null.
   if (!sampleBufferOut)
      return kCMSampleBufferError_RequiredParameterMissing;
   *sampleBufferOut = nullptr;
   if (numSamples < 0 || numSampleTimingEntries < 0 || numSampleSizeEntries < 0 ||
       !validEntryCount(numSampleTimingEntries, numSamples) || !validEntryCount(numSampleSizeEntries, numSamples))
      return kCMSampleBufferError_InvalidEntryCount;
   // An array may be null when its count is 0.
   if ((numSampleTimingEntries && !sampleTimingArray) || (numSampleSizeEntries && !sampleSizeArray))
      return kCMSampleBufferError_RequiredParameterMissing;

   // Allocation waits until the checks are done, so the error returns above have nothing to
   // release.
   auto* sample = new opaqueCMSampleBuffer;
   if (dataBuffer)
      sample->dataBuffer = static_cast<CMBlockBufferRef>(const_cast<void*>(CFRetain(dataBuffer)));
   if (formatDescription)
      sample->formatDescription = static_cast<CMFormatDescriptionRef>(CFRetain(formatDescription));
   sample->dataReady = dataReady;
   sample->numSamples = numSamples;
   // With a count of 0 the range is empty even for a null array, and the vector stays empty.
   sample->timing.assign(sampleTimingArray, sampleTimingArray + numSampleTimingEntries);
   sample->sizes.assign(sampleSizeArray, sampleSizeArray + numSampleSizeEntries);
   *sampleBufferOut = sample;
   return noErr;
}

OSStatus CMSampleBufferCreateReady(CFAllocatorRef allocator, CMBlockBufferRef dataBuffer,
                                   CMFormatDescriptionRef formatDescription, CMItemCount numSamples,
                                   CMItemCount numSampleTimingEntries, const CMSampleTimingInfo* sampleTimingArray,
                                   CMItemCount numSampleSizeEntries, const size_t* sampleSizeArray,
                                   CMSampleBufferRef* sampleBufferOut)
{
   return CMSampleBufferCreate(allocator, dataBuffer, true, nullptr, nullptr, formatDescription, numSamples,
                               numSampleTimingEntries, sampleTimingArray, numSampleSizeEntries, sampleSizeArray,
                               sampleBufferOut);
}

CMBlockBufferRef CMSampleBufferGetDataBuffer(CMSampleBufferRef sbuf)
{
   return sbuf ? sbuf->dataBuffer : nullptr;
}

CMFormatDescriptionRef CMSampleBufferGetFormatDescription(CMSampleBufferRef sbuf)
{
   return sbuf ? sbuf->formatDescription : nullptr;
}

CMItemCount CMSampleBufferGetNumSamples(CMSampleBufferRef sbuf)
{
   return sbuf ? sbuf->numSamples : 0;
}

Boolean CMSampleBufferDataIsReady(CMSampleBufferRef sbuf)
{
   return sbuf && sbuf->dataReady;
}

// Takes the first stored entry, which need not be the earliest presentation time.
CMTime CMSampleBufferGetPresentationTimeStamp(CMSampleBufferRef sbuf)
{
   return sbuf && !sbuf->timing.empty() ? sbuf->timing.front().presentationTimeStamp : kCMTimeInvalid;
}

// One entry is scaled by the sample count: 30 samples of 1001/30000 give 30030/30000. Several
// entries are added up: 100/600 and 200/600 give 300/600.
CMTime CMSampleBufferGetDuration(CMSampleBufferRef sbuf)
{
   if (!sbuf || sbuf->timing.empty())
      return kCMTimeInvalid;
   const CMTime first = sbuf->timing.front().duration;
   // One entry stands for every sample.
   if (sbuf->timing.size() == 1 && CMTIME_IS_VALID(first) && sbuf->numSamples > 1)
      return CMTime{first.value * sbuf->numSamples, first.timescale, first.flags, first.epoch};
   // A lone sample, or an invalid entry, is returned unscaled.
   if (sbuf->timing.size() == 1)
      return first;
   CMTime sum = first;
   for (size_t i = 1; i < sbuf->timing.size(); ++i) {
      const CMTime d = sbuf->timing[i].duration;
      // Values add up only over a common timescale; 1/30 followed by 1/60 gives kCMTimeInvalid,
      // with no conversion tried. The sum keeps the first entry's flags, so an invalid first entry
      // cannot yield a valid total.
      if (!CMTIME_IS_VALID(d) || d.timescale != sum.timescale)
         return kCMTimeInvalid;
      sum.value += d.value;
   }
   return sum;
}

size_t CMSampleBufferGetSampleSize(CMSampleBufferRef sbuf, CMItemCount sampleIndex)
{
   if (!sbuf || sampleIndex < 0 || sampleIndex >= sbuf->numSamples || sbuf->sizes.empty())
      return 0;
   // With more than one entry there is one per sample, so the range check on sampleIndex also
   // bounds this index.
   return sbuf->sizes.size() == 1 ? sbuf->sizes.front() : sbuf->sizes[size_t(sampleIndex)];
}

size_t CMSampleBufferGetTotalSampleSize(CMSampleBufferRef sbuf)
{
   if (!sbuf || sbuf->sizes.empty())
      return 0;
   // One shared size is multiplied: 4 samples of 512 bytes give 2048.
   if (sbuf->sizes.size() == 1)
      return sbuf->sizes.front() * size_t(sbuf->numSamples);
   size_t total = 0;
   for (size_t size : sbuf->sizes)
      total += size;
   return total;
}
