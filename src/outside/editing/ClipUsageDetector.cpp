#include "outside/editing/ClipUsageDetector.h"

// Least bodies: no references are found yet, and the region is the range with its handles.

ClipUsageDetector::ClipUsageDetector(const Cookie&, double, int)
{
}

std::pair<double, double> ClipUsageDetector::getSafeClipRegion(const Cookie&, const std::pair<double, double>& range, double handle)
{
   return {range.first - handle, range.second + handle};
}
