#pragma once

#include "OS/Ptr.h"
#include "OS/ZbExport.h"
#include "OS/iHostImage.h"
#include "Zb/NotifierBase.h"
#include "Zb/NotifyMsg.h"
#include "Zb/ValServer.h"
#include "project/rooms/RootCanvasGlob.h"

#include <vector>

// The product logo near the top-left corner of the root window in the floating arrangement,
// with the version label along its lower edge (and the video output device's name when one
// is chosen). A click opens the maker's home page. The UI component "ZbLogo".
class PROJECT_API ZbLogo : public RootCanvasGlob, public ValObserverClient
{
public:
   ZbLogo();
   ~ZbLogo() override;

   static Glob* create(GlobCreationInfo* info);

   // The version label, then " : " and the output device's name when a device is chosen.
   static LightweightString<wchar_t> getLabel();

   void draw() override;
   // 30 pixels from the left and top edges of the root window.
   void glob_tidy();
   // A left-button release opens the home page; every mouse event is taken.
   int handleEvent(Event& event) override;
   int handleDeviceChange(const NotifyMsg& message);
   // The root window moved or changed size: back to its corner.
   int handleBaseWindowMove(const NotifyMsg& message);
   void notifyValChanged(const ValObserverBase& observer) override;

   const Zb::Ptr<iHostImage>& getLogo() const { return logo_; }

private:
   Zb::Ptr<iHostImage> logo_;
   ValObserver<LightweightString<wchar_t>> productObserver_;
   std::vector<Zb::Ptr<Zb::Guard>> guards_;
};

// Opens the https address the global configuration holds under `key` in the web browser;
// any other address (or none) opens nothing and leaves a log line. True when opened.
PROJECT_API bool openConfiguredPage(const char* key);
