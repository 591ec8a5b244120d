#include "outside/toolkit/GlobMessages.h"

#include "outside/toolkit/Canvas.h"
#include "outside/toolkit/Event.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/Glob.h"
#include "outside/toolkit/GlobHandle.h"
#include "outside/toolkit/UIThreadCallback.h"

namespace {

class DeleteGlob : public iExecutableAction
{
public:
   explicit DeleteGlob(Glob* glob) : handle_(glob) {}
   void execute() override { handle_.deleteGlob(); }

private:
   GlobHandle<Glob> handle_;
};

} // namespace

int sendMsg(Glob* target, Glob* sender, const LightweightString<char>& message)
{
   if (!is_good_glob_ptr(target))
      return 0;
   const int answer = sendMessageWithData(target, sender, message, Zb::Ptr<iObject>());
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

void requestDeletion(Glob* glob)
{
   if (is_good_glob_ptr(glob))
      executeInMainThread(Zb::Ptr<iExecutableAction>(new DeleteGlob(glob)));
}

Glob* findGlob(const LightweightString<char>& name)
{
   Glob* found = nullptr;
   canvas_walk_children(glib_rootcanvas(), [&](Canvas* canvas) {
      Glob* glob = canvas_to_glob(canvas);
      if (!found && glob && glob->idstring() == name)
         found = glob;
   });
   return found;
}
