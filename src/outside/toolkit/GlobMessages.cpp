/*
 * Delivers named messages to widgets as direct calls of their event handler, and puts off deletion
 * to a later turn of the main thread. The sending functions all end in sendMessageWithData, whose
 * answer comes back to the caller. Work that runs later holds its widgets through GlobHandle,
 * since they may go in the meantime.
 */
#include "outside/toolkit/GlobMessages.h"

#include "outside/toolkit/Canvas.h"
#include "outside/toolkit/Event.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/Glob.h"
#include "outside/toolkit/GlobHandle.h"
#include "outside/toolkit/UIThreadCallback.h"

namespace {

// The handle does not own the widget: an action dropped without running deletes nothing, and when
// two requests name the same widget the second finds its handle invalid and does nothing.
class DeleteGlob : public iExecutableAction
{
public:
   explicit DeleteGlob(Glob* glob) : handle_(glob) {}
   void execute() override { handle_.deleteGlob(); }

private:
   GlobHandle<Glob> handle_;
};

// Sends a message to a widget that may have gone by the time it runs.
class SendToTarget : public iCallbackBase<int, NotifyMsg>
{
public:
   SendToTarget(Glob* sender, Glob* target, const LightweightString<char>& message)
      : sender_(sender), target_(target), message_(message)
   {
   }
   int execute(const NotifyMsg&) override
   {
      Glob* target = target_.get();
      return target ? sendMsg(target, sender_.get(), message_) : 0;
   }

private:
   GlobHandle<Glob> sender_;
   GlobHandle<Glob> target_;
   LightweightString<char> message_;
};

} // namespace

Zb::Ptr<iCallbackBase<int, NotifyMsg>> makeMessageCallback(Glob* sender, Glob* target, const LightweightString<char>& message)
{
   return Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new SendToTarget(sender, target, message));
}

int sendMsg(Glob* target, Glob* sender, const LightweightString<char>& message)
{
   if (!is_good_glob_ptr(target))
      return 0;
   const int answer = sendMessageWithData(target, sender, message, Zb::Ptr<iObject>());
   // An answer of 0 counts as not taken, so a target that answers "poot" with anything else stays.
   // The target may have gone while handling the message; requestDeletion checks the pointer
   // again.
   if (answer == 0 && message == "poot")
      requestDeletion(target);
   return answer;
}

int sendMessageWithData(Glob* target, Glob* sender, const LightweightString<char>& message, const Zb::Ptr<iObject>& data)
{
   if (!is_good_glob_ptr(target))
      return 0;
   Event event(eMessageEvent);
   event.canvas_ = target->canvas();
   event.message_ = message;
   event.sender_ = sender;
   event.data_ = data;
   return target->handleEvent(event);
}

int notifyResized(Glob* glob, const XY<int>& change)
{
   if (!is_good_glob_ptr(glob) || !glob->parent())
      return 0;
   return sendMessageWithData(glob->parent(), glob, kChildResizedMsg, Zb::Ptr<iObject>(new ResizeNotice(change)));
}

void requestDeletion(Glob* glob)
{
   // The check must come before the handle is made, because the handle reads the stamp from the
   // widget itself.
   if (is_good_glob_ptr(glob))
      executeInMainThread(Zb::Ptr<iExecutableAction>(new DeleteGlob(glob)));
}

Glob* findGlob(const LightweightString<char>& name)
{
   Glob* found = nullptr;
   // The callback cannot stop the walk, so once found is set the remaining widgets are visited but
   // passed over, which keeps the first match.
   canvas_walk_children(glib_rootcanvas(), [&](Canvas* canvas) {
      Glob* glob = canvas_to_glob(canvas);
      if (!found && glob && glob->idstring() == name)
         found = glob;
   });
   return found;
}
