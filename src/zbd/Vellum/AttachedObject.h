#pragma once

#include "OS/PtrFwd.h"
#include "outside/utility/iMemHolder.h"

#include <cstdint>
#include <type_traits>

// Memory that another counted object owns, lent without copying: the holder keeps the
// owner, and so the memory, alive until its own last release. Owner is the owner's
// pointer type, such as CfSample* or Apple::CfImage*.
template <class Owner>
class AttachedObject : public iMemHolder
{
public:
   using OwnerType = std::remove_pointer_t<Owner>;

   AttachedObject(void* buffer, uint32_t bytes, const Zb::Ptr<OwnerType>& owner)
      : buffer_(buffer), bytes_(bytes), owner_(owner)
   {
   }

   void* getBuffer() const override { return buffer_; }
   unsigned getUsed() const override { return bytes_; }
   unsigned getSize() const override { return bytes_; }

private:
   void* buffer_;
   uint32_t bytes_;
   Zb::Ptr<OwnerType> owner_;
};
