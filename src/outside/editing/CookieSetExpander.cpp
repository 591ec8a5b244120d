/*
 * Drops duplicates by searching the output before each append, so the cost grows with the square
 * of the number of distinct items. The mode is recorded but does not affect the result.
 */
#include "outside/editing/CookieSetExpander.h"

#include "outside/utility/Journal.h"

#include <algorithm>
#include <string>

std::vector<Cookie> CookieSetExpander::expand(const std::vector<Cookie>& items, int mode)
{
   Journal::record("CookieSetExpander::expand", {std::to_string(items.size()), std::to_string(mode)});
   std::vector<Cookie> out;
   for (const Cookie& item : items)
      if (std::find(out.begin(), out.end(), item) == out.end())
         out.push_back(item);
   return out;
}
