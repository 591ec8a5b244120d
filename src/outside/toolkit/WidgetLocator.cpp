/*
 * Looks widgets up by name in the live tree at each call. The member forms of locate() pass their
 * stored names to the static ones, which can also be used without a locator object.
 */
#include "outside/toolkit/WidgetLocator.h"

#include "outside/toolkit/Glob.h"

WidgetLocator::~WidgetLocator() = default;

iWidgetLocator::LogicalWidget WidgetLocator::locate() const
{
   return locate(name_);
}

iWidgetLocator::LogicalWidget WidgetLocator::locate(const LightweightString<char>& name)
{
   LogicalWidget found;
   found.glob = Glob::findFirst(name);
   return found;
}

WidgetRegionLocator::~WidgetRegionLocator() = default;

iWidgetLocator::LogicalWidget WidgetRegionLocator::locate() const
{
   return locate(name_, region_);
}

iWidgetLocator::LogicalWidget WidgetRegionLocator::locate(const LightweightString<char>& name,
                                                          const LightweightString<wchar_t>& region)
{
   LogicalWidget found;
   Glob* glob = Glob::findFirst(name);
   // The cast gives null both for a missing widget and for one that names no regions, so one test
   // covers both.
   const auto* regions = dynamic_cast<const iNamedRegions*>(glob);
   Zb::Rectangle<int> area;
   if (!regions || !regions->getNamedRegion(region, area))
      return found;
   // Set only once the region is known; otherwise a failed lookup would read as the whole widget.
   found.glob = glob;
   found.region[0] = area.x0;
   found.region[1] = area.y0;
   found.region[2] = area.x1;
   found.region[3] = area.y1;
   return found;
}
