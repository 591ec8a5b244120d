#pragma once

#include "platform/CoreFoundation/CFArray.h"
#include "platform/CoreFoundation/CFDictionary.h"
#include "platform/CoreFoundation/CFNumber.h"
#include "platform/CoreFoundation/CFString.h"
#include "platform/CoreMedia/CoreMedia.h"
#include "platform/CoreVideo/CoreVideo.h"
#include "platform/VideoToolbox/VTCompressionSession.h"
#include "platform/VideoToolbox/VTDecompressionProperties.h"
#include "platform/VideoToolbox/VTDecompressionSession.h"
#include "platform/VideoToolbox/VTErrors.h"
#include "platform/VideoToolbox/VTSession.h"
#include "platform/VideoToolbox/VTVideoEncoderList.h"
