#pragma once

#include "Zb/Notifier.h"
#include "misc/IdStamp.h"
#include "outside/utility/Shutdown.h"
#include "uif/shell/automation/iUIAutomation.h"

#include <atomic>
#include <mutex>
#include <vector>

class Glob;

// The program's automation service. Made once by the start-up and held by the widget
// toolkit through the root window's creation record. The client's first getRootWidget
// starts forwarding the widget manager's events to the client's handler, on the
// user-interface thread; the shut-down (priority 0, before every other callback) stops it.
class UIAutomation : public iUIAutomation
{
public:
   UIAutomation();
   ~UIAutomation() override;

   Zb::Ptr<iWidget> getRootWidget() const override;
   void setEventHandler(iWidgetEventHandler* handler) const override;

   // The widget manager's listener: forwards events of pickable widgets. Always 0.
   int handleGlobEvents(const NotifyMsg& message);
   // Tells the client of a created widget that is still there and pickable.
   void announceCreation(Glob* glob, const IdStamp& stamp);
   // Stops the forwarding and forgets the handler.
   void shutdown(Shutdown::eExitType type);

   iWidgetEventHandler* eventHandler() const { return eventHandler_.load(); }

private:
   // With guardsLock_ held.
   void startForwarding() const;
   // Takes guardsLock_ itself; the listener ends when its guard goes.
   void releaseGuards();

   // The client may ask from any thread; the shut-down runs on the main thread.
   mutable std::mutex guardsLock_;
   mutable std::vector<Zb::Ptr<Zb::Guard>> guards_;
   mutable std::atomic<iWidgetEventHandler*> eventHandler_{nullptr};
   // Lets a forwarding queued from another thread notice that this object has gone.
   IdStamp stamp_;
};
