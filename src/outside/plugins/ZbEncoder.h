#pragma once

#include "OS/PtrFwd.h"
#include "OS/ZbExport.h"
#include "Zb/LightweightVector.h"
#include "ZbResourcesBase/ZbResourceTypeBase.h"
#include "ZbResourcesBase/iParam.h"
#include "outside/plugins/CodecInstance.h"
#include "outside/plugins/EncodeQueue.h"
#include "outside/plugins/ImageDescriptions.h"
#include "outside/plugins/VideoCompressionInfo.h"

// Base of a plug-in's video encoder component. The codec framework asks it whether it
// writes a format, in which image format it wants the pictures and which options it
// offers, then makes instances through its create function and feeds them through a queue
// of its making.
class PLUGINS_API ZbEncoder : public ZbResourceTypeBase
{
public:
   // How encoders are found among the plug-ins' components.
   static constexpr ZbResourceType kResourceType = 4;
   static constexpr uint32_t kKind = 0x636E6576; // 'venc'

   // Makes an instance for a stream (taken by its maker), or null when it cannot.
   using CreateCodecFn = Zb::Ptr<CodecInstance> (*)(const VideoCompressionInfo& info);
   using ParamList = LightweightVector<Zb::Ptr<GenericParam::iParam>>;

   explicit ZbEncoder(const LightweightString<char>& name);
   ~ZbEncoder() override;

   virtual bool isSupportedFormat(const VideoCompressionInfo& info) = 0;
   virtual Zb::Image::Core::Data getInputImageFormat(const VideoCompressionInfo& info) = 0;
   virtual ParamList getEncodeOptions(const VideoCompressionInfo& info) = 0;
   virtual CreateCodecFn getCreateCodecFn() = 0;
   virtual Zb::Ptr<EncodeQueue> getQueue() = 0;
};
