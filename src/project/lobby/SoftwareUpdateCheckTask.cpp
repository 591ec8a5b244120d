/*
 * Asks a plug-in on a background queue whether a newer build exists and words the answer as HTML.
 * startCheck queues a task for the checker it picks, run stores the answer in details_ and sends a
 * heap copy of it through the callback, and makeNotice turns such details into a paragraph.
 */
#include "project/lobby/SoftwareUpdateCheckTask.h"

#include "misc/ResourceStrings.h"
#include "outside/plugins/FindPluginResource.h"
#include "outside/toolkit/HTMLUtils.h"
#include "outside/utility/Shutdown.h"
#include "outside/utility/UIBackgroundTasksQueue.h"
#include "project/texts/LobbyTileTexts.h"

#include <vector>

SoftwareUpdateCheckTask::SoftwareUpdateCheckTask(const iSoftwareUpdateChecker* checker,
                                                 const Zb::Ptr<iCallbackBase<int, NotifyMsg>>& callback)
   : checker_(checker), callback_(callback)
{
}

// With a null checker details_ keeps its defaults, so the callback still runs and reports no
// update.
int SoftwareUpdateCheckTask::run()
{
   if (checker_)
      details_ = checker_->checkForUpdates();
   // Exit is tested after the check, which may block long enough for a shutdown to begin
   // meanwhile.
   if (callback_ && !Shutdown::isExiting())
      callback_->execute(NotifyMsg(Zb::Ptr<iObject>(new iSoftwareUpdateChecker::UpdateDetails(details_))));
   return 1;
}

bool SoftwareUpdateCheckTask::startCheck(const Zb::Ptr<iCallbackBase<int, NotifyMsg>>& callback)
{
   std::vector<iSoftwareUpdateChecker*> checkers;
   findPluginResources<iSoftwareUpdateChecker>(checkers, 1000);
   for (iSoftwareUpdateChecker* checker : checkers) {
      if (checker->isActive()) {
         // The task keeps the checker as a plain pointer, so the component must outlive the queued
         // task.
         UIBackgroundTasksQueue::instance()->queue(Zb::Ptr<iBackgroundTask>(new SoftwareUpdateCheckTask(checker, callback)),
                                                   false);
         return true;
      }
   }
   return false;
}

LightweightString<wchar_t> SoftwareUpdateCheckTask::makeNotice(const iSoftwareUpdateChecker::UpdateDetails& details)
{
   if (!details.updateAvailable_)
      return {};
   // Version 2.1 with build 300 reads "2.1 (300)".
   const LightweightString<wchar_t> version = HTMLUtils::escape(details.version_ + L" (" + details.build_ + L")");
   LightweightString<wchar_t> notice = resourceStrW(LobbyTileTexts::kNewerVersionAvailable).substitute(L"$VERSION$", version);
   const LightweightString<wchar_t>& url = details.downloadURL_;
   if (url.startsWith(L"http://", false) || url.startsWith(L"https://", false)) {
      notice += L" ";
      notice += HTMLUtils::makeLink(resourceStrW(LobbyTileTexts::kDownload), url).c_str();
   }
   return LightweightString<wchar_t>(L"<p align=\"center\">") + notice + L"</p>";
}
