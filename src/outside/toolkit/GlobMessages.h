#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/PtrFwd.h"
#include "OS/XY.h"
#include "OS/ZbExport.h"
#include "OS/iObject.h"
#include "Zb/Callback.h"
#include "Zb/NotifyMsg.h"

class Glob;

// Named messages between widgets, and the removal of widgets by request. Main thread.

// Sends target a message event (type 0x4001 with the text) at once and answers the target's
// answer. The message "poot", when the target does not take it itself, asks the target to
// go (requestDeletion).
TOOLKIT_API int sendMsg(Glob* target, Glob* sender, const LightweightString<char>& message);
// As sendMsg, with counted data in the event (Event::data_); "poot" has no special meaning.
TOOLKIT_API int sendMessageWithData(Glob* target, Glob* sender, const LightweightString<char>& message,
                                    const Zb::Ptr<iObject>& data);
// Deletes the widget at the loop's next turn (or Glib::runPendingCalls), when it is still
// there then; never from inside its own event handling.
TOOLKIT_API void requestDeletion(Glob* glob);
// A callback that sends target the message from sender (sendMsg) when run; either widget
// may have gone by then (a gone target gets nothing, a gone sender is sent as null).
TOOLKIT_API Zb::Ptr<iCallbackBase<int, NotifyMsg>> makeMessageCallback(Glob* sender, Glob* target,
                                                                       const LightweightString<char>& message);
// The first widget on the root canvas, newest first, whose idstring is name; null for none.
TOOLKIT_API Glob* findGlob(const LightweightString<char>& name);

// What a widget tells its parent when its own size changed (notifyResized): the message
// named kChildResizedMsg, with this as its data.
class TOOLKIT_API ResizeNotice : public iObject
{
public:
   explicit ResizeNotice(const XY<int>& change) : change_(change) {}
   // New size less old size.
   XY<int> change_;
};
constexpr const char* kChildResizedMsg = "Glob::childResized";
// Tells the widget's parent that the widget's size changed by `change`; 0 without a parent,
// else the parent's answer.
TOOLKIT_API int notifyResized(Glob* glob, const XY<int>& change);
