#include "project/lobby/RepositoryAvailabilityCheckTask.h"

RepositoryAvailabilityCheckTask::RepositoryAvailabilityCheckTask(const iMediaFileRepository* repository,
                                                                 const iHTTPServer::ConnectionRequest& request)
   : BackgroundTaskBase(1, eUnseen), request_(request), repository_(repository)
{
}

bool RepositoryAvailabilityCheckTask::hasEnded() const
{
   // The status is atomic: its store after run() publishes the description to this load.
   const int status = getStatus();
   return status == eComplete || status == eFailed || status == eStopped;
}

int RepositoryAvailabilityCheckTask::run()
{
   if (repository_)
      description_ = repository_->canConnect(request_);
   return 1;
}
