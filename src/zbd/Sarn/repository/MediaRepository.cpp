#include "zbd/Sarn/repository/MediaRepository.h"

#include "edit/iMediaFileRepository.h"
#include "outside/importexport/RepositorySyncer.h"
#include "zbd/Sarn/server/SarnConnection.h"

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

namespace ZbSarn {

MediaRepository::SyncTask::SyncTask(MediaRepository& owner, Method method, const NotifyMsg& msg, ResId descriptionId)
   : msg_(msg), owner_(owner), method_(method), descriptionId_(descriptionId)
{
}

LightweightString<wchar_t> MediaRepository::SyncTask::getDescription() const
{
   return descriptionId_ == 999999 ? LightweightString<wchar_t>() : resourceStrW(descriptionId_);
}

int MediaRepository::SyncTask::run()
{
   Zb::Ptr<iTaskLog> log = getLog();
   return (owner_.*method_)(msg_, log);
}

void MediaRepository::queue(SyncTask::Method method, const NotifyMsg& msg)
{
   Connection::instance()->queueTask(Zb::Ptr<iBackgroundTask>(new SyncTask(*this, method, msg)), 0);
}

void MediaRepository::addPendingSequence(const Cookie& cookie)
{
   CriticalSectionScope hold(pendingLock_);
   pendingSequences_.insert(cookie);
}

bool MediaRepository::isPendingSequence(const Cookie& cookie) const
{
   CriticalSectionScope hold(pendingLock_);
   return pendingSequences_.count(cookie) != 0;
}

} // namespace ZbSarn
