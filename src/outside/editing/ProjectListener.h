#pragma once

#include "OS/Ptr.h"
#include "Zb/NotifierBase.h"

#include <list>

// A party interested in the open project's life: entry, exit, the lobby, and changes and
// deletions of logs. The callbacks do nothing unless overridden. The guards of the
// listener's registrations live in guards_, as long as the listener.
class ProjectListener
{
public:
   ProjectListener() = default;
   ProjectListener(const ProjectListener&) = delete;
   ProjectListener& operator=(const ProjectListener&) = delete;
   virtual ~ProjectListener() = default;

   virtual void handleLogsModification() {}
   virtual void handleLogsDeletion() {}
   virtual void handleProjectEntry() {}
   virtual void handleProjectExit() {}
   virtual void handleLobbyEntry() {}

protected:
   std::list<Zb::Ptr<Zb::Guard>> guards_;
};
