/*
 * Shows progress through one gauge, made on first need and kept in a handle that the show call and
 * the getter share, and separately restores the keyboard focus when a scope ends.
 */
#include "outside/toolkit/RootWindowProgress.h"

#include "outside/toolkit/GlobHandle.h"
#include "outside/toolkit/UifStd.h"

namespace {

GlobHandle<Gauge>& gauge()
{
   static GlobHandle<Gauge> handle;
   return handle;
}

} // namespace

void glib_rootWindowShowProgress(float progress)
{
   // The negated range test also catches a NaN, which takes the gauge away.
   if (!(progress > 0.0f && progress < 1.0f)) {
      gauge().deleteGlob();
      return;
   }
   if (!gauge().valid()) {
      Gauge::InitArgs args(200, UifStd::getRowHeight() / 2);
      gauge().set(new Gauge(args));
      gauge()->setIdString("RootWindowProgress");
   }
   gauge()->setMeasure(progress);
   gauge()->redraw();
}

Gauge* glib_rootWindowProgressGauge()
{
   return gauge().get();
}

namespace Glib {

StateSaver::StateSaver() : focus_(get_kbd_focus())
{
}

StateSaver::~StateSaver()
{
   if (Glob* focus = focus_.get(); focus && !focus->hasKbdFocus())
      focus->claimKbdFocus();
}

} // namespace Glib
