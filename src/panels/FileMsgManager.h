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
// A pass takes a bounded number of files; the others wait for the passes after it (outside
// network mode too, at the polling pace).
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
   // Reads and deletes up to messagesPerPass() message files, adding them to the pending
   // messages; whether any are pending.
   bool checkForMessages();
   void processMessages();

   // The message files one pass reads: the setting "InboxMessagesPerPass" when it is a
   // positive number, else kDefaultMessagesPerPass.
   static unsigned messagesPerPass();
   static constexpr unsigned kDefaultMessagesPerPass = 1000;

   const LightweightString<wchar_t>& getFolder() const { return folder_; }
   const LightweightString<wchar_t>& getPattern() const { return pattern_; }
   // Whether timer events drive passes: in network mode, or while files wait for a pass.
   bool isPolling() const { return polling_; }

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
   // The last pass met its bound: more files may wait.
   bool moreWaiting_ = false;
   bool haveLastCheck_ = false;
   uint32_t lastCheck_ = 0;

   static FileMsgManager* theManager_;
};
