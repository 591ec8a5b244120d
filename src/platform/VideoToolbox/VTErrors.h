/*
 * Defines the negative status numbers and the single-bit flags, joined with |, that the session
 * calls and their callbacks exchange.
 */
#pragma once

#include "platform/CoreMedia/CMBase.h"

// Statuses of the video toolbox, and the flags its calls and callbacks carry.
constexpr OSStatus kVTPropertyNotSupportedErr = -12900;
constexpr OSStatus kVTPropertyReadOnlyErr = -12901;
constexpr OSStatus kVTParameterErr = -12902;
// Given once a session is invalidated, and also when its worker refuses a frame.
constexpr OSStatus kVTInvalidSessionErr = -12903;
constexpr OSStatus kVTAllocationFailedErr = -12904;
constexpr OSStatus kVTPixelTransferNotSupportedErr = -12905;
constexpr OSStatus kVTCouldNotFindVideoDecoderErr = -12906;
constexpr OSStatus kVTCouldNotCreateInstanceErr = -12907;
constexpr OSStatus kVTCouldNotFindVideoEncoderErr = -12908;
// Reaches the client through the output callback, since the decode call has by then accepted the
// sample.
constexpr OSStatus kVTVideoDecoderBadDataErr = -12909;
constexpr OSStatus kVTVideoDecoderUnsupportedDataFormatErr = -12910;
constexpr OSStatus kVTVideoDecoderMalfunctionErr = -12911;
constexpr OSStatus kVTVideoEncoderMalfunctionErr = -12912;
constexpr OSStatus kVTVideoDecoderNotAvailableNowErr = -12913;
constexpr OSStatus kVTVideoEncoderNotAvailableNowErr = -12915;
constexpr OSStatus kVTFormatDescriptionChangeNotSupportedErr = -12916;

using VTDecodeFrameFlags = uint32_t;
// The two lowest values coincide with those of VTDecodeInfoFlags, and both types are uint32_t, so
// the compiler does not catch a mix-up.
constexpr VTDecodeFrameFlags kVTDecodeFrame_EnableAsynchronousDecompression = 1u << 0;
constexpr VTDecodeFrameFlags kVTDecodeFrame_DoNotOutputFrame = 1u << 1;
constexpr VTDecodeFrameFlags kVTDecodeFrame_1xRealTimePlayback = 1u << 2;
constexpr VTDecodeFrameFlags kVTDecodeFrame_EnableTemporalProcessing = 1u << 3;

using VTDecodeInfoFlags = uint32_t;
constexpr VTDecodeInfoFlags kVTDecodeInfo_Asynchronous = 1u << 0;
// Combines with the asynchronous bit: an asynchronous frame decoded without output reports 1 | 2 =
// 3.
constexpr VTDecodeInfoFlags kVTDecodeInfo_FrameDropped = 1u << 1;

using VTEncodeInfoFlags = uint32_t;
constexpr VTEncodeInfoFlags kVTEncodeInfo_Asynchronous = 1u << 0;
constexpr VTEncodeInfoFlags kVTEncodeInfo_FrameDropped = 1u << 1;
