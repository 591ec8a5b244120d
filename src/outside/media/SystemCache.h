#pragma once

#include "OS/ZbExport.h"

// The engine's cache of decoded media. A journal stand-in: making it is all the program does.
class MEDIA_API SystemCache
{
public:
   // The one cache of the process, made on the first call and never destroyed; only that
   // first call is recorded ("SystemCache::instance").
   static SystemCache* instance();

   SystemCache(const SystemCache&) = delete;
   SystemCache& operator=(const SystemCache&) = delete;

private:
   SystemCache() = default;
};
