/*
 * Implements block buffers as an ordered list of segments, each covering a range of a memory block
 * or of another, retained buffer. Callers use offsets into the joined bytes; locate turns such an
 * offset into an address, descending through nested buffers, and checkRange rejects ranges that
 * run past the end. Copying, pointer access and the contiguity test are built on these two.
 * Lengths are summed from the segments on demand, and nothing here takes a lock.
 */
#include "platform/CoreMedia/CMBlockBuffer.h"

#include "platform/CoreFoundation/CFString.h"

#include <cstring>
#include <new>
#include <vector>

namespace {

// One run of bytes of a buffer: inside a memory block, or a range of another buffer.
struct Segment
{
   enum class Freer
   {
      None,
      Heap,
      Custom
   };

   void* block = nullptr;
   // Size of the whole block, which FreeBlock receives; the segment may cover only part of it, as
   // given by offset and length.
   size_t blockLength = 0;
   // Stays None for a segment that refers to another buffer and for a block the caller keeps
   // ownership of.
   Freer freer = Freer::None;
   CMBlockBufferCustomBlockSource source{};
   CMBlockBufferRef sub = nullptr;
   // Counted from the start of the block, or from the first logical byte of sub when that is set.
   size_t offset = 0;
   size_t length = 0;
};

} // namespace

struct OpaqueCMBlockBuffer : __CFType
{
   // Gives up what each segment holds: the reference taken when a buffer was appended, or the
   // block by the means chosen at creation. Releasing a sub-buffer may in turn destroy it and
   // whatever it refers to.
   ~OpaqueCMBlockBuffer() override
   {
      for (Segment& segment : segments) {
         if (segment.sub)
            CFRelease(segment.sub);
         else if (segment.freer == Segment::Freer::Heap)
            ::operator delete(segment.block);
         else if (segment.freer == Segment::Freer::Custom && segment.source.FreeBlock)
            segment.source.FreeBlock(segment.source.refCon, segment.block, segment.blockLength);
      }
   }

   std::vector<Segment> segments;
};

namespace {

size_t totalLength(CMBlockBufferRef buffer)
{
   // Uses the lengths stored in the segments, so nested buffers are not visited; a buffer without
   // segments gives 0.
   size_t total = 0;
   for (const Segment& segment : buffer->segments)
      total += segment.length;
   return total;
}

// The byte at `offset` and how many bytes follow it contiguously; false past the end.
bool locate(CMBlockBufferRef buffer, size_t offset, char** where, size_t* contiguous)
{
   for (const Segment& segment : buffer->segments) {
      // The strict comparison skips empty segments and moves an offset at a segment's end on to
      // the next one. With segments of 4 and 6 bytes, offset 5 becomes offset 1 in the second.
      if (offset < segment.length) {
         if (segment.sub) {
            // The run found in the sub-buffer can extend past the part this segment covers, so it
            // is cut to what is left here. If the segment covers 5 bytes from offset 2 of a
            // 10-byte block, offset 1 finds 7 bytes in the sub-buffer but reports 4.
            size_t inSub = 0;
            if (!locate(segment.sub, segment.offset + offset, where, &inSub))
               return false;
            *contiguous = inSub < segment.length - offset ? inSub : segment.length - offset;
            return true;
         }
         *where = static_cast<char*>(segment.block) + segment.offset + offset;
         *contiguous = segment.length - offset;
         return true;
      }
      offset -= segment.length;
   }
   return false;
}

// Accepts an offset equal to the total as long as the length is 0. Comparing the length with total
// - offset, after the offset has passed, avoids both an underflow and the overflow that offset +
// length could cause.
OSStatus checkRange(CMBlockBufferRef buffer, size_t offset, size_t length)
{
   const size_t total = totalLength(buffer);
   if (offset > total)
      return kCMBlockBufferBadOffsetParameterErr;
   if (length > total - offset)
      return kCMBlockBufferBadLengthParameterErr;
   return noErr;
}

} // namespace

