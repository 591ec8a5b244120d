#pragma once

#include "OS/LightweightString.h"
#include "OS/Ptr.h"
#include "OS/ZbExport.h"
#include "Zb/Callback.h"
#include "Zb/NotifyMsg.h"
#include "outside/utility/BackgroundTaskBase.h"
#include "outside/utility/LoggerHandle.h"
#include "project/views/ProjectSelection.h"

// Brings a chosen project to the engine's database version on the user-interface
// background queue: a project of the current kind ('U') is rebuilt in place; one of the
// old kind ('P') is converted into a new 'U' project (its files copied, its edits added).
// When done it calls the completion callback with the ProjectSelection to open; after a
// failed rebuild (its log says why) the message carries no selection. A conversion whose
// new project cannot be made copies nothing and sends nothing: its log gets an error line.
class PROJECT_API ProjectUpgradeTask : public BackgroundTaskBase
{
public:
   ProjectUpgradeTask(const Zb::Ptr<ProjectSelection>& selection, const Zb::Ptr<iCallbackBase<int, NotifyMsg>>& completion);

   LightweightString<char> getID() const override { return "ProjectUpgradeTask"; }
   LightweightString<wchar_t> getDescription() const override { return {}; }
   int getImportance() const override { return 0; }
   bool isAbortable() const override { return true; }

   // The conversion of an old-kind project; false when the new project cannot be made.
   bool createUniversalProject(LoggerHandle& logger);

   // Repairs of the edits of a converted project, given the old project's cookie; the old
   // kind kept frame rates and offsets differently. Edits that do not open are skipped.
   // Every video-capable log (types 2, 4, 8, 16) takes the project edit's video metadata.
   static void dealWithVideoMetadataIssues(const Cookie& oldProject);
   // Subclips (type 16) take the rate of their first label's medium; at 24 frames with
   // labels of timecode kind 5 their offsets are scaled by 24/25.
   static void dealWithSubclipFrameratesAndOffsets(const Cookie& oldProject);
   // At a 24-frame project, sequences (types 2, 4, 8) count at 24 frames and their events
   // from 25-frame sources are scaled by 24/25.
   static void patchUpSequenceEventsStartOffsetOnly(const Cookie& oldProject);

protected:
   int run() override;

private:
   Zb::Ptr<ProjectSelection> selection_;
   Zb::Ptr<iCallbackBase<int, NotifyMsg>> completion_;
};
