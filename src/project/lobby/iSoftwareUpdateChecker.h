#pragma once

#include "OS/LightweightString.h"
#include "OS/ZbExport.h"
#include "OS/iObject.h"

// A plug-in component that knows whether a newer build of the application exists. The
// project browser asks the first active one it finds among the plug-in components.
class PROJECT_API iSoftwareUpdateChecker
{
public:
   // A check's result; counted, so that it can travel in a NotifyMsg.
   class PROJECT_API UpdateDetails : public iObject
   {
   public:
      // Copies take all four fields.
      LightweightString<wchar_t> build_;
      LightweightString<wchar_t> downloadURL_;
      LightweightString<wchar_t> version_;
      // The offered build is newer than the running one.
      bool updateAvailable_ = false;
   };

   // Out of line: the type information lives in the project library, so that casting a
   // plug-in's component to this interface works in every module.
   virtual ~iSoftwareUpdateChecker();

   // The checker can check now.
   virtual bool isActive() const = 0;
   // May block while it asks its server: background tasks only.
   virtual UpdateDetails checkForUpdates() const = 0;
};
