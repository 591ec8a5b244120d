#pragma once

#include "OS/Ptr.h"
#include "OS/ZbExport.h"
#include "outside/plugins/CodecInstance.h"
#include "outside/plugins/CodecSpec.h"
#include "outside/plugins/FrameBufferRep.h"
#include "Zb/CriticalSection.h"

#include <vector>

// A decoder's instances, kept for reuse between frames. Thread-safe.
class PLUGINS_API CodecPool
{
public:
   // Makes an instance for a frame (taken by its maker), or null when it cannot.
   using CreateCodecFn = Zb::Ptr<CodecInstance> (*)(const Zb::Ptr<FrameBufferRep>& frame);
   // Whether an instance made for one frame serves another.
   using CodecCompareFn = bool (*)(const CodecSpec& a, const CodecSpec& b);

   CodecPool() = default;
   ~CodecPool();
   CodecPool(const CodecPool&) = delete;
   CodecPool& operator=(const CodecPool&) = delete;

   // An instance for frame, taken for the caller, who hands it back with free(): the
   // first kept instance that compare matches (waiting while another user has it), else a
   // new one from create, which the pool keeps. Null when create gives none.
   Zb::Ptr<CodecInstance> getCodec(const Zb::Ptr<FrameBufferRep>& frame, CreateCodecFn create, CodecCompareFn compare);

   // How many instances the pool keeps.
   size_t size() const;
   // Lets go of every kept instance.
   void clear();

private:
   struct Entry
   {
      CodecSpec spec;
      Zb::Ptr<CodecInstance> codec;
   };

   mutable CriticalSection lock_;
   std::vector<Entry> entries_;
};
