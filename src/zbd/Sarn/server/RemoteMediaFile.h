#pragma once

#include "OS/LightweightString.h"
#include "edit/MountPointInfo.h"

#include <cstdint>
#include <set>

namespace ZbSarn {

// One media file of a record and the places where it lies.
struct RemoteMediaFile
{
   struct Location
   {
      LightweightString<wchar_t> mediaSpaceName; // empty for a backup
      LightweightString<wchar_t> mediaSpaceUUID; // empty for a backup
      LightweightString<wchar_t> path;           // in the space, or a backup's display text
      int32_t kind = MountPointInfo::eOnline;    // MountPointInfo::eAccessibility

      // Online first, then nearline, then archives; then by uuid + path as text.
      bool operator<(const Location& other) const;
   };

   std::set<Location> locations;
   int32_t fileID = -1;
};

} // namespace ZbSarn
