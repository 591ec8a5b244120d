/*
 * Keeps textures between the release of one image and the creation of the next alike, so that they
 * need not be allocated again. insert trims first and then stores; extract hands an entry over and
 * forgets it, so a texture has one holder at a time. Whatever is to be deleted is first moved out
 * of the map under the cache's lock, and the OpenGL calls follow once that lock is released.
 */
#include "OS/Mac/OpenGLTextureCache.h"

#include "OS/Mac/OpenGLContextProtector.h"
#include "OS/Mac/OpenGLUtils.h"
#include "OS/iCriticalSection.h"
#include "OS/iOperatingSystem.h"
#include "OS/iThreadManager.h"
#include "platform/OpenGL/gl.h"

#include <cstdio>
#include <vector>

namespace {

constexpr size_t kMostEntries = 11;

} // namespace

OpenGLTextureCache& OpenGLTextureCache::instance()
{
   // Never destroyed: images released while static objects are torn down still give their
   // textures back here.
   static OpenGLTextureCache* cache = new OpenGLTextureCache();
   return *cache;
}

OpenGLTextureCache::OpenGLTextureCache()
   : lock_(OS()->threadMgr()->createCriticalSection(0))
{
   OS()->heap()->registerReclaimable(this);
}

OpenGLTextureCache::~OpenGLTextureCache()
{
   OS()->heap()->deRegisterReclaimable(this);
}

OpenGLTextureCache::CacheValue OpenGLTextureCache::extract(const TextureDetails& details)
{
   CriticalSectionLock lock(lock_);
   const auto found = entries_.find(details);
   if (found == entries_.end())
      return CacheValue();
   // Copied before the erase, which destroys the entry. Other textures of the same key stay for
   // later calls.
   CacheValue value = found->second;
   entries_.erase(found);
   return value;
}

void OpenGLTextureCache::insert(const GPUImage& image, const TextureDetails& details)
{
   // Called before the lock is taken, since trimming may open a context protector. With 11 entries
   // it leaves 10, and the insert below brings the count back to 11.
   limitUsage();
   CacheValue value;
   value.texture = image.getTextureID();
   value.buffer = image.getBuffer();
   CriticalSectionLock lock(lock_);
   entries_.emplace(details, value);
}

void OpenGLTextureCache::limitUsage()
{
   // Declared outside the locked block so that the buffer reference is also dropped after the lock
   // is released.
   CacheValue removed;
   {
      CriticalSectionLock lock(lock_);
      if (entries_.size() < kMostEntries)
         return;
      removed = entries_.begin()->second;
      entries_.erase(entries_.begin());
   }
   if (removed.texture != 0) {
      OpenGLContextProtector protector;
      glDeleteTextures(1, &removed.texture);
   }
}

void OpenGLTextureCache::clear()
{
   std::multimap<TextureDetails, CacheValue> moved;
   {
      CriticalSectionLock lock(lock_);
      // The swap empties the cache in one short step; other threads can go on using it while the
      // old textures are deleted.
      moved.swap(entries_);
   }
   if (moved.empty())
      return;
   {
      OpenGLContextProtector protector;
      for (const auto& entry : moved) {
         if (entry.second.texture != 0)
            glDeleteTextures(1, &entry.second.texture);
      }
   }
}

void OpenGLTextureCache::reportUsage()
{
   // The sizes are asked of OpenGL, which takes the GL lock: not while the cache's lock is
   // held, which would take the two locks against their order.
   std::vector<uint32_t> textures;
   {
      CriticalSectionLock lock(lock_);
      for (const auto& entry : entries_)
         textures.push_back(entry.second.texture);
   }
   std::puts("OpenGLTextureCache\n");
   std::printf("   %d textures cached\n", int(textures.size()));
   for (const uint32_t texture : textures) {
      const XY<int> size = OpenGLUtils::instance()->getTextureDimensions(texture);
      std::printf("      %dx%d\n", size.x, size.y);
   }
}
