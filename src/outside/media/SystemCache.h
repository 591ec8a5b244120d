#pragma once

#include "OS/LightweightString.h"
#include "OS/PtrFwd.h"
#include "OS/ZbExport.h"
#include "OS/iObject.h"
#include "outside/utility/Cookie.h"

#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <vector>

// The cache's record of one media file: where it lies, and whether it is linked to a file.
class MEDIA_API FsysDirectoryEntry : public iObject
{
public:
   FsysDirectoryEntry(const LightweightString<wchar_t>& physicalFilename, bool linked)
      : physicalFilename_(physicalFilename), linked_(linked)
   {
   }

   bool isLinked() const { return linked_; }
   // Makes the cache look at the file again (recorded "FsysDirectoryEntry::resetStatus" with
   // the file's path and the status).
   void resetStatus(int status) const;
   // The file's path (the flag, asking for the path as first recorded, changes nothing here).
   LightweightString<wchar_t> getPhysicalFilename(bool) const { return physicalFilename_; }
   // The cache's state of the file: 0 settled, 1 still being written (a growing file).
   int getState() const { return state_; }
   void setState(int state) { state_ = state; }

private:
   LightweightString<wchar_t> physicalFilename_;
   bool linked_;
   std::atomic<int> state_{0};
};

// One media file of a clip as the cache lists it (a proxy or a high-resolution file).
class MEDIA_API MediaFileInfo
{
public:
   MediaFileInfo() = default;
   explicit MediaFileInfo(const LightweightString<wchar_t>& path) : path_(path) {}

   LightweightString<wchar_t> getPhysicalFilename(bool) const { return path_; }
   // Whether the cache knows path as a proxy file (SystemCache::setProxyFiles).
   static bool isProxy(const LightweightString<wchar_t>& path);

private:
   LightweightString<wchar_t> path_;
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
   // Every media cookie with its entry, copied under the cache's lock.
   std::vector<std::pair<Cookie, Zb::Ptr<FsysDirectoryEntry>>> getEntries() const;

   // The proxy files of a clip; false when it has none.
   bool getProxyFiles(const Cookie& clip, std::vector<MediaFileInfo>& files) const;
   void setProxyFiles(const Cookie& clip, const std::vector<MediaFileInfo>& files);
   bool isProxyFile(const LightweightString<wchar_t>& path) const;
   // The high-resolution media files of a clip (material), in order.
   std::vector<Zb::Ptr<FsysDirectoryEntry>> getClipMediaFiles(const Cookie& clip) const;
   void setClipMediaFiles(const Cookie& clip, const std::vector<Zb::Ptr<FsysDirectoryEntry>>& files);

private:
   SystemCache() = default;

   mutable std::mutex lock_;
   std::map<Cookie, Zb::Ptr<FsysDirectoryEntry>> entries_;
   std::map<Cookie, std::vector<MediaFileInfo>> proxies_;
   std::set<LightweightString<wchar_t>> proxyPaths_;
   std::map<Cookie, std::vector<Zb::Ptr<FsysDirectoryEntry>>> mediaFiles_;
};

// Where a clip's media lies (functional, over the cache's files and the file system).
class MEDIA_API MaterialManager
{
public:
   enum eMediaType
   {
      eHighRes = 1,
      eProxy = 2
   };
   // Whether a file of that type of the clip exists on this computer.
   static bool isMediaLocal(const Cookie& clip, int type);
   static bool isHighResMediaAvailable(const Cookie& clip) { return isMediaLocal(clip, eHighRes); }
   // The picture file of an image clip: its cache entry's file; empty when none.
   static LightweightString<wchar_t> findFileForImageClip(const Cookie& clip);
};
