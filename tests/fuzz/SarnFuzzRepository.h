#pragma once

#include "OS/Ptr.h"
#include "zbd/Sarn/repository/RemoteProjectSpace.h"

namespace ZbFuzz {

// One repository for the whole process, never signed in.
inline ZbSarn::MediaRepository& sarnRepository()
{
   static ZbSarn::RemoteProjectSpace* const made = [] {
      auto* space = new ZbSarn::RemoteProjectSpace;
      static const Zb::Ptr<ZbSarn::RemoteProjectSpace> held(space); // lives for the process
      return space;
   }();
   return *made;
}

} // namespace ZbFuzz
