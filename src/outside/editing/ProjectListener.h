#pragma once

#include "OS/LightweightString.h"
#include "OS/Ptr.h"
#include "OS/ZbExport.h"
#include "Zb/NotifierBase.h"
#include "outside/editing/EditManager.h"
#include "outside/utility/Cookie.h"

#include <list>
#include <vector>

// A party interested in the open project's life: entry, exit, the lobby, and changes and
// deletions of logs. The callbacks do nothing unless overridden. A listener is known to the
// engine from construction to destruction; the engine reports through the static notify
// functions, which call every listener on the calling thread, with no lock of the engine or
// of the listeners held (a listener may call back into the engine); a listener's
// destruction waits for calls into it on other threads. The guards of the listener's other
// registrations live in guards_, as long as the listener.
//
// EditManager::setCurrentProject reports a change of the current project: exit while the
// old project (the lobby included) is still current, entry once the new one is (the lobby
// included; not when no project becomes current), then lobby entry when it is the lobby.
// Recorded modifications reach handleLogsModification (Edit::addModification and the
// engine's addModification with notify): one batch per change, or one per outermost
// ProjDbModificationCoalescer of the thread, reported as it ends.
class EDITING_API ProjectListener
{
public:
   ProjectListener();
   ProjectListener(const ProjectListener&) = delete;
   ProjectListener& operator=(const ProjectListener&) = delete;
   virtual ~ProjectListener();

   // A batch of log changes, each with the tag of the code that made it.
   virtual void handleLogsModification(const std::vector<EditManager::Modification>&) {}
   // Logs were deleted (their edits are gone by now) by the code of the tag.
   virtual void handleLogsDeletion(const std::vector<Cookie>&, LightweightString<char>) {}
   virtual void handleProjectEntry() {}
   virtual void handleProjectExit() {}
   virtual void handleLobbyEntry() {}

   static void notifyLogsModification(const std::vector<EditManager::Modification>& batch);
   static void notifyLogsDeletion(const std::vector<Cookie>& logs, const LightweightString<char>& tag);
   static void notifyProjectEntry();
   static void notifyProjectExit();
   static void notifyLobbyEntry();

protected:
   std::list<Zb::Ptr<Zb::Guard>> guards_;
};
