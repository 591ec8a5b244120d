#pragma once

#include "OS/ZbExport.h"
#include "outside/utility/Cookie.h"

#include <vector>

// Widens a selection of items to the items it stands for (mode 3: sequences and bins to
// what they hold). The stand-in knows no containers: it records the call and gives the
// selection back, in order, without duplicates.
class EDITING_API CookieSetExpander
{
public:
   static std::vector<Cookie> expand(const std::vector<Cookie>& items, int mode);
};