OSStatus CMBlockBufferCreateWithMemoryBlock(CFAllocatorRef, void* memoryBlock, size_t blockLength,
                                            CFAllocatorRef blockAllocator,
                                            const CMBlockBufferCustomBlockSource* customBlockSource,
                                            size_t offsetToData, size_t dataLength, CMBlockBufferFlags,
                                            CMBlockBufferRef* blockBufferOut)
{
   if (!blockBufferOut)
      return kCMBlockBufferBadPointerParameterErr;
   *blockBufferOut = nullptr;
   if (offsetToData > blockLength)
      return kCMBlockBufferBadOffsetParameterErr;
   if (dataLength > blockLength - offsetToData)
      return kCMBlockBufferBadLengthParameterErr;
   if (customBlockSource && customBlockSource->version != 0)
      return kCMBlockBufferBadCustomBlockSourceErr;

   Segment segment;
   segment.blockLength = blockLength;
   segment.offset = offsetToData;
   segment.length = dataLength;
   // A custom source takes precedence over blockAllocator, for freeing as well as for allocating.
   if (customBlockSource) {
      segment.source = *customBlockSource;
      segment.freer = Segment::Freer::Custom;
   } else if (blockAllocator != kCFAllocatorNull) {
      segment.freer = Segment::Freer::Heap;
   }
   segment.block = memoryBlock;
   if (!segment.block) {
      // The buffer allocates the block itself, now (the memory is always assured here).
      if (customBlockSource)
         segment.block = customBlockSource->AllocateBlock ? customBlockSource->AllocateBlock(customBlockSource->refCon,
                                                                                            blockLength)
                                                        : nullptr;
      else if (blockAllocator != kCFAllocatorNull)
         segment.block = ::operator new(blockLength ? blockLength : 1, std::nothrow);
      // Also reached when no block was given and the allocator is kCFAllocatorNull, or when the
      // custom source has no AllocateBlock. Segment has no destructor, so none of the error
      // returns frees a block the caller passed in.
      if (!segment.block)
         return kCMBlockBufferBlockAllocationFailedErr;
   }
   auto* buffer = new OpaqueCMBlockBuffer;
   buffer->segments.push_back(segment);
   *blockBufferOut = buffer;
   return kCMBlockBufferNoErr;
}

OSStatus CMBlockBufferCreateEmpty(CFAllocatorRef, uint32_t subBlockCapacity, CMBlockBufferFlags,
                                  CMBlockBufferRef* blockBufferOut)
{
   if (!blockBufferOut)
      return kCMBlockBufferBadPointerParameterErr;
   auto* buffer = new OpaqueCMBlockBuffer;
   // The capacity only reserves space; more segments than this can still be appended.
   buffer->segments.reserve(subBlockCapacity);
   *blockBufferOut = buffer;
   return kCMBlockBufferNoErr;
}

OSStatus CMBlockBufferAppendBufferReference(CMBlockBufferRef theBuffer, CMBlockBufferRef targetBBuf,
                                            size_t offsetToData, size_t dataLength, CMBlockBufferFlags)
{
   // A buffer that held a reference to itself could never reach the release that destroys it, so
   // appending it to itself is refused.
   if (!theBuffer || !targetBBuf || theBuffer == targetBBuf)
      return kCMBlockBufferBadPointerParameterErr;
   const size_t total = totalLength(targetBBuf);
   if (offsetToData > total)
      return kCMBlockBufferBadOffsetParameterErr;
   // With a total of 10 and an offset of 4, a length of 0 becomes 6. At an offset of 10 it stays 0
   // and an empty segment is appended.
   if (dataLength == 0)
      dataLength = total - offsetToData;
   if (dataLength > total - offsetToData)
      return kCMBlockBufferBadLengthParameterErr;
   Segment segment;
   // The destructor gives this reference back. The segment's length is fixed here, so bytes
   // appended to the target later do not show up in this buffer.
   segment.sub = static_cast<CMBlockBufferRef>(const_cast<void*>(CFRetain(targetBBuf)));
   segment.offset = offsetToData;
   segment.length = dataLength;
   theBuffer->segments.push_back(segment);
   return kCMBlockBufferNoErr;
}

size_t CMBlockBufferGetDataLength(CMBlockBufferRef theBuffer)
{
   return theBuffer ? totalLength(theBuffer) : 0;
}

