#pragma once

#include "OS/ZbExport.h"
#include "outside/toolkit/Glob.h"
#include "outside/utility/Cookie.h"

#include <functional>
#include <vector>

// A widget that holds stored objects (a bin, a gallery) and lets the user select some.
class TOOLKIT_API iCookieContainer
{
public:
   virtual ~iCookieContainer();
   // The selected objects, in the container's order.
   virtual std::vector<Cookie> getSelectedCookies() const = 0;

   // Whether a widget is a cookie container (a check for getMostOverlapped).
   static bool cookieContainerCheckFn(Glob* glob);
};

// Among the top-level widgets other than `glob` that pass `check`, the one whose rectangle
// overlaps glob's most; null when none overlaps it at all.
TOOLKIT_API Glob* getMostOverlapped(const Glob* glob, const std::function<bool(Glob*)>& check);
