/*
 * Paints a panel's title band from its stored text, reading colours, font and size afresh on each
 * draw.
 */
#include "outside/toolkit/TitleGlob.h"

#include "OS/iFont.h"
#include "outside/toolkit/ControlLook.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/UifStd.h"

TitleGlob::TitleGlob(const LightweightString<wchar_t>& title, const GlobCreationInfo& info) : Glob(info), title_(title)
{
}

TitleGlob::~TitleGlob() = default;

void TitleGlob::draw()
{
   const Palette p = UifStd::getColourScheme();
   const Zb::Ptr<iFont> font = Glib::getDefaultFont(0);
   const int w = width(), h = height(), gap = UifStd::getWidgetGap();
   fillRect(0, 0, w, h, p.titleBar());
   // Goes over the band, so it must follow it; y 0 is the bottom edge.
   fillRect(0, 0, w, 1, p.controlEdge());
   // The text is cut to leave a gap at both ends.
   drawText(ControlLook::elide(title_, font, w - 2 * gap), gap, ControlLook::lineTop(0, h, font), font, p.text(isActive() ? 0 : 1),
            0, 1, 0);
}
