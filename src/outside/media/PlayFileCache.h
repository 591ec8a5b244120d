#pragma once

#include "OS/ZbExport.h"
#include "outside/utility/Cookie.h"

#include <cstdint>

// The cache of open media files that playback shares. Journal stand-in.
class MEDIA_API PlayFileCache
{
public:
   // The shared cache, made on the first call and never destroyed; only that call is
   // recorded ("PlayFileCache::Shared").
   static PlayFileCache* Shared();
   // Closes every open play file (recorded "PlayFileCache::closeAll").
   void closeAll();
   // The number of audio samples in the play file of an item (its 'S' cookie); 0 when
   // unknown. The stand-in reads what the item's edit records ("audio_sample_count").
   static uint64_t getSampleCount(const Cookie& item);
   // Drops the play files of a media cookie (recorded "PlayFileCache::remove" with it).
   static void remove(const Cookie& media);
   // Makes the cache take the item's media as frames long, a file that grew (recorded
   // "PlayFileCache::recalculateSize" with the cookie and the frames).
   static void recalculateSize(const Cookie& item, int64_t frames);
   // Hands the media files of one clip over to another that stands for the same material:
   // the new clip plays the old one's media file (recorded "PlayFileCache::renameMediaFiles"
   // with both cookies' texts). False when either clip cannot be opened.
   static bool renameMediaFiles(const Cookie& from, const Cookie& to);

   PlayFileCache(const PlayFileCache&) = delete;
   PlayFileCache& operator=(const PlayFileCache&) = delete;

private:
   PlayFileCache() = default;
};

// Closes the open play files of the item's media of a media type (recorded
// "playfile_close_files" with the cookie's text and the type).
MEDIA_API void playfile_close_files(const Cookie& cookie, int mediaType);
