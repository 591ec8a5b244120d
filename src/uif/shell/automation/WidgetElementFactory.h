#pragma once

#include "OS/Ptr.h"
#include "uif/shell/automation/WidgetWrapperBase.h"

#include <mutex>
#include <typeindex>
#include <unordered_map>
#include <vector>

class Canvas;

// Makes the element for a widget and walks the widget tree for the elements. The element
// class of a widget comes from a table of kinds, each a widget class tested by a dynamic
// down-cast; the kind with the lowest order that accepts the widget decides, and a widget
// no kind accepts gets a GlobWrapper. Kinds are added at static initialisation, e.g.
//
//    static WidgetKindRegistration buttonKind(4, WidgetWrapperFactory::kindOf<Button, ButtonWrapper>());
//
// The kinds of the toolkit's classes, with their orders, are the one table in
// WidgetElementKinds.cpp.
//
// Tree walks read the toolkit's widgets: user-interface thread only (elements carry their
// queries there).
class WidgetWrapperFactory
{
public:
   // The element for the widget when it is of the kind's class, else null.
   using Maker = Zb::Ptr<iUIAutomation::iWidget> (*)(Glob* glob);

   static WidgetWrapperFactory* instance();

   // Adds a kind at its place in the table; kinds of equal order keep the order of adding.
   // Safe from any thread, but kinds must be added before elements are made. A maker accepts
   // or refuses a widget by its class alone (kindOf): the kind found for a class is kept.
   void addKind(int order, Maker maker);

   // A maker for widgets of class W that builds an element E from a W*.
   template <class W, class E> static Maker kindOf()
   {
      return [](Glob* glob) -> Zb::Ptr<iUIAutomation::iWidget> {
         if (auto* typed = dynamic_cast<W*>(glob))
            return Zb::Ptr<iUIAutomation::iWidget>(new E(typed));
         return Zb::Ptr<iUIAutomation::iWidget>();
      };
   }

   // Null for a null widget; else a new element of the kind that the table picks.
   Zb::Ptr<iUIAutomation::iWidget> makeWrapper(Glob* glob) const;
   // The one root element, made on the first call.
   Zb::Ptr<iUIAutomation::iWidget> getRootWidget();

   // Each null when the handle is not valid; a widget without parent has the root element.
   Zb::Ptr<iUIAutomation::iWidget> getNext(const WidgetHandle& handle) const;
   Zb::Ptr<iUIAutomation::iWidget> getPrev(const WidgetHandle& handle) const;
   Zb::Ptr<iUIAutomation::iWidget> getParent(const WidgetHandle& handle) const;
   // Empty when the handle is not valid. Elements with a neighbour on both sides (lists of
   // three or more) get those neighbours as links.
   std::vector<Zb::Ptr<iUIAutomation::iWidget>> getChildren(const WidgetHandle& handle) const;

   // Whether the widget on a canvas belongs in the tree: it exists and is of no class left
   // out (tip windows, status messages, surrounds).
   static bool isSignificant(Canvas* canvas);

   // Whether a widget is of a class left out of the tree.
   using Exclusion = bool (*)(const Glob* glob);
   // Leaves a widget class out of the tree; at static initialisation, like addKind.
   void addExclusion(Exclusion exclusion);
   template <class W> static Exclusion exclusionOf()
   {
      return [](const Glob* glob) { return dynamic_cast<const W*>(glob) != nullptr; };
   }

private:
   WidgetWrapperFactory() = default;
   ~WidgetWrapperFactory() = default;

   struct Kind
   {
      int order;
      Maker maker;
   };

   static constexpr size_t kNoKind = size_t(-1);

   std::mutex kindsLock_;
   std::vector<Kind> kinds_;
   // For each widget class met, the index of the kind that accepts it (kNoKind: none does);
   // emptied when a kind is added.
   mutable std::mutex classesLock_;
   mutable std::unordered_map<std::type_index, size_t> kindOfClass_;
   std::vector<Exclusion> exclusions_;
   Zb::Ptr<iUIAutomation::iWidget> root_;
};

// Adds a kind to the factory when built (a static object in the kind's source file).
struct WidgetKindRegistration
{
   WidgetKindRegistration(int order, WidgetWrapperFactory::Maker maker)
   {
      WidgetWrapperFactory::instance()->addKind(order, maker);
   }
};

// Leaves a widget class out of the tree when built (a static object in the class's
// element source file):
//    static WidgetExclusionRegistration tipWindows(WidgetWrapperFactory::exclusionOf<TipWindowBase>());
struct WidgetExclusionRegistration
{
   explicit WidgetExclusionRegistration(WidgetWrapperFactory::Exclusion exclusion)
   {
      WidgetWrapperFactory::instance()->addExclusion(exclusion);
   }
};
