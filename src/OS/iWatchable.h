#pragma once

#include "OS/LightweightString.h"
#include "OS/Ptr.h"
#include "OS/iObject.h"

#include <cstdint>
#include <vector>

// A watch on a folder; releasing the last reference ends it.
class iWatchable : public iObject
{
public:
   struct FileChangeInfo
   {
      LightweightString<wchar_t> name;
      uint32_t code = 0;
   };

   class Result : public iObject
   {
   public:
      std::vector<FileChangeInfo> changes;
      LightweightString<wchar_t> path;
      uint32_t changeCode = 0;
   };
};

// Told of changes in a watched folder, on the thread that runs the watch.
class iWatchHandler : public iObject
{
public:
   virtual void notifyChanged(Zb::Ptr<iWatchable::Result>& result) = 0;
};
