/*
 * Counts nested redraw switch-offs; a surplus switch-on leaves the count at zero.
 */
#include "outside/toolkit/Drawable.h"

namespace {
int gDisabled = 0;
}

void Drawable::disableRedraws()
{
   ++gDisabled;
}

void Drawable::enableRedraws()
{
   if (gDisabled > 0)
      --gDisabled;
}
