#pragma once

#include "OS/Mac/GPUImage.h"
#include "OS/Ptr.h"
#include "OS/iCriticalSection.h"
#include "OS/iGPUBuffer.h"
#include "OS/iHeap.h"

#include <map>

// Textures of released GPU images, kept for the next image of the same pixel type and size
// (with the compute buffer made over each). A reclaimable of the process heap: a purge
// empties it and a usage limit trims it; it never holds more than 11 textures after an
// insert.
//
// Threads: any thread may extract and insert. The cache's lock guards the entries and is
// never held during an OpenGL call; it may be taken while the GL lock is held, never the
// other way round.
class OpenGLTextureCache : public iReclaimable
{
public:
   struct CacheValue
   {
      uint32_t texture = 0;
      Zb::Ptr<iGPUBuffer> buffer;
   };

   // Made on the first call, registered with the heap; lives until the process ends.
   static OpenGLTextureCache& instance();

   // Takes one texture of that key out of the cache; texture 0 and no buffer when none.
   CacheValue extract(const TextureDetails& details);
   // The cache takes the image's texture and buffer (after trimming itself).
   void insert(const GPUImage& image, const TextureDetails& details);
   // Deletes every cached texture.
   void clear();

   // iReclaimable
   void purge() override { clear(); }
   // From 11 entries on, deletes the texture of the smallest key (one per call).
   void limitUsage() override;
   // Writes the number of textures and each one's size to standard output.
   void reportUsage() override;

private:
   OpenGLTextureCache();
   ~OpenGLTextureCache() override;

   Zb::Ptr<iCriticalSection> lock_;
   std::multimap<TextureDetails, CacheValue> entries_;
};
