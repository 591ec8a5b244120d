#pragma once

#include "OS/LightweightString.h"
#include "OS/Ptr.h"
#include "OS/ZbExport.h"

// A plug-in component (found with resource type 1000 and a cast) that tells whether a newer
// build of the application is available. checkForUpdates runs on a background task.
class EDITING_API iSoftwareUpdateChecker : public virtual iObject
{
public:
   // One check's answer; a fresh one has empty texts and no update.
   class UpdateDetails : public iObject
   {
   public:
      LightweightString<wchar_t> build_;
      LightweightString<wchar_t> downloadURL_;
      LightweightString<wchar_t> version_;
      bool updateAvailable_ = false;
   };

   ~iSoftwareUpdateChecker() override;

   // Whether the checker applies to the current project space.
   virtual bool isActive() = 0;
   // Never null.
   virtual Zb::Ptr<UpdateDetails> checkForUpdates() = 0;
};
