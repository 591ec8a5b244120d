#pragma once

#include "OS/LightweightString.h"
#include "OS/Ptr.h"
#include "OS/iFileHolder.h"
#include "platform/CoreFoundation/CFMachPort.h"
#include "platform/CoreFoundation/CFRunLoop.h"
#include "platform/CoreGraphics/CGEvent.h"

#include <chrono>
#include <vector>

// The one drag of files out of the editor in progress: its file holders, and the event tap
// that holds back the mouse release until the files exist. One drag at a time; main thread
// only.
class DragManager
{
public:
   // Made on first use, destroyed at process exit.
   static DragManager* instance();

   // The tap's callback, for every left-mouse release while a drag lasts: waits for every
   // held file, in order, then passes the release on unchanged. The waits run on a helper
   // thread and the main thread waits for them at most getReleaseWaitBound(); after that the
   // release goes on and the waits finish on their own.
   static CGEventRef mouseReleaseHandler(CGEventTapProxy proxy, CGEventType type, CGEventRef event,
                                         void* userInfo);

   // Installs the listen-only tap for left-mouse releases in the current run loop (common
   // modes), replacing any earlier one; false when the platform refuses the tap, and the
   // drag then goes on without the wait.
   bool installReleaseTap();
   // Removes the tap from the current run loop and lets it go.
   void removeReleaseTap();
   bool hasReleaseTap() const { return tap_ != nullptr; }

   // How long the main thread waits at a release for the files to appear (30 s by default).
   std::chrono::milliseconds getReleaseWaitBound() const { return releaseWaitBound_; }
   void setReleaseWaitBound(std::chrono::milliseconds bound) { releaseWaitBound_ = bound; }

   // The files of the drag in progress.
   std::vector<Zb::Ptr<iFileHolder>> theOne;

private:
   DragManager() = default;
   ~DragManager();

   // Runs every holder's wait in order; true when they finished within the bound.
   bool waitForFiles(const std::vector<Zb::Ptr<iFileHolder>>& holders) const;

   CFMachPortRef tap_ = nullptr;
   CFRunLoopSourceRef tapSource_ = nullptr;
   std::chrono::milliseconds releaseWaitBound_{30000};
};
