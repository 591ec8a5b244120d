/*
 * Sorts events into kinds by bit tests on their type codes and holds the one event queue. Senders
 * put copies in under a lock and then wake the loop; a receiver gets a heap copy of its own, to be
 * given back through event_free.
 */
#include "outside/toolkit/Event.h"

#include "outside/toolkit/GlibState.h"

#include <deque>
#include <mutex>

namespace {

std::mutex& queueLock()
{
   // Never destroyed, like the queue below, so that events sent during static destruction still
   // find both.
   static auto* lock = new std::mutex;
   return *lock;
}

std::deque<Event>& queue()
{
   static auto* q = new std::deque<Event>;
   return *q;
}

} // namespace

bool mouse_event(const Event& event)
{
   // The double-click bit is cleared first, so 0x8122 counts as 0x122 and passes, while a key
   // press, 0x200, fails.
   return (event.type_ & ~uint32_t(eDoubleClickBit) & 0xFF00u) == 0x100u;
}

bool mouse_event(const Event* event)
{
   return event && mouse_event(*event);
}

bool mouse_up_event(const Event& event)
{
   // The 0x10 test keeps the wheel out: 0x111 ends in 1 just as the left release 0x121 does.
   return mouse_event(event) && (event.type_ & 0x10u) == 0 && (event.type_ & 0xFu) == 1;
}

bool mouse_up_event(const Event* event)
{
   return event && mouse_up_event(*event);
}

bool mouse_down_event(const Event& event)
{
   return mouse_event(event) && (event.type_ & 0x10u) == 0 && (event.type_ & 0xFu) == 2;
}

bool isKeyPressEvent(const Event& event)
{
   return event.type_ == eKeyPress;
}

bool isKeyPressEvent(const Event* event)
{
   return event && isKeyPressEvent(*event);
}

Event* event_receive()
{
   std::lock_guard<std::mutex> hold(queueLock());
   if (queue().empty())
      return nullptr;
   Event* event = new Event(queue().front());
   queue().pop_front();
   return event;
}

void event_send(const Event& event, bool urgent)
{
   {
      std::lock_guard<std::mutex> hold(queueLock());
      // Urgent events overtake one another too: of two sent in a row, the second comes out first.
      if (urgent)
         queue().push_front(event);
      else
         queue().push_back(event);
   }
   // Done after the lock is released, so the woken loop need not wait for this thread to let go of
   // the queue.
   GlibState::wakeLoop();
}

void event_free(Event* event)
{
   delete event;
}

unsigned event_queue_size()
{
   std::lock_guard<std::mutex> hold(queueLock());
   return unsigned(queue().size());
}

void event_queue_clear()
{
   std::lock_guard<std::mutex> hold(queueLock());
   queue().clear();
}
