#pragma once

#include "platform/CoreFoundation/CFDictionary.h"
#include "platform/CoreMedia/CMBase.h"

// Format descriptions of media samples: here only video, a codec type with its dimensions.
// They are core-type objects: CFRetain and CFRelease apply.
using CMFormatDescriptionRef = const struct opaqueCMFormatDescription*;
using CMVideoFormatDescriptionRef = CMFormatDescriptionRef;

using CMMediaType = FourCharCode;
using CMVideoCodecType = FourCharCode;

constexpr CMMediaType kCMMediaType_Video = 0x76696465; // 'vide'

// The codec types of the Vellum family, first character in the highest byte.
constexpr CMVideoCodecType kCMVideoCodecType_Vellum4444XQ = 0x61703478; // 'ap4x'
constexpr CMVideoCodecType kCMVideoCodecType_Vellum4444 = 0x61703468;   // 'ap4h'
constexpr CMVideoCodecType kCMVideoCodecType_VellumHQ = 0x61706368;     // 'apch'
constexpr CMVideoCodecType kCMVideoCodecType_VellumSD = 0x6170636e;     // 'apcn'
constexpr CMVideoCodecType kCMVideoCodecType_VellumLT = 0x61706373;     // 'apcs'
constexpr CMVideoCodecType kCMVideoCodecType_VellumProxy = 0x6170636f;  // 'apco'

struct CMVideoDimensions
{
   int32_t width;
   int32_t height;
};

constexpr OSStatus kCMFormatDescriptionError_InvalidParameter = -12710;
constexpr OSStatus kCMFormatDescriptionError_AllocationFailed = -12711;
constexpr OSStatus kCMFormatDescriptionError_ValueNotAvailable = -12718;

// Any codec type is accepted (the description only names it); dimensions must not be negative.
// The extensions, when given, are retained with the description.
CM_EXPORT OSStatus CMVideoFormatDescriptionCreate(CFAllocatorRef allocator, CMVideoCodecType codecType, int32_t width,
                                                  int32_t height, CFDictionaryRef extensions,
                                                  CMVideoFormatDescriptionRef* formatDescriptionOut);
CM_EXPORT CMVideoDimensions CMVideoFormatDescriptionGetDimensions(CMVideoFormatDescriptionRef videoDesc);
CM_EXPORT CMMediaType CMFormatDescriptionGetMediaType(CMFormatDescriptionRef desc);
// The codec type of a video description; 0 for null.
CM_EXPORT FourCharCode CMFormatDescriptionGetMediaSubType(CMFormatDescriptionRef desc);
