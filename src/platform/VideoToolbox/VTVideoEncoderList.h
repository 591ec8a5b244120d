#pragma once

#include "platform/CoreFoundation/CFArray.h"
#include "platform/CoreFoundation/CFDictionary.h"
#include "platform/CoreFoundation/CFString.h"
#include "platform/CoreMedia/CMBase.h"

// Keys of each entry (a dictionary) of the encoder list.
VT_EXPORT extern const CFStringRef kVTVideoEncoderList_CodecType;   // CFNumber, the codec type
VT_EXPORT extern const CFStringRef kVTVideoEncoderList_EncoderID;   // CFString, unique
VT_EXPORT extern const CFStringRef kVTVideoEncoderList_CodecName;   // CFString
VT_EXPORT extern const CFStringRef kVTVideoEncoderList_EncoderName; // CFString, ASCII
VT_EXPORT extern const CFStringRef kVTVideoEncoderList_DisplayName; // CFString

// The encoders that really work on this machine: one entry per codec type for which both an
// encoder and a decoder are present. The list is the caller's to release. options: null.
VT_EXPORT OSStatus VTCopyVideoEncoderList(CFDictionaryRef options, CFArrayRef* listOfVideoEncodersOut);
