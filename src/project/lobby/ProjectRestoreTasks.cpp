/*
 * Runs the unarchiver for a project archive and then brings the program up to date with the
 * result. The legacy task unpacks into a project its creator names and reports through a
 * completion callback; the other names no destination project, reloads the bins and defers an
 * action that may show the room list. Both return the unarchiver's result unchanged.
 */
#include "project/lobby/ProjectRestoreTasks.h"

#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "misc/ResourceStrings.h"
#include "outside/editing/BinManager.h"
#include "outside/editing/ProjectPaths.h"
#include "outside/importexport/UnArchiver.h"
#include "outside/toolkit/Glib.h"
#include "outside/utility/CommandMap.h"
#include "outside/utility/LoggerHandle.h"
#include "project/rooms/RoomManager.h"
#include "project/texts/LobbyTexts.h"

LegacyProjectRestoreTask::LegacyProjectRestoreTask(const Zb::Ptr<ImportFileInfoRep>& archive, const Zb::ProjectSummary& summary,
                                                   const Zb::Ptr<iCallbackBase<int, NotifyMsg>>& completion)
   : archive_(archive), summary_(summary), completion_(completion)
{
}

LightweightString<wchar_t> ProjectRestoreTaskBase::getDescription() const
{
   return resourceStrW(LobbyTexts::kRestoringAProject);
}

int LegacyProjectRestoreTask::run()
{
   LoggerHandle logger(getLog());
   // One subtask for unpacking, one for deleting the object table file.
   logger.startSubTasks(2);
   logger.setMinProgressInterval(1.0);
   UnArchiver unarchiver(logger);
   unarchiver.setDestProject(summary_.cookie_);
   unarchiver.setDestDrive(archive_->getDestDrive());
   unarchiver.setCheckForRateMismatches(false);
   const int result = unarchiver.start(archive_);
   logger.nextSubTask();
   OS()->fileMgr()->deleteFile(getObjectTableFile(summary_.cookie_, {}));
   logger.endSubTasks();
   // Called whatever the result was, so it does not signal success; that is in the return value.
   // The message gets its own copy of the summary.
   if (completion_)
      completion_->execute(NotifyMsg(Zb::Ptr<iObject>(new Zb::ProjectSummary(summary_))));
   return result;
}

ProjectRestoreTask::ProjectRestoreTask(const Zb::Ptr<ImportFileInfoRep>& archive) : archive_(archive) {}

int ProjectRestoreTask::run()
{
   LoggerHandle logger(getLog());
   logger.setMinProgressInterval(1.0);
   UnArchiver unarchiver(logger);
   unarchiver.setDestDrive(archive_->getDestDrive());
   unarchiver.setCheckForRateMismatches(false);
   const int result = unarchiver.start(archive_);
   BinManager::instance()->reInit();
   // Queued after the bins are reloaded, whatever the result.
   defer(Zb::Ptr<iExecutableAction>(new RevealRoomListAction));
   return result;
}

void RevealRoomListAction::execute()
{
   // A single room leaves nothing to choose from, so the command runs from two upwards.
   if (RoomManager::getRooms(Cookie()).size() >= 2)
      CommandMap::instance()->callCommand("ShowLayouts", Cmd::Context());
}
