#pragma once

#include "OS/Ptr.h"
#include "OS/iObject.h"

#include <cstdint>

namespace Zb {

// Deletion policy for blocks made with new[] and held with an external count.
struct ArrayDtorTraits
{
   template <class T, class R> static void destroy(T* object, int32_t* count)
   {
      if constexpr (R::external)
         delete count;
      else
         (void)count;
      delete[] object;
   }
};

} // namespace Zb

// Device memory of the GPU compute layer, possibly made over an OpenGL texture. A GPU image
// keeps the buffer made for its texture, and the texture cache keeps it with the texture.
class iGPUBuffer : public iObject
{
public:
   // A block of bytes read back from device memory.
   using HostBlock = Zb::Ptr<unsigned char, Zb::ArrayDtorTraits, Zb::ExternalRefCountTraits>;

   ~iGPUBuffer() override = default;

   // The defaults suit memory that needs no hand-over and cannot be read back.
   virtual void acquire() {}
   virtual void release() {}
   // The whole buffer read back into a new block; null for a buffer made over a texture.
   virtual HostBlock copyToHost() const { return HostBlock(); }
};
