/*
 * Carries one frame between the threads of a decode. Compressed data, surfaces and status share
 * one lock, while the metadata, stream info and request are const and read without it. Completion
 * stores the status first and sets the event second, so a woken waiter finds the final status.
 */
#include "outside/plugins/FrameBufferRep.h"

#include "OS/iOperatingSystem.h"
#include "OS/iThreadManager.h"

FrameBufferRep::FrameBufferRep(const ShotVideoMetadata& metadata, const VideoDecompressionInfo& info,
                               const DecodeFormat& request)
   : metadata_(metadata), info_(info), request_(request),
     completed_(OS()->threadMgr()->createEvent(true, false, nullptr))
{
}

FrameBufferRep::~FrameBufferRep() = default;

// An index of kMaxBuffers or more reads as null here and is ignored by the setter.
Zb::Ptr<iMemHolder> FrameBufferRep::getCompressedData(unsigned index) const
{
   CriticalSectionScope hold(lock_);
   return index < kMaxBuffers ? compressed_[index] : Zb::Ptr<iMemHolder>();
}

void FrameBufferRep::setCompressedData(unsigned index, const Zb::Ptr<iMemHolder>& data)
{
   CriticalSectionScope hold(lock_);
   if (index < kMaxBuffers)
      compressed_[index] = data;
}

Zb::Image::Surface FrameBufferRep::getSurface(unsigned index) const
{
   CriticalSectionScope hold(lock_);
   return index < kMaxBuffers ? surfaces_[index] : Zb::Image::Surface();
}

void FrameBufferRep::setSurface(unsigned index, const Zb::Image::Surface& surface)
{
   CriticalSectionScope hold(lock_);
   if (index < kMaxBuffers)
      surfaces_[index] = surface;
}

bool FrameBufferRep::setDecompressComplete(int status)
{
   {
      CriticalSectionScope hold(lock_);
      // The first final status wins: after eDecompressDone (3), a late eDecompressFailed (4)
      // returns false and leaves 3.
      if (status_ != eDecompressPending || status == eDecompressPending)
         return false;
      status_ = status;
   }
   completed_->set();
   return true;
}

int FrameBufferRep::getDecompressStatus() const
{
   CriticalSectionScope hold(lock_);
   return status_;
}

int FrameBufferRep::waitForDecompress(unsigned milliseconds) const
{
   // The wait's own result is not used: the status decides, so a frame completing just as time
   // runs out still counts.
   completed_->wait(milliseconds);
   return getDecompressStatus();
}
