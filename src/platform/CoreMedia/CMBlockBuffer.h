#pragma once

#include "platform/CoreMedia/CMBase.h"

#include <cstddef>

// Block buffers: a run of bytes, either one memory block or a chain of other block buffers'
// ranges. Core-type objects: CFRetain and CFRelease apply. A buffer's bytes are read from any
// thread; it is not written once it has been handed on.
using CMBlockBufferRef = struct OpaqueCMBlockBuffer*;
using CMBlockBufferFlags = uint32_t;

constexpr CMBlockBufferFlags kCMBlockBufferAssureMemoryNowFlag = 1u << 0;
constexpr CMBlockBufferFlags kCMBlockBufferAlwaysCopyDataFlag = 1u << 1;
constexpr CMBlockBufferFlags kCMBlockBufferDontOptimizeDepthFlag = 1u << 2;
constexpr CMBlockBufferFlags kCMBlockBufferPermitEmptyReferenceFlag = 1u << 3;

constexpr OSStatus kCMBlockBufferNoErr = 0;
constexpr OSStatus kCMBlockBufferStructureAllocationFailedErr = -12700;
constexpr OSStatus kCMBlockBufferBlockAllocationFailedErr = -12701;
constexpr OSStatus kCMBlockBufferBadCustomBlockSourceErr = -12702;
constexpr OSStatus kCMBlockBufferBadOffsetParameterErr = -12703;
constexpr OSStatus kCMBlockBufferBadLengthParameterErr = -12704;
constexpr OSStatus kCMBlockBufferBadPointerParameterErr = -12705;
constexpr OSStatus kCMBlockBufferEmptyBBufErr = -12706;
constexpr OSStatus kCMBlockBufferUnallocatedBlockErr = -12707;
constexpr OSStatus kCMBlockBufferInsufficientSpaceErr = -12708;

// Who frees a memory block that the buffer does not allocate itself.
struct CMBlockBufferCustomBlockSource
{
   uint32_t version;
   void* (*AllocateBlock)(void* refCon, size_t sizeInBytes);
   void (*FreeBlock)(void* refCon, void* doomedMemoryBlock, size_t sizeInBytes);
   void* refCon;
};

// Wraps memoryBlock (or allocates blockLength bytes when it is null). The block is freed with
// the buffer unless blockAllocator is kCFAllocatorNull; a custom source's FreeBlock is called
// instead when given. offsetToData + dataLength must lie within blockLength.
CM_EXPORT OSStatus CMBlockBufferCreateWithMemoryBlock(CFAllocatorRef structureAllocator, void* memoryBlock,
                                                      size_t blockLength, CFAllocatorRef blockAllocator,
                                                      const CMBlockBufferCustomBlockSource* customBlockSource,
                                                      size_t offsetToData, size_t dataLength,
                                                      CMBlockBufferFlags flags, CMBlockBufferRef* blockBufferOut);
// An empty buffer to which ranges of others are appended.
CM_EXPORT OSStatus CMBlockBufferCreateEmpty(CFAllocatorRef structureAllocator, uint32_t subBlockCapacity,
                                            CMBlockBufferFlags flags, CMBlockBufferRef* blockBufferOut);
// Appends dataLength bytes of another buffer from offsetToData (dataLength 0: to its end),
// retaining it.
CM_EXPORT OSStatus CMBlockBufferAppendBufferReference(CMBlockBufferRef theBuffer, CMBlockBufferRef targetBBuf,
                                                      size_t offsetToData, size_t dataLength,
                                                      CMBlockBufferFlags flags);
CM_EXPORT size_t CMBlockBufferGetDataLength(CMBlockBufferRef theBuffer);
CM_EXPORT Boolean CMBlockBufferIsRangeContiguous(CMBlockBufferRef theBuffer, size_t offset, size_t length);
// A pointer to `length` contiguous bytes from `offset`: inside the buffer when the range is
// contiguous, otherwise the bytes are copied into temporaryBlock (length bytes, the caller's)
// and that is returned.
CM_EXPORT OSStatus CMBlockBufferAccessDataBytes(CMBlockBufferRef theBuffer, size_t offset, size_t length,
                                                void* temporaryBlock, char** returnedPointer);
CM_EXPORT OSStatus CMBlockBufferCopyDataBytes(CMBlockBufferRef theSourceBuffer, size_t offsetToData,
                                              size_t dataLength, void* destination);
// The pointer at `offset` and the contiguous length there (and the total length).
CM_EXPORT OSStatus CMBlockBufferGetDataPointer(CMBlockBufferRef theBuffer, size_t offset, size_t* lengthAtOffsetOut,
                                               size_t* totalLengthOut, char** dataPointerOut);
