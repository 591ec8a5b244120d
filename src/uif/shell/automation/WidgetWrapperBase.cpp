/*
 * Answers automation queries from stored texts, role and state, finds the element under a screen
 * point, and offers two static helpers: synthetic clicks, and a bounded hop to the user-interface
 * thread. The hop wraps a function in a query shared by the asking thread and the main thread's
 * queue; one mutex settles whether it runs or is abandoned. The hit test descends through
 * getBounds and getChildren, which subclasses supply.
 */
#include "uif/shell/automation/WidgetWrapperBase.h"

#include "outside/toolkit/Event.h"
#include "outside/toolkit/UIThreadCallback.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

// Half-open on both axes: a span of 0 to 10 holds 9 but not 10, so two elements that share an edge
// never both hold a point on it.
bool holds(const Zb::Rectangle<int>& bounds, const XY<int>& point)
{
   return bounds.x0 <= point.x && point.x < bounds.x1 && bounds.y0 <= point.y && point.y < bounds.y1;
}

// A query carried to the user-interface thread. The asking thread may give up waiting; the
// query then never runs, so what it captured from the asker is never touched late.
class UIThreadQuery : public iExecutableAction
{
public:
   explicit UIThreadQuery(const std::function<void()>& fn) : fn_(fn) {}

   void execute() override
   {
      // Held while fn_ runs: a wait that times out meanwhile cannot return before fn_ ends, and
      // then finds done_ set and reports true.
      std::lock_guard<std::mutex> hold(lock_);
      if (abandoned_)
         return;
      fn_();
      done_ = true;
      ready_.notify_all();
   }

   // True when the query ran; false when it was abandoned instead.
   bool waitOrAbandon(std::chrono::milliseconds bound)
   {
      std::unique_lock<std::mutex> hold(lock_);
      if (!ready_.wait_for(hold, bound, [this] { return done_; }))
         abandoned_ = true;
      return done_;
   }

private:
   std::function<void()> fn_;
   std::mutex lock_;
   std::condition_variable ready_;
   bool done_ = false;
   bool abandoned_ = false;
};

void sendClicks(Glob* glob, XY<int> point, bool twice)
{
   if (!glob)
      return;
   // Both coordinates must be kCentre. The halves are whole numbers: a widget 101 wide is clicked
   // at x 50.
   if (point.x == WidgetWrapperBase::kCentre && point.y == WidgetWrapperBase::kCentre)
      point = XY<int>(glob->width() / 2, glob->height() / 2);
   Event event(0);
   event.mouse_.local = point;
   event.mouse_.root = XY<int>(glob->getX() + point.x, glob->getY() + point.y);
   event.canvas_ = glob->canvas();
   const uint32_t types[] = {0x122, 0x121, 0x8122, 0x8121};
   for (int i = 0; i < (twice ? 4 : 2); ++i) {
      event.setType(types[i]);
      event_send(event, false);
   }
}

} // namespace

LightweightString<char> WidgetWrapperBase::getID() const
{
   return id_;
}

LightweightString<wchar_t> WidgetWrapperBase::getName() const
{
   return name_;
}

LightweightString<wchar_t> WidgetWrapperBase::getDescription() const
{
   return description_;
}

LightweightString<wchar_t> WidgetWrapperBase::getHint() const
{
   return hint_;
}

int WidgetWrapperBase::getRole() const
{
   return role_;
}

unsigned int WidgetWrapperBase::getState() const
{
   return state_;
}

Zb::Ptr<iUIAutomation::iWidget> WidgetWrapperBase::getChildAt(const XY<int>& point) const
{
   if (!holds(getBounds(), point))
      return Zb::Ptr<iWidget>();
   for (const Zb::Ptr<iWidget>& child : getChildren()) {
      if (child && holds(child->getBounds(), point))
         return child->getChildAt(point);
   }
   return Zb::Ptr<iWidget>(const_cast<WidgetWrapperBase*>(this));
}

void WidgetWrapperBase::setFocus()
{
}

void WidgetWrapperBase::sendClickEvent(Glob* glob, XY<int> point)
{
   sendClicks(glob, point, false);
}

void WidgetWrapperBase::sendDoubleClickEvent(Glob* glob, XY<int> point)
{
   sendClicks(glob, point, true);
}

bool WidgetWrapperBase::runOnUIThread(const std::function<void()>& fn)
{
   // Waiting here would block the very thread that has to run the query.
   if (isUIThread()) {
      fn();
      return true;
   }
   Zb::Ptr<UIThreadQuery> query(new UIThreadQuery(fn));
   executeInMainThread(Zb::Ptr<iExecutableAction>(query));
   return query->waitOrAbandon(std::chrono::milliseconds(kUIThreadWaitMs));
}
