#pragma once

#include "OS/Ptr.h"
#include "OS/ZbExport.h"
#include "OS/iThreadEvent.h"
#include "outside/plugins/DecodeFormat.h"
#include "outside/plugins/ShotVideoMetadata.h"
#include "outside/plugins/Surface.h"
#include "Zb/CriticalSection.h"
#include "outside/utility/iMemHolder.h"

#include <cstdint>

// One frame on its way through a decoder: the compressed data it was given, the request
// it was made for, and, once decoded, its pictures and completion status.
//
// Threads: any thread may set the surfaces and complete the frame; a decoder sets the
// surface before it completes, and setDecompressComplete is the hand-over: a reader that
// saw the completion (waitForDecompress, getDecompressStatus) sees the surface.
class PLUGINS_API FrameBufferRep : public iObject
{
public:
   enum eDecompressStatus : int
   {
      eDecompressPending = 0,
      eDecompressDone = 3,
      eDecompressFailed = 4
   };

   // Compressed data buffers and surfaces a frame has room for (one per field).
   static constexpr unsigned kMaxBuffers = 2;

   FrameBufferRep(const ShotVideoMetadata& metadata, const VideoDecompressionInfo& info, const DecodeFormat& request);
   ~FrameBufferRep() override;

   const ShotVideoMetadata& getVideoMetadata() const { return metadata_; }
   const VideoDecompressionInfo& getVideoDecompressionInfo() const { return info_; }
   const DecodeFormat& getDecodeFormat() const { return request_; }

   // Null for an index without data.
   Zb::Ptr<iMemHolder> getCompressedData(unsigned index) const;
   void setCompressedData(unsigned index, const Zb::Ptr<iMemHolder>& data);

   // An empty surface for an index without one.
   Zb::Image::Surface getSurface(unsigned index) const;
   void setSurface(unsigned index, const Zb::Image::Surface& surface);

   // Records the status (eDecompressDone, eDecompressFailed) and wakes the waiters. A frame
   // completes once: later calls, and a pending status, change nothing and return false.
   // Virtual so that the holder of a frame may hear of its completion (on the completing
   // thread).
   virtual bool setDecompressComplete(int status);
   int getDecompressStatus() const;
   // The status once the frame completes within milliseconds (Zb::kWaitForever waits
   // without limit); eDecompressPending when it did not.
   int waitForDecompress(unsigned milliseconds) const;

private:
   const ShotVideoMetadata metadata_;
   const VideoDecompressionInfo info_;
   const DecodeFormat request_;
   mutable CriticalSection lock_;
   Zb::Ptr<iMemHolder> compressed_[kMaxBuffers];
   Zb::Image::Surface surfaces_[kMaxBuffers];
   int status_ = eDecompressPending;
   Zb::Ptr<iThreadEvent> completed_;
};
