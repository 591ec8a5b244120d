/*
 * Reuses codec instances between frames: a lookup reduces the frame to a CodecSpec, scans the kept
 * entries under the pool's lock, and turns to create on a miss.
 */
#include "outside/plugins/CodecPool.h"

CodecPool::~CodecPool()
{
   clear();
}

Zb::Ptr<CodecInstance> CodecPool::getCodec(const Zb::Ptr<FrameBufferRep>& frame, CreateCodecFn create,
                                           CodecCompareFn compare)
{
   if (!frame || !create)
      return nullptr;
   const CodecSpec spec = CodecSpec::fromFrame(*frame);

   Zb::Ptr<CodecInstance> found;
   {
      CriticalSectionScope hold(lock_);
      for (const Entry& entry : entries_) {
         // Without a compare function nothing matches, so the call goes on to create.
         if (compare ? compare(entry.spec, spec) : false) {
            found = entry.codec;
            break;
         }
      }
   }
   // Taken outside the pool's lock: the wait for another user must not stop other lookups.
   if (found)
      return found->lock() ? found : nullptr;

   Zb::Ptr<CodecInstance> made = create(frame);
   if (!made)
      return nullptr;
   CriticalSectionScope hold(lock_);
   // Not locked here, since create returns it already taken.
   entries_.push_back({spec, made});
   return made;
}

size_t CodecPool::size() const
{
   CriticalSectionScope hold(lock_);
   return entries_.size();
}

void CodecPool::clear()
{
   // Swapped out so that the instances are released after the lock is.
   std::vector<Entry> entries;
   {
      CriticalSectionScope hold(lock_);
      entries.swap(entries_);
   }
}
