#pragma once

#include "OS/LightweightString.h"
#include "OS/ZbExport.h"
#include "outside/utility/Cookie.h"

// The plug-in component (resource type 1000) that shares projects between the users of a
// network project space. Found through the plug-in manager by casting its components.
class EDITING_API iProjectShare
{
public:
   virtual ~iProjectShare();

   // The plug-in's service when one is loaded, else the local one, by which nobody else
   // uses anything unless told (setProjectUser).
   static iProjectShare* instance();

   // The name of another user who has the project open; empty when nobody else has.
   virtual LightweightString<wchar_t> getUserOfProject(const Cookie&) { return {}; }
   // This user starts using the project.
   virtual void enterProject(const Cookie&) {}
   // This user no longer uses the project.
   virtual void leaveProject(const Cookie&) {}
   // Claims the room file for this user (an empty path gives the claimed room up); true
   // when granted.
   virtual bool claimRoom(const LightweightString<wchar_t>&) { return true; }
   // The name this machine's user goes by among the sharing machines (its client file is
   // this name and ".CLI"); the login name here.
   virtual LightweightString<wchar_t> getCurrentUserName();
};

// The service of a machine without shared projects: remembers who else uses what.
class EDITING_API LocalProjectShare : public iProjectShare
{
public:
   LightweightString<wchar_t> getUserOfProject(const Cookie& project) override;
   void enterProject(const Cookie& project) override;
   void leaveProject(const Cookie& project) override;
   bool claimRoom(const LightweightString<wchar_t>& path) override;
   // Another user has the project open (an empty name: nobody).
   static void setProjectUser(const Cookie& project, const LightweightString<wchar_t>& user);
};
