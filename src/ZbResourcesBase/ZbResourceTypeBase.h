#pragma once

#include "ZbResourcesBase/ZbComponentBase.h"

#include <cstdint>

// 26 media file repositories, 23 drag-and-drop exporters, 16 and 25 AAF and XML resources.
using ZbResourceType = uint32_t;

// A component that can be looked up by resource type.
class ZbResourceTypeBase : public ZbComponentBase
{
public:
   ZbResourceTypeBase(const LightweightString<char>& name, uint32_t kind, ZbResourceType type)
      : ZbComponentBase(name, kind), resourceType_(type)
   {
   }
   ~ZbResourceTypeBase() override = default;

   using ZbComponentBase::operator==;
   // Same resource type, then the same kind and name.
   virtual bool operator==(const ZbResourceTypeBase& other) const
   {
      return resourceType_ == other.resourceType_ && ZbComponentBase::operator==(other);
   }
   virtual int priority() const { return 0; }

   ZbResourceType getResourceType() const { return resourceType_; }

private:
   ZbResourceType resourceType_;
};
