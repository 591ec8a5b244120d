/*
 * Paints a fixed panel with the root texture, or the plain root colour when there is none, and
 * repaints it whenever the toolkit announces a new texture.
 */
#include "project/rooms/RootCanvasGlob.h"

#include "OS/iHostImage.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/GlibNotifier.h"
#include "outside/toolkit/UIThreadCallback.h"

namespace {

StandardPanel::InitArgs rootPanelArgs(unsigned short width, unsigned short height)
{
   // The base class needs its arguments before the constructor body runs, hence this helper.
   StandardPanel::InitArgs args(width, height);
   args.parent = nullptr;
   return args;
}

} // namespace

RootCanvasGlob::RootCanvasGlob(unsigned short width, unsigned short height) : StandardPanel(rootPanelArgs(width, height))
{
   setIdString("RootCanvasGlob");
   // No frame: the panel is a piece of the canvas.
   setBorder(Border());
   // Outlives the room's windows and is never one of them.
   setIndestructible(true);
   setPersistable(false);
   setVisible(true);
   setResizable(false);
   setMovable(false);
   textureGuard_ = Glib::addListener(makeUIThreadCallback(this, &RootCanvasGlob::rootTextureChanged, true),
                                     Glib::kRootTextureChangedNotification);
}

RootCanvasGlob::~RootCanvasGlob()
{
   // Dropped first, so that the listener ends while the panel is still whole.
   textureGuard_ = Zb::Ptr<Zb::Guard>();
}

void RootCanvasGlob::draw()
{
   // The texture is fetched at each draw, so a redraw is enough to follow a change.
   if (const Zb::Ptr<iHostImage> texture = glib_rootTexture())
      glib_textureRect(this, texture);
   else
      fillRect(0, 0, width(), height(), glib_rootColour());
}

int RootCanvasGlob::rootTextureChanged(const NotifyMsg&)
{
   redraw();
   return 0;
}