Boolean CMBlockBufferIsRangeContiguous(CMBlockBufferRef theBuffer, size_t offset, size_t length)
{
   if (!theBuffer)
      return false;
   const size_t total = totalLength(theBuffer);
   if (offset > total)
      return false;
   // As in appending, 0 means up to the end of the buffer; if that leaves nothing, the answer is
   // false.
   if (length == 0)
      length = total - offset;
   if (length == 0 || checkRange(theBuffer, offset, length) != noErr)
      return false;
   char* where = nullptr;
   size_t contiguous = 0;
   // Runs are not joined across segments, so a range that crosses a boundary counts as not
   // contiguous even if the memory happens to be adjacent.
   return locate(theBuffer, offset, &where, &contiguous) && contiguous >= length;
}

OSStatus CMBlockBufferCopyDataBytes(CMBlockBufferRef theSourceBuffer, size_t offsetToData, size_t dataLength,
                                    void* destination)
{
   if (!theSourceBuffer || (!destination && dataLength))
      return kCMBlockBufferBadPointerParameterErr;
   // The whole range is checked before the first byte is copied, so a range that is too long
   // leaves the destination untouched.
   if (const OSStatus status = checkRange(theSourceBuffer, offsetToData, dataLength); status != noErr)
      return status;
   auto* out = static_cast<char*>(destination);
   // Each pass copies one contiguous run. For 5 bytes from offset 2 of segments holding 4 and 6
   // bytes, it copies 2 bytes, then 3.
   while (dataLength) {
      char* where = nullptr;
      size_t contiguous = 0;
      // A run of 0 bytes would make no progress and loop forever, so it ends the copy as an error.
      if (!locate(theSourceBuffer, offsetToData, &where, &contiguous) || contiguous == 0)
         return kCMBlockBufferBadLengthParameterErr;
      const size_t n = contiguous < dataLength ? contiguous : dataLength;
      std::memcpy(out, where, n);
      out += n;
      offsetToData += n;
      dataLength -= n;
   }
   return kCMBlockBufferNoErr;
}

OSStatus CMBlockBufferAccessDataBytes(CMBlockBufferRef theBuffer, size_t offset, size_t length, void* temporaryBlock,
                                      char** returnedPointer)
{
   if (!theBuffer || !returnedPointer)
      return kCMBlockBufferBadPointerParameterErr;
   *returnedPointer = nullptr;
   if (const OSStatus status = checkRange(theBuffer, offset, length); status != noErr)
      return status;
   char* where = nullptr;
   size_t contiguous = 0;
   // No copy is made here and temporaryBlock may be null; the pointer leads into the buffer's own
   // memory and is good only while that memory lives.
   if (locate(theBuffer, offset, &where, &contiguous) && contiguous >= length) {
      *returnedPointer = where;
      return kCMBlockBufferNoErr;
   }
   if (length == 0) {
      // An empty range at the very end has no byte to point at; the temporary block serves.
      *returnedPointer = static_cast<char*>(temporaryBlock);
      return kCMBlockBufferNoErr;
   }
   if (!temporaryBlock)
      return kCMBlockBufferBadPointerParameterErr;
   const OSStatus status = CMBlockBufferCopyDataBytes(theBuffer, offset, length, temporaryBlock);
   if (status == noErr)
      *returnedPointer = static_cast<char*>(temporaryBlock);
   return status;
}

OSStatus CMBlockBufferGetDataPointer(CMBlockBufferRef theBuffer, size_t offset, size_t* lengthAtOffsetOut,
                                     size_t* totalLengthOut, char** dataPointerOut)
{
   if (!theBuffer)
      return kCMBlockBufferBadPointerParameterErr;
   char* where = nullptr;
   size_t contiguous = 0;
   // Unlike CMBlockBufferAccessDataBytes, an offset equal to the total length fails here, so an
   // empty buffer has no valid offset. The outputs are left unwritten on failure.
   if (!locate(theBuffer, offset, &where, &contiguous))
      return kCMBlockBufferBadOffsetParameterErr;
   if (lengthAtOffsetOut)
      *lengthAtOffsetOut = contiguous;
   // The length of the whole buffer, not of what remains after offset.
   if (totalLengthOut)
      *totalLengthOut = totalLength(theBuffer);
   if (dataPointerOut)
      *dataPointerOut = where;
   return kCMBlockBufferNoErr;
}
