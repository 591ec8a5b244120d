#include "zbd/Sarn/repository/MediaRepository.h"

#include "edit/iMediaFileRepository.h"
#include "outside/importexport/RepositorySyncer.h"

namespace ZbSarn {

LightweightString<wchar_t> MediaRepository::getThumbnailFolder(const iMediaFileRepository* repository)
{
   if (!repository)
      return LightweightString<wchar_t>();
   const LightweightString<wchar_t> serverID = repository->getDescription().serverID_;
   if (serverID.empty())
      return LightweightString<wchar_t>();
   return RepositorySyncer::getTempFolder(L"Sarn", serverID);
}

} // namespace ZbSarn
