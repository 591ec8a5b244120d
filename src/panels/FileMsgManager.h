#pragma once

#include "OS/LightweightString.h"
#include "OS/Ptr.h"
#include "outside/editorpanels/FileMessage.h"
#include "outside/toolkit/EventHandler.h"
#include "outside/utility/Shutdown.h"

#include <vector>

namespace Zb {
class Guard;
}
class NotifyMsg;

// Picks up the message files of the open project ("Messages" in its folder), reads and
// deletes each, brings the edits they name up to date and shows them in the message window.
// In network mode it looks every 2 s (at timer granularity), else once on entering a project.
// At most one exists, from start until its shut-down callback (priority 100). Main thread.
class FileMsgManager : public EventHandler
{
public:
   // Creates the manager when there is none and registers its shut-down callback; returns
   // true.
   static bool start();
   // Destroys the manager, if any.
   static void shutdown(Shutdown::eExitType exitType);

   // The manager, or null.
   static FileMsgManager* instance() { return theManager_; }

   int handleProjectEntry(const NotifyMsg& message);
   // Timer events poll the folder.
   int handleEvent(Event& event) override;
   bool checkForMessages();
   void processMessages();

   const LightweightString<wchar_t>& getFolder() const { return folder_; }
   const LightweightString<wchar_t>& getPattern() const { return pattern_; }

   FileMsgManager(const FileMsgManager&) = delete;
   FileMsgManager& operator=(const FileMsgManager&) = delete;

   // The polling interval.
   static constexpr uint32_t kPollMs = 2000;

private:
   FileMsgManager();
   ~FileMsgManager() override;

   LightweightString<wchar_t> folder_;
   LightweightString<wchar_t> pattern_;
   std::vector<FileMessage> pending_;
   std::vector<Zb::Ptr<Zb::Guard>> guards_;
   bool polling_ = false;
   bool haveLastCheck_ = false;
   uint32_t lastCheck_ = 0;

   static FileMsgManager* theManager_;
};
