/*
 * Finds the top-level widget that another one covers most, by comparing the areas of their common
 * rectangles; the check function decides which widgets count.
 */
#include "outside/toolkit/CookieContainer.h"

#include "outside/toolkit/GlibState.h"

#include <algorithm>

iCookieContainer::~iCookieContainer() = default;

bool iCookieContainer::cookieContainerCheckFn(Glob* glob)
{
   return dynamic_cast<iCookieContainer*>(glob) != nullptr;
}

namespace {

long long overlapArea(const Glob& a, const Glob& b)
{
   const long long w = std::min(a.getX() + a.width(), b.getX() + b.width()) - std::max(a.getX(), b.getX());
   const long long h = std::min(a.getY() + a.height(), b.getY() + b.height()) - std::max(a.getY(), b.getY());
   // Both sides are tested, since two negative ones would multiply to a positive area.
   return w > 0 && h > 0 ? w * h : 0;
}

} // namespace

Glob* getMostOverlapped(const Glob* glob, const std::function<bool(Glob*)>& check)
{
   Glob* best = nullptr;
   long long bestArea = 0;
   for (Glob* candidate : GlibState::rootGlob()->children()) {
      if (candidate == glob || !check(candidate))
         continue;
      const long long area = overlapArea(*glob, *candidate);
      // Strictly greater, so the earlier child wins a tie and zero overlap is never chosen.
      if (area > bestArea) {
         best = candidate;
         bestArea = area;
      }
   }
   return best;
}
