#pragma once

#include "OS/LightweightString.h"
#include "OS/ZbExport.h"
#include "OS/iObject.h"

// A plug-in component (found with resource type 1000 and a cast) that knows whether a newer
// build of the application exists. The project browser asks the first active one.
class EDITING_API iSoftwareUpdateChecker : public virtual iObject
{
public:
   // A check's result; counted, so that it can travel in a NotifyMsg. A fresh one has empty
   // texts and no update.
   class EDITING_API UpdateDetails : public iObject
   {
   public:
      ~UpdateDetails() override;

      LightweightString<wchar_t> build_;
      LightweightString<wchar_t> downloadURL_;
      LightweightString<wchar_t> version_;
      // The offered build is newer than the running one.
      bool updateAvailable_ = false;
   };

   ~iSoftwareUpdateChecker() override;

   // The checker can check now.
   virtual bool isActive() const = 0;
   // May block while it asks its server: background tasks only.
   virtual UpdateDetails checkForUpdates() const = 0;
};
