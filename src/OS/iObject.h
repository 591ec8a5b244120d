#pragma once

#include <cstdint>

namespace Zb {

// The count of an intrusively counted object. A new object starts at 0; the first
// Zb::Ptr made from it raises the count to 1.
class InternalRefCount
{
public:
   InternalRefCount() = default;
   InternalRefCount(const InternalRefCount&) : count_(0) {}
   InternalRefCount& operator=(const InternalRefCount&) { return *this; }
   virtual ~InternalRefCount() = default;

   int32_t* refCountAddress() const { return &count_; }
   int32_t refCount() const { return __atomic_load_n(&count_, __ATOMIC_SEQ_CST); }

private:
   mutable int32_t count_ = 0;
};

} // namespace Zb

class iVirtual
{
public:
   virtual ~iVirtual() = default;
};

// Base of every counted interface. Both parts are virtual bases so that a class reaching
// iObject along several paths still has exactly one count.
class iObject : public virtual Zb::InternalRefCount, public virtual iVirtual
{
public:
   ~iObject() override = default;
};
