#pragma once

#include "OS/iObject.h"
#include "OS/ZbExport.h"
#include "outside/toolkit/Event.h"
#include "outside/toolkit/FilterStack.h"
#include "misc/IdStamp.h"

// A counted receiver of toolkit events that can also sit on an interception stack. Its
// identity stamp is known to EventHandlerExistenceCheck while it exists. Going away removes
// it from both interception stacks.
class TOOLKIT_API EventHandler : public FilterStackable<Event>, public virtual iObject
{
public:
   // The context value is a mask of event type bits: the filter intercepts events whose type
   // has one of them; a null context intercepts every event.
   int fsFilterThis(Event& event, void* context) override;

   EventHandler();
   ~EventHandler() override;

   // The event sent to this handler; nothing here.
   virtual int handleEvent(Event& event);
   // The event as an interception filter sees it; handleEvent here.
   virtual int intercept(Event& event);

   const IdStamp& idStamp() const { return stamp_; }

private:
   IdStamp stamp_;
};
