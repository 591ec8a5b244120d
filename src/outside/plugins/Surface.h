#pragma once

#include "OS/Ptr.h"
#include "OS/XY.h"
#include "OS/ZbExport.h"
#include "OS/iGPUImage.h"
#include "outside/plugins/ImageDescriptions.h"
#include "Zb/CriticalSection.h"
#include "outside/utility/iMemHolder.h"

#include <cstdint>

namespace Zb::Image {

// What a surface is: its description, its row length, the descriptions of the video it
// came from, and its memory, which may be lent by another object (a decoder's picture).
// The description is set once by Surface::init; the memory and the other descriptions may
// be changed from any thread.
class PLUGINS_API SurfaceDataRep : public iObject
{
public:
   SurfaceDataRep(const Core::Data& core, uint32_t rowBytes);

   const Core::Data& getCoreData() const { return core_; }
   uint32_t getRowBytes() const { return rowBytes_; }

   // The first byte of the picture; null while the surface has no memory.
   void* getBuffer() const;
   Zb::Ptr<iMemHolder> getMemory() const;
   void setMemory(const Zb::Ptr<iMemHolder>& memory);

   Video::Data getVideoData() const;
   void setVideoData(const Video::Data& video);
   VideoSample::Data getVideoSampleData() const;
   void setVideoSampleData(const VideoSample::Data& sample);

   int getTransparency() const;
   void setTransparency(int type);

   // The picture held by the GPU, for a surface that wraps one (no memory then).
   Zb::Ptr<iGPUImage> getGPUSurface() const;
   void setGPUSurface(const Zb::Ptr<iGPUImage>& image);

private:
   const Core::Data core_;
   const uint32_t rowBytes_;
   mutable CriticalSection lock_;
   Zb::Ptr<iMemHolder> memory_;
   Video::Data video_;
   VideoSample::Data videoSample_;
   int transparency_ = 0;
   Zb::Ptr<iGPUImage> gpu_;
};

// A picture of the image library: a handle on one SurfaceDataRep, shared by copies.
// A default surface is empty (not valid) until init.
class PLUGINS_API Surface
{
public:
   Surface() = default;

   // Describes a picture of width x height in image format `format` with rows of rowBytes
   // bytes. With allocate, the surface gets memory of its own (height x rowBytes bytes
   // from the heap, zeroed); otherwise its memory is set later (setDataPtr). False, and
   // the surface stays empty, for a zero size, rows too short for the width, or no memory.
   bool init(uint32_t width, uint32_t height, uint32_t format, bool allocate, uint16_t bitsPerComponent,
             uint16_t storageBits, uint32_t rowBytes);

   bool valid() const { return rep_.isValid(); }
   uint32_t getWidth() const { return rep_ ? rep_->getCoreData().width : 0; }
   uint32_t getHeight() const { return rep_ ? rep_->getCoreData().height : 0; }
   uint32_t getFormat() const { return rep_ ? rep_->getCoreData().format : 0; }
   uint32_t getRowBytes() const { return rep_ ? rep_->getRowBytes() : 0; }

   const Zb::Ptr<SurfaceDataRep>& getDataRep() const { return rep_; }
   void setDataPtr(const Zb::Ptr<iMemHolder>& memory);
   Zb::Ptr<iMemHolder> getDataPtr() const;
   void setTransparency(int type);
   int getTransparency() const;
   // The GPU picture a wrapper surface stands for; null for a surface in memory.
   Zb::Ptr<iGPUImage> getGPUSurface() const;

private:
   Zb::Ptr<SurfaceDataRep> rep_;
};

// The row order a picture arrives in, as the output chain reports it (a 32-bit value
// handed across deliverables; the chain's own values are passed on unchanged).
enum Polarity : int32_t
{
   ePolarityUnknown = 0,
   ePolarityStill = 4 // the order of stills rendered on request
};

// A surface standing for a GPU picture: its size, 32-bit BGRA, no memory of its own. An
// empty (invalid) surface for a null image.
PLUGINS_API Surface makeWrapper(const Zb::Ptr<iGPUImage>& image);
// A GPU picture of that size filled with opaque black, wrapped; the transparency type is
// recorded on the surface. Invalid when no GPU surface can be made.
PLUGINS_API Surface createBlackGPUSurface(const XY<int>& size, int transparency);

} // namespace Zb::Image
