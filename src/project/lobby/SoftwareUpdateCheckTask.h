#pragma once

#include "OS/LightweightString.h"
#include "OS/Ptr.h"
#include "OS/ZbExport.h"
#include "Zb/Callback.h"
#include "Zb/NotifyMsg.h"
#include "outside/utility/BackgroundTaskBase.h"
#include "outside/editing/iSoftwareUpdateChecker.h"

// Runs one update check on a background queue and hands a copy of the result to its
// callback (not while the program shuts down).
class PROJECT_API SoftwareUpdateCheckTask : public BackgroundTaskBase
{
public:
   SoftwareUpdateCheckTask(const iSoftwareUpdateChecker* checker, const Zb::Ptr<iCallbackBase<int, NotifyMsg>>& callback);

   LightweightString<char> getID() const override { return "SoftwareUpdateCheckTask"; }
   LightweightString<wchar_t> getDescription() const override { return L"SoftwareUpdateCheckTask"; }
   int getImportance() const override { return 0; }
   int getLifetime() const override { return 1; }
   bool isAbortable() const override { return false; }

   const iSoftwareUpdateChecker::UpdateDetails& getDetails() const { return details_; }

   int run() override;

   // Queues a check of the first active checker among the plug-in components on the
   // user-interface background queue; false when there is none. User-interface thread.
   static bool startCheck(const Zb::Ptr<iCallbackBase<int, NotifyMsg>>& callback);
   // The centred notice of a result; empty when no update is available. The version and
   // build are escaped, and the download link is given only for an http or https address.
   static LightweightString<wchar_t> makeNotice(const iSoftwareUpdateChecker::UpdateDetails& details);

private:
   const iSoftwareUpdateChecker* checker_;
   Zb::Ptr<iCallbackBase<int, NotifyMsg>> callback_;
   iSoftwareUpdateChecker::UpdateDetails details_;
};
