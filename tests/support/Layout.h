#pragma once

#include "OS/LightweightString.h"
#include "outside/toolkit/Glob.h"

#include <string>
#include <vector>

namespace ZbTest {

// Whether two widgets share any pixel on the screen.
inline bool overlap(const Glob* a, const Glob* b)
{
   return a->getX() < b->getX() + b->width() && b->getX() < a->getX() + a->width() && a->getY() < b->getY() + b->height() &&
          b->getY() < a->getY() + a->height();
}

// Whether `inner` lies wholly inside `outer`, less `top` pixels along outer's top edge.
inline bool liesInside(const Glob* inner, const Glob* outer, int top = 0)
{
   return inner->getX() >= outer->getX() && inner->getY() >= outer->getY() &&
          inner->getX() + inner->width() <= outer->getX() + outer->width() &&
          inner->getY() + inner->height() <= outer->getY() + outer->height() - top;
}

// What is wrong with the layout of a widget tree, one line per fault: a showing child that
// leaves its parent (or, for the root, enters the `top` pixels kept for its title), or two
// showing siblings that share pixels. Empty when the layout is tidy.
inline std::vector<std::string> layoutFaults(const Glob* root, int top = 0)
{
   std::vector<std::string> faults;
   const auto name = [](const Glob* g) {
      const LightweightString<char> id = g->idstring();
      return std::string(id.c_str(), id.size());
   };
   std::vector<Glob*> shown;
   for (Glob* child : root->children())
      if (child->isVisible() && child->width() > 0 && child->height() > 0)
         shown.push_back(child);
   for (size_t i = 0; i < shown.size(); ++i) {
      if (!liesInside(shown[i], root, top))
         faults.push_back(name(shown[i]) + " leaves " + name(root));
      for (size_t j = i + 1; j < shown.size(); ++j)
         if (overlap(shown[i], shown[j]))
            faults.push_back(name(shown[i]) + " overlaps " + name(shown[j]) + " in " + name(root));
      for (const std::string& fault : layoutFaults(shown[i]))
         faults.push_back(fault);
   }
   return faults;
}

} // namespace ZbTest
