/*
 * Keeps no open files: closing, removing and resizing leave a journal entry and change nothing
 * else. Renaming and the sample count do real work, on the edits that EditManager opens for the
 * cookies.
 */
#include "outside/media/PlayFileCache.h"

#include "OS/LightweightString.h"
#include "outside/editing/ConvertCookie.h"
#include "outside/editing/EditManager.h"
#include "outside/utility/Journal.h"

#include <cstdlib>

#include <string>

PlayFileCache* PlayFileCache::Shared()
{
   static PlayFileCache* const cache = [] {
      Journal::record("PlayFileCache::Shared");
      return new PlayFileCache;
   }();
   return cache;
}

void PlayFileCache::closeAll()
{
   Journal::record("PlayFileCache::closeAll");
}

bool PlayFileCache::renameMediaFiles(const Cookie& from, const Cookie& to)
{
   // Recorded before the edits are opened, so a rename that fails is in the journal too.
   Journal::record("PlayFileCache::renameMediaFiles", {from.asString().c_str(), to.asString().c_str()});
   const EditPtr old = EditManager::openEdit(from);
   const EditPtr now = EditManager::openEdit(to);
   if (!old || !now)
      return false;
   // When the old clip has no media file, the new one keeps its own and the call still succeeds.
   if (!old->getMediaFile().empty())
      now->setMediaFile(old->getMediaFile());
   return true;
}

void playfile_close_files(const Cookie& cookie, int mediaType)
{
   Journal::record("playfile_close_files", {cookie.asString().c_str(), std::to_string(mediaType)});
}

uint64_t PlayFileCache::getSampleCount(const Cookie& item)
{
   const EditPtr edit = EditManager::openEdit(convertCookie(item, Cookie::eEdit));
   if (!edit)
      return 0;
   // Parsing stops at the first character that is no digit, so text without leading digits counts
   // as 0, the same answer as for an edit that cannot be opened.
   return std::strtoull(edit->getConfig().read<LightweightString<char>>("audio_sample_count").c_str(), nullptr, 10);
}

void PlayFileCache::remove(const Cookie& media)
{
   Journal::record("PlayFileCache::remove", {media.asString().c_str()});
}

void PlayFileCache::recalculateSize(const Cookie& item, int64_t frames)
{
   Journal::record("PlayFileCache::recalculateSize", {item.asString().c_str(), std::to_string(frames)});
}
