#pragma once

#include <atomic>

using NSApplicationPresentationOptions = unsigned long;

enum : NSApplicationPresentationOptions
{
   NSApplicationPresentationDefault = 0,
   NSApplicationPresentationAutoHideDock = 1 << 0,
   NSApplicationPresentationHideDock = 1 << 1,
   NSApplicationPresentationAutoHideMenuBar = 1 << 2,
   NSApplicationPresentationHideMenuBar = 1 << 3
};

// The application object. There is no dock or menu bar here: presentation options are only
// kept, so that they read back as set.
class NSApplication
{
public:
   static NSApplication* sharedApplication();

   void setPresentationOptions(NSApplicationPresentationOptions options) { presentationOptions_ = options; }
   NSApplicationPresentationOptions presentationOptions() const { return presentationOptions_; }

private:
   NSApplication() = default;

   std::atomic<NSApplicationPresentationOptions> presentationOptions_{NSApplicationPresentationDefault};
};
