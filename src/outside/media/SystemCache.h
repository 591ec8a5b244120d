#pragma once

#include "OS/LightweightString.h"
#include "OS/Ptr.h"
#include "OS/ZbExport.h"
#include "outside/utility/Cookie.h"

#include <map>
#include <mutex>

// The cache's record of one media file: where it lies, and whether it is linked to a file.
class MEDIA_API FsysDirectoryEntry : public iObject
{
public:
   FsysDirectoryEntry(const LightweightString<wchar_t>& physicalFilename, bool linked)
      : physicalFilename_(physicalFilename), linked_(linked)
   {
   }

   bool isLinked() const { return linked_; }
   // The file's path (the flag, asking for the path as first recorded, changes nothing here).
   LightweightString<wchar_t> getPhysicalFilename(bool) const { return physicalFilename_; }

private:
   LightweightString<wchar_t> physicalFilename_;
   bool linked_;
};

// The engine's cache of decoded media: making it is recorded; it keeps the file entry of
// each media cookie it was told of (functional, safe from any thread).
class MEDIA_API SystemCache
{
public:
   // The one cache of the process, made on the first call and never destroyed; only that
   // first call is recorded ("SystemCache::instance").
   static SystemCache* instance();

   SystemCache(const SystemCache&) = delete;
   SystemCache& operator=(const SystemCache&) = delete;

   // The entry of a media cookie; null when the cache has none.
   Zb::Ptr<FsysDirectoryEntry> findEntryForCookie(const Cookie& media) const;
   // Records (or, with a null entry, forgets) the entry of a media cookie.
   void setEntry(const Cookie& media, const Zb::Ptr<FsysDirectoryEntry>& entry);

private:
   SystemCache() = default;

   mutable std::mutex lock_;
   std::map<Cookie, Zb::Ptr<FsysDirectoryEntry>> entries_;
};
