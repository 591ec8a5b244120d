/*
 * Keeps a list of the events a handler receives so that a test can check them afterwards. The
 * recording overloads of handleEvent() tag an entry with its kind, fill in the fields of that kind
 * and append it to `events`, which the query methods then filter. A hook runs after its event is
 * stored, so it finds that event at the end of the list.
 */
#pragma once

#include "OS/iEventHandler.h"

#include <functional>
#include <vector>

namespace ZbTest {

// One event as a handler received it.
struct RecordedEvent
{
   enum eKind
   {
      eMouse,
      eKey,
      ePaint,
      eWindow,
      eTimer,
      eDrop,
      eUser
   };

   // Fields that do not belong to the kind keep their defaults, so check `kind` before reading
   // them.
   explicit RecordedEvent(eKind k) : kind(k) {}

   eKind kind;
   MouseEvent mouse;
   KeyEvent key;
   Zb::Rectangle<int> paintArea;
   bool paintHadRenderer = false;
   int windowType = 0;
   FileDragDropEvent drop;
};

// A handler that keeps every event it receives, in order (main thread only). Hooks let a
// test answer user events or draw during a paint.
class RecordingEventHandler : public iEventHandler
{
public:
   int handleEvent(const MouseEvent& e) override
   {
      RecordedEvent r(RecordedEvent::eMouse);
      r.mouse = e;
      events.push_back(r);
      return 0;
   }
   int handleEvent(const KeyEvent& e) override
   {
      RecordedEvent r(RecordedEvent::eKey);
      r.key = e;
      events.push_back(r);
      return 0;
   }
   int handleEvent(const PaintEvent& e) override
   {
      RecordedEvent r(RecordedEvent::ePaint);
      r.paintArea = e.area_;
      // The entry notes only that a renderer was there; drawing with it has to happen in onPaint.
      r.paintHadRenderer = e.renderer_.isValid();
      events.push_back(r);
      if (onPaint)
         onPaint(e);
      return 0;
   }
   int handleEvent(const WindowEvent& e) override
   {
      RecordedEvent r(RecordedEvent::eWindow);
      r.windowType = e.type_;
      events.push_back(r);
      if (onWindow)
         onWindow(e);
      return 0;
   }
   int handleEvent(const TimerEvent&) override
   {
      events.push_back(RecordedEvent(RecordedEvent::eTimer));
      if (onTimer)
         onTimer();
      return 0;
   }
   // Cursor and unhandled events are answered but not recorded, so they appear in no count.
   int handleEvent(const CursorEvent&) override { return 0; }
   int handleEvent(const UnhandledOSEvent&) override { return 0; }
   int handleEvent(const FileDragDropEvent& e) override
   {
      RecordedEvent r(RecordedEvent::eDrop);
      r.drop = e;
      events.push_back(r);
      return 0;
   }
   int handleEvent(const UserEvent&) override
   {
      events.push_back(RecordedEvent(RecordedEvent::eUser));
      // The only overload whose answer a test can choose.
      return onUser ? onUser() : 0;
   }
   void init() override {}

   // The events of one kind, in order.
   std::vector<RecordedEvent> of(RecordedEvent::eKind kind) const
   {
      // Returns copies, which stay valid when later events make `events` grow.
      std::vector<RecordedEvent> out;
      for (const RecordedEvent& e : events)
         if (e.kind == kind)
            out.push_back(e);
      return out;
   }
   std::vector<int> windowTypes() const
   {
      std::vector<int> out;
      for (const RecordedEvent& e : of(RecordedEvent::eWindow))
         out.push_back(e.windowType);
      return out;
   }
   size_t count(RecordedEvent::eKind kind) const { return of(kind).size(); }

   // Nothing here empties the list, so a test that checks in stages has to clear it itself.
   std::vector<RecordedEvent> events;
   std::function<int()> onUser;
   std::function<void(const PaintEvent&)> onPaint;
   std::function<void(const WindowEvent&)> onWindow;
   std::function<void()> onTimer;
};

} // namespace ZbTest
