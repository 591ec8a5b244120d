#pragma once

#include "OS/LightweightString.h"
#include "OS/ZbExport.h"
#include "OSPrivate/iHTTPServer.h"
#include "edit/iMediaFileRepository.h"
#include "outside/utility/BackgroundTaskBase.h"

// Asks a repository whether a server answers at one address and keeps the server's
// description. The description is written on the queue's thread before the task's status
// leaves "running" and may be read once the status says the task has ended.
class PROJECT_API RepositoryAvailabilityCheckTask : public BackgroundTaskBase
{
public:
   // repository is not counted and must outlive the task; null gives an empty answer.
   RepositoryAvailabilityCheckTask(const iMediaFileRepository* repository, const iHTTPServer::ConnectionRequest& request);

   LightweightString<char> getID() const override { return "RepositoryAvailabilityCheckTask"; }
   LightweightString<wchar_t> getDescription() const override { return L"RepositoryAvailabilityCheckTask"; }
   int getImportance() const override { return 0; }
   bool isAbortable() const override { return false; }

   // Whether the task has run (complete, failed or stopped): only then is the answer read.
   bool hasEnded() const;
   // The answer: empty when no server answered (or before the task has ended).
   const iMediaFileRepository::Description& getAnswer() const { return description_; }

protected:
   int run() override;

private:
   iHTTPServer::ConnectionRequest request_;
   iMediaFileRepository::Description description_;
   const iMediaFileRepository* repository_;
};
