/*
 * Turns toolkit widgets into automation elements and steps from one widget to the next for them.
 * The kind table and the exclusions are filled through the singleton first; makeWrapper() then
 * tries a widget's class against the table and remembers the answer for later widgets of that
 * class. The sibling and child walks go over canvases, drop those that isSignificant() refuses and
 * pass the rest to makeWrapper(). A walk upwards ends at the one shared root element.
 */
#include "uif/shell/automation/WidgetElementFactory.h"

#include "outside/toolkit/Button.h"
#include "outside/toolkit/Canvas.h"
#include "outside/toolkit/MessageBase.h"
#include "uif/shell/automation/RootWidgetElement.h"
#include "uif/shell/automation/WidgetElement.h"

#include <algorithm>
#include <typeinfo>

WidgetWrapperFactory* WidgetWrapperFactory::instance()
{
   static WidgetWrapperFactory factory;
   // The seed adds to factory directly: a call to instance() from here would re-enter the
   // initialisation of seeded, which C++ leaves undefined.
   static const bool seeded = [] {
      // A status message is a transient line, left out; panels built on one that carry
      // buttons (tour stages and offers) take part.
      factory.addExclusion([](const Glob* glob) {
         if (!dynamic_cast<const StatusMessage*>(glob))
            return false;
         for (const Glob* child : glob->children())
            if (dynamic_cast<const Button*>(child))
               return false;
         return true;
      });
      return true;
   }();
   (void)seeded;
   return &factory;
}

void WidgetWrapperFactory::addKind(int order, Maker maker)
{
   if (!maker)
      return;
   std::lock_guard<std::mutex> hold(kindsLock_);
   // upper_bound() lands behind the kinds of equal order: with orders 1, 4, 4, 5 a further 4 goes
   // in at index 3, before the 5.
   const auto at = std::upper_bound(kinds_.begin(), kinds_.end(), order,
                                    [](int value, const Kind& kind) { return value < kind.order; });
   kinds_.insert(at, Kind{order, maker});
   // The insert shifts the indexes of later kinds, and a class remembered as kNoKind may now be
   // accepted, so the remembered indexes are all dropped.
   std::lock_guard<std::mutex> classes(classesLock_);
   kindOfClass_.clear();
}

void WidgetWrapperFactory::addExclusion(Exclusion exclusion)
{
   if (!exclusion)
      return;
   std::lock_guard<std::mutex> hold(kindsLock_);
   exclusions_.push_back(exclusion);
}

Zb::Ptr<iUIAutomation::iWidget> WidgetWrapperFactory::makeWrapper(Glob* glob) const
{
   if (!glob)
      return Zb::Ptr<iUIAutomation::iWidget>();
   // typeid of the dereferenced pointer gives the widget's own class, not Glob, so a derived class
   // gets its own entry even when its base's kind accepts it.
   const std::type_index type(typeid(*glob));
   size_t kind = kNoKind;
   bool known = false;
   {
      std::lock_guard<std::mutex> hold(classesLock_);
      if (const auto found = kindOfClass_.find(type); found != kindOfClass_.end()) {
         kind = found->second;
         known = true;
      }
   }
   if (known) {
      if (kind != kNoKind)
         if (Zb::Ptr<iUIAutomation::iWidget> element = kinds_[kind].maker(glob))
            return element;
      return Zb::Ptr<iUIAutomation::iWidget>(new GlobWrapper(glob));
   }
   // A class met for the first time is tried against the table in order.
   Zb::Ptr<iUIAutomation::iWidget> element;
   // No lock is held while the makers run, and kinds_ is read without kindsLock_, which is why the
   // table must be complete before the first element is made.
   for (kind = 0; kind < kinds_.size() && !element; ++kind)
      element = kinds_[kind].maker(glob);
   {
      std::lock_guard<std::mutex> hold(classesLock_);
      // The loop steps kind once more after a success: if the maker at index 2 accepts, kind is 3
      // here and 2 is stored.
      kindOfClass_.emplace(type, element ? kind - 1 : kNoKind);
   }
   return element ? element : Zb::Ptr<iUIAutomation::iWidget>(new GlobWrapper(glob));
}

Zb::Ptr<iUIAutomation::iWidget> WidgetWrapperFactory::getRootWidget()
{
   std::lock_guard<std::mutex> hold(kindsLock_);
   if (!root_)
      root_ = Zb::Ptr<iUIAutomation::iWidget>(new RootCanvasWrapper);
   return root_;
}

Zb::Ptr<iUIAutomation::iWidget> WidgetWrapperFactory::getNext(const WidgetHandle& handle) const
{
   const Glob* glob = handle.get();
   if (!glob)
      return Zb::Ptr<iUIAutomation::iWidget>();
   Canvas* canvas = glob->canvas()->nextSibling();
   while (canvas && !isSignificant(canvas))
      canvas = canvas->nextSibling();
   return canvas ? makeWrapper(canvas_to_glob(canvas)) : Zb::Ptr<iUIAutomation::iWidget>();
}

Zb::Ptr<iUIAutomation::iWidget> WidgetWrapperFactory::getPrev(const WidgetHandle& handle) const
{
   const Glob* glob = handle.get();
   if (!glob)
      return Zb::Ptr<iUIAutomation::iWidget>();
   Canvas* canvas = glob->canvas()->prevSibling();
   while (canvas && !isSignificant(canvas))
      canvas = canvas->prevSibling();
   return canvas ? makeWrapper(canvas_to_glob(canvas)) : Zb::Ptr<iUIAutomation::iWidget>();
}

Zb::Ptr<iUIAutomation::iWidget> WidgetWrapperFactory::getParent(const WidgetHandle& handle) const
{
   const Glob* glob = handle.get();
   if (!glob)
      return Zb::Ptr<iUIAutomation::iWidget>();
   if (Glob* parent = glob->parent())
      return makeWrapper(parent);
   return instance()->getRootWidget();
}

std::vector<Zb::Ptr<iUIAutomation::iWidget>> WidgetWrapperFactory::getChildren(const WidgetHandle& handle) const
{
   std::vector<Zb::Ptr<iUIAutomation::iWidget>> children;
   const Glob* glob = handle.get();
   if (!glob)
      return children;
   std::vector<Glob*> widgets;
   canvas_walk_children_oldest_first(glob->canvas(), [&](Canvas* canvas) {
      if (isSignificant(canvas))
         widgets.push_back(canvas_to_glob(canvas));
   });
   children.reserve(widgets.size());
   for (Glob* widget : widgets)
      children.push_back(makeWrapper(widget));
   // Only elements with a neighbour on both sides remember them; the ends find theirs by
   // walking the canvases.
   if (children.size() >= 3) {
      // With four children, indexes 1 and 2 get links and 0 and 3 do not. children was built from
      // widgets in the same order, so one index serves both.
      for (size_t i = 1; i + 1 < children.size(); ++i) {
         if (auto* element = dynamic_cast<GlobWrapper*>(children[i].get())) {
            element->setPrev(widgets[i - 1]);
            element->setNext(widgets[i + 1]);
         }
      }
   }
   return children;
}

bool WidgetWrapperFactory::isSignificant(Canvas* canvas)
{
   const Glob* glob = canvas_to_glob(canvas);
   if (!glob)
      return false;
   // One exclusion that answers true is enough. The list is read without a lock, so it too has to
   // be filled beforehand.
   for (Exclusion exclusion : instance()->exclusions_) {
      if (exclusion(glob))
         return false;
   }
   return true;
}
