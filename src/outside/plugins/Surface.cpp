/*
 * Describes pictures held in memory or by the GPU. A Surface is a handle: init builds a
 * SurfaceDataRep, copies of the handle share it, and memory or a GPU image can be attached
 * afterwards. The description and row length are fixed at construction and read without a lock,
 * while everything that can change sits behind the rep's lock. The handle itself has no lock, and
 * its calls on an empty surface do nothing or return zero or null.
 */
#include "outside/plugins/Surface.h"

#include "OS/GraphicPrimitives.h"
#include "OS/iGraphicPrimitivesRenderer.h"
#include "OS/iMediaServices.h"
#include "OS/iOperatingSystem.h"
#include "outside/plugins/ImageDescriptions.h"
#include "outside/utility/ByteBufferImpl.h"

#include <cstring>

namespace Zb::Image {

SurfaceDataRep::SurfaceDataRep(const Core::Data& core, uint32_t rowBytes)
   : core_(core), rowBytes_(rowBytes)
{
}

// The pointer carries no ownership. A reader that may overlap with setMemory should hold the
// result of getMemory() while it uses the bytes.
void* SurfaceDataRep::getBuffer() const
{
   CriticalSectionScope hold(lock_);
   return memory_ ? memory_->getBuffer() : nullptr;
}

Zb::Ptr<iMemHolder> SurfaceDataRep::getMemory() const
{
   CriticalSectionScope hold(lock_);
   return memory_;
}

void SurfaceDataRep::setMemory(const Zb::Ptr<iMemHolder>& memory)
{
   Zb::Ptr<iMemHolder> former;
   {
      CriticalSectionScope hold(lock_);
      former = memory_;
      memory_ = memory;
   }
   // The old memory is let go outside the lock: its owner's release may take time.
}

Video::Data SurfaceDataRep::getVideoData() const
{
   CriticalSectionScope hold(lock_);
   return video_;
}

void SurfaceDataRep::setVideoData(const Video::Data& video)
{
   CriticalSectionScope hold(lock_);
   video_ = video;
}

VideoSample::Data SurfaceDataRep::getVideoSampleData() const
{
   CriticalSectionScope hold(lock_);
   return videoSample_;
}

void SurfaceDataRep::setVideoSampleData(const VideoSample::Data& sample)
{
   CriticalSectionScope hold(lock_);
   videoSample_.copyFrom(sample);
}

int SurfaceDataRep::getTransparency() const
{
   CriticalSectionScope hold(lock_);
   return transparency_;
}

void SurfaceDataRep::setTransparency(int type)
{
   CriticalSectionScope hold(lock_);
   transparency_ = type;
}

Zb::Ptr<iGPUImage> SurfaceDataRep::getGPUSurface() const
{
   CriticalSectionScope hold(lock_);
   return gpu_;
}

void SurfaceDataRep::setGPUSurface(const Zb::Ptr<iGPUImage>& image)
{
   CriticalSectionScope hold(lock_);
   gpu_ = image;
}

bool Surface::init(uint32_t width, uint32_t height, uint32_t format, bool allocate, uint16_t bitsPerComponent,
                   uint16_t storageBits, uint32_t rowBytes)
{
   // Dropped first, so that each failure below leaves this handle empty; other copies of the
   // handle keep the former rep.
   rep_.reset();
   if (width == 0 || height == 0 || rowBytes < width)
      return false;
   Core::Data core;
   core.width = width;
   core.height = height;
   core.format = format;
   core.bitsPerComponent = bitsPerComponent;
   core.storageBits = storageBits;
   core.set = true;
   Zb::Ptr<SurfaceDataRep> rep(new SurfaceDataRep(core, rowBytes));
   if (allocate) {
      // Multiplied in 64 bits: 65536 rows of 65536 bytes make 4294967296, which is over the limit,
      // where 32 bits would wrap to 0.
      const uint64_t bytes = uint64_t(height) * rowBytes;
      if (bytes > 0xFFFFFFFFu)
         return false;
      Zb::Ptr<ByteBufferImpl> memory(new ByteBufferImpl(unsigned(bytes)));
      if (!memory->getBuffer())
         return false;
      std::memset(memory->getBuffer(), 0, size_t(bytes));
      memory->setUsed(unsigned(bytes));
      rep->setMemory(memory);
   }
   // Stored only once the rep is complete, with its memory if that was asked for.
   rep_ = rep;
   return true;
}

void Surface::setDataPtr(const Zb::Ptr<iMemHolder>& memory)
{
   if (rep_)
      rep_->setMemory(memory);
}

Zb::Ptr<iMemHolder> Surface::getDataPtr() const
{
   return rep_ ? rep_->getMemory() : Zb::Ptr<iMemHolder>();
}

void Surface::setTransparency(int type)
{
   if (rep_)
      rep_->setTransparency(type);
}

int Surface::getTransparency() const
{
   return rep_ ? rep_->getTransparency() : 0;
}

Zb::Ptr<iGPUImage> Surface::getGPUSurface() const
{
   return rep_ ? rep_->getGPUSurface() : Zb::Ptr<iGPUImage>();
}

Surface makeWrapper(const Zb::Ptr<iGPUImage>& image)
{
   Surface surface;
   if (!image)
      return surface;
   const XY<int> size = image->getSize();
   // The image's size is signed: without this test the cast below would turn -1 into a width of
   // 4294967295.
   if (size.x <= 0 || size.y <= 0)
      return surface;
   // Four bytes a pixel, so an image 1920 wide reports rows of 7680 bytes. Nothing is allocated,
   // as the pixels stay with the GPU.
   if (surface.init(uint32_t(size.x), uint32_t(size.y), kFormatBGRA, false, 8, 32, uint32_t(size.x) * 4))
      surface.getDataRep()->setGPUSurface(image);
   return surface;
}

Surface createBlackGPUSurface(const XY<int>& size, int transparency)
{
   const Zb::Ptr<iGPUImage> image = OS()->mediaServices()->createGPUSurface(size, iGPUImage::eRGBA8);
   if (!image)
      return Surface();
   // The renderer is let go at the end of this block, before the image is wrapped.
   if (const Zb::Ptr<iGraphicPrimitivesRenderer> renderer = image->getPrimitivesRenderer(true)) {
      const RectDescription black(Zb::Rectangle<int>(0, 0, size.x, size.y), NormalisedRGB(0, 0, 0, 1));
      renderer->renderMulti(&black, 1);
   }
   Surface surface = makeWrapper(image);
   // Has no effect when makeWrapper gave an empty surface, which is then returned as it is.
   surface.setTransparency(transparency);
   return surface;
}

} // namespace Zb::Image
