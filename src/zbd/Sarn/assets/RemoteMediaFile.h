#pragma once

#include "OS/LightweightString.h"

#include <vector>

namespace ZbSarn {

// A media file of the server by where it lies: an ordered set of locations, each a media
// space's uuid and the file's path in that space.
class RemoteMediaFile
{
public:
   struct Location
   {
      LightweightString<wchar_t> mediaSpaceUUID_;
      LightweightString<wchar_t> path_;
   };

   const std::vector<Location>& getLocations() const { return locations_; }
   void addLocation(const Location& location) { locations_.push_back(location); }

private:
   std::vector<Location> locations_;
};

} // namespace ZbSarn
