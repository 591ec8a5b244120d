#pragma once

#include "OS/PtrFwd.h"
#include "OS/ZbExport.h"
#include "ZbResourcesBase/ZbResourceTypeBase.h"
#include "outside/plugins/CodecPool.h"
#include "outside/plugins/FrameBufferRep.h"
#include "outside/plugins/ShotVideoMetadata.h"
#include "outside/utility/iMemHolder.h"

#include <map>

// Base of a plug-in's video decoder component: the formats it reads (its format table) and
// the pool of its instances. The codec framework gives it frames to decode; a frame
// completes through its status (FrameBufferRep::setDecompressComplete), possibly on
// another thread and after the call that started it has returned.
class PLUGINS_API ZbDecoder : public ZbResourceTypeBase
{
public:
   // How decoders are found among the plug-ins' components.
   static constexpr ZbResourceType kResourceType = 3;
   static constexpr uint32_t kKind = 0x63656476; // 'vdec'

   explicit ZbDecoder(const LightweightString<char>& name);
   ~ZbDecoder() override;

   // Whether the stream's format code is in the format table.
   virtual bool isSupportedFormat(const ShotVideoMetadata& info) const;
   virtual LightweightString<char> getFormatName(const ShotVideoMetadata& metadata) const = 0;
   // Nonzero when decoding has started; the frame completes later.
   virtual int decompressFrameToFrame(const Zb::Ptr<FrameBufferRep>& frame) = 0;
   // Reads format details from a stream's data into metadata: 12 when the decoder does
   // not do that.
   virtual int updateFormatFromStream(const Zb::Ptr<iMemHolder>& data, ShotVideoMetadata& metadata)
   {
      (void)data;
      (void)metadata;
      return 12;
   }

   // The format table's value for a format code; 0 when absent.
   int getFormatValue(uint32_t format) const;
   CodecPool& getCodecPool() { return codecPool_; }

protected:
   // Format code -> value; filled by the decoder's constructor and not changed afterwards.
   std::map<uint32_t, int> formats_;
   CodecPool codecPool_;
};
