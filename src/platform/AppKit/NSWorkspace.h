#pragma once

#include "platform/Foundation/NSURL.h"

class NSImage;

#include <functional>
#include <mutex>
#include <string>
#include <vector>

// The shared workspace: the file browser and the default applications of the desktop.
//
// Every request is kept, oldest first, in a journal that tests read. Only on a real desktop
// (DISPLAY or WAYLAND_DISPLAY set, ZB_HEADLESS not set) is the request also handed to
// xdg-open, started directly with an argument vector; no shell ever sees the target.
// Thread-safe. Exported from the OS library, so that tests of the layers above it read the
// same journal.
class __attribute__((visibility("default"))) NSWorkspace
{
public:
   enum eRequest
   {
      eRevealFiles,
      eOpenURL,
      eOpenFile
   };

   struct Request
   {
      eRequest kind;
      std::vector<std::string> targets; // URLs for eRevealFiles and eOpenURL, a path for eOpenFile
   };

   static NSWorkspace* sharedWorkspace();

   // The file browser with those files selected. xdg-open cannot select, so on a desktop it
   // opens the folder of the first file. outcome, when given, is told as for openURL (false
   // at once for no URL).
   void activateFileViewerSelectingURLs(const std::vector<NSURL>& urls, const std::function<void(bool)>& outcome = {});
   // True when the desktop's opener was started. outcome, when given, is told whether the
   // opener handed the target on: at once when it could not be started (or there is no
   // desktop), else on a thread of its own when it ends.
   bool openURL(const NSURL& url, const std::function<void(bool)>& outcome = {});
   bool openFile(const std::string& path, const std::function<void(bool)>& outcome = {});

   // The file's icon for the desktop. There are no icon themes here: always null.
   NSImage* iconForFile(const std::string& path) const;

   std::vector<Request> requests() const;
   void clearRequests();

private:
   NSWorkspace() = default;

   void record(eRequest kind, std::vector<std::string> targets);

   mutable std::mutex mutex_;
   std::vector<Request> requests_;
};
