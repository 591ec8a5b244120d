#include "project/guide/WidgetLocators.h"

#include "outside/toolkit/Glob.h"


ChildWidgetLocator::~ChildWidgetLocator() = default;

iWidgetLocator::LogicalWidget ChildWidgetLocator::locate() const
{
   return locate(getName(), childName_);
}

iWidgetLocator::LogicalWidget ChildWidgetLocator::locate(const LightweightString<char>& parentName,
                                                         const LightweightString<char>& childName)
{
   LogicalWidget found;
   const Glob* parent = WidgetLocator::locate(parentName).glob;
   if (!parent)
      return found;
   const Glob* candidate = parent->visitSubtree([&](const Glob* glob) { return glob->idstring() == childName; });
   if (!candidate)
      return found;
   // The oldest sibling of that name: the subtree walk may meet a younger one first (inside an
   // older sibling of another name).
   for (const Canvas* c = candidate->canvas()->parent()->firstChild(); c; c = c->nextSibling()) {
      Glob* glob = canvas_to_glob(c);
      if (glob && glob->idstring() == childName) {
         found.glob = glob;
         break;
      }
   }
   return found;
}
