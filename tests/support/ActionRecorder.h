/*
 * Subscribes to the widget manager on construction and appends each action heard, with its
 * position and the thread it was heard on, to a public list for tests to read.
 */
#pragma once

#include "Zb/Callback.h"
#include "outside/toolkit/GlobManager.h"

#include <thread>
#include <vector>

namespace ZbTest {

// Records the user-interface actions the widget manager tells of.
class ActionRecorder
{
public:
   ActionRecorder()
   {
      guard_ = GlobManager::instance()->addListener(
         Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new MethodCallback<ActionRecorder, NotifyMsg, int>(this, &ActionRecorder::heard)),
         GlobManager::uiActionType());
   }

   int heard(const NotifyMsg& message)
   {
      if (const Zb::Ptr<GlobManager::UIActionEvent> event = message.getData<GlobManager::UIActionEvent>())
         actions.push_back({event->action_, event->position_, std::this_thread::get_id()});
      return 0;
   }

   struct Heard
   {
      int32_t action;
      WidgetPosition position;
      std::thread::id thread;
   };
   std::vector<Heard> actions;

private:
   // Declared after the list, so it is destroyed first: the subscription's guard goes while the
   // list still exists.
   Zb::Ptr<Zb::Guard> guard_;
};


} // namespace ZbTest
