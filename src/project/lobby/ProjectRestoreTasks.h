#pragma once

#include "OS/LightweightString.h"
#include "OS/Ptr.h"
#include "OS/ZbExport.h"
#include "Zb/Callback.h"
#include "Zb/NotifyMsg.h"
#include "outside/editing/ProjectSummary.h"
#include "outside/importexport/ImportFileInfoRep.h"
#include "outside/toolkit/UIThreadCallback.h"
#include "outside/utility/BackgroundTaskBase.h"

// What both restore tasks are to the task framework.
class PROJECT_API ProjectRestoreTaskBase : public BackgroundTaskBase
{
public:
   ProjectRestoreTaskBase() : BackgroundTaskBase(1, eMemorable) {}
   LightweightString<char> getID() const override { return "ProjectRestoreTask"; }
   LightweightString<wchar_t> getDescription() const override;
   int getImportance() const override { return eMemorable; }
   bool isAbortable() const override { return true; }
};

// Restores an archive of an old-kind project into the project the summary names, drops
// that project's object table, and tells the caller with a copy of the summary.
class PROJECT_API LegacyProjectRestoreTask : public ProjectRestoreTaskBase
{
public:
   LegacyProjectRestoreTask(const Zb::Ptr<ImportFileInfoRep>& archive, const Zb::ProjectSummary& summary,
                            const Zb::Ptr<iCallbackBase<int, NotifyMsg>>& completion);

protected:
   int run() override;

private:
   Zb::Ptr<ImportFileInfoRep> archive_;
   Zb::ProjectSummary summary_;
   Zb::Ptr<iCallbackBase<int, NotifyMsg>> completion_;
};

// Restores an archive into the project its record names, reads the bins again and has
// the room list shown when the project has several rooms.
class PROJECT_API ProjectRestoreTask : public ProjectRestoreTaskBase
{
public:
   explicit ProjectRestoreTask(const Zb::Ptr<ImportFileInfoRep>& archive);

protected:
   int run() override;

private:
   Zb::Ptr<ImportFileInfoRep> archive_;
};

// Runs "ShowLayouts" when the current project has two rooms or more.
class PROJECT_API RevealRoomListAction : public iExecutableAction
{
public:
   void execute() override;
};
