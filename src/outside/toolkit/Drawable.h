#pragma once

#include "OS/ZbExport.h"

// Switches the drawing of widgets off and on around a burst of changes; the calls nest.
// User-interface thread only.
class TOOLKIT_API Drawable
{
public:
   static void disableRedraws();
   // Unbalanced calls are ignored.
   static void enableRedraws();
};
