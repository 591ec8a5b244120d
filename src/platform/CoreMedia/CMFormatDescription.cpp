/*
 * Builds video format descriptions and answers queries about them. Creation checks its input,
 * stores codec type and dimensions, and retains the optional extensions, which the destructor
 * releases along with the object. The getters read these fields directly and give zeros for a null
 * description.
 */
#include "platform/CoreMedia/CMFormatDescription.h"

struct opaqueCMFormatDescription : __CFType
{
   ~opaqueCMFormatDescription() override
   {
      if (extensions)
         CFRelease(extensions);
   }

   // Creation leaves this default in place, so each description made here reports video.
   CMMediaType mediaType = kCMMediaType_Video;
   CMVideoCodecType codecType = 0;
   CMVideoDimensions dimensions{0, 0};
   CFDictionaryRef extensions = nullptr;
};

OSStatus CMVideoFormatDescriptionCreate(CFAllocatorRef, CMVideoCodecType codecType, int32_t width, int32_t height,
                                        CFDictionaryRef extensions, CMVideoFormatDescriptionRef* formatDescriptionOut)
{
   if (!formatDescriptionOut)
      return kCMFormatDescriptionError_InvalidParameter;
   *formatDescriptionOut = nullptr;
   // The output is already null here, so a failed call leaves no stale pointer. A width or height
   // of 0 passes.
   if (width < 0 || height < 0)
      return kCMFormatDescriptionError_InvalidParameter;
   auto* description = new opaqueCMFormatDescription;
   description->codecType = codecType;
   description->dimensions = {width, height};
   if (extensions)
      description->extensions = static_cast<CFDictionaryRef>(CFRetain(extensions));
   *formatDescriptionOut = description;
   return noErr;
}

CMVideoDimensions CMVideoFormatDescriptionGetDimensions(CMVideoFormatDescriptionRef videoDesc)
{
   return videoDesc ? videoDesc->dimensions : CMVideoDimensions{0, 0};
}

CMMediaType CMFormatDescriptionGetMediaType(CMFormatDescriptionRef desc)
{
   return desc ? desc->mediaType : 0;
}

FourCharCode CMFormatDescriptionGetMediaSubType(CMFormatDescriptionRef desc)
{
   return desc ? desc->codecType : 0;
}
