/*
 * Widens a clip's range by the handle at both ends: 10 to 20 with handle 2 gives 8 to 22.
 */
#include "outside/editing/ClipUsageDetector.h"

ClipUsageDetector::ClipUsageDetector(const Cookie&, double, int)
{
}

std::pair<double, double> ClipUsageDetector::getSafeClipRegion(const Cookie&, const std::pair<double, double>& range, double handle)
{
   return {range.first - handle, range.second + handle};
}
