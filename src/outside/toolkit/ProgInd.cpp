/*
 * Shows a task's progress as a bar with the current step's text above it. Each report stores its
 * fraction and step and asks for a redraw; draw then works from those stored values alone, after
 * the base panel has painted.
 */
#include "outside/toolkit/ProgInd.h"

#include "OS/iFont.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/UifStd.h"

#include <algorithm>

ProgInd* ProgInd::make(const LightweightString<wchar_t>& text, Glob* owner)
{
   InitArgs args(16 * UifStd::getRowHeight(), 4 * UifStd::getRowHeight());
   args.title = text;
   args.placement = Glob::Centre(0, 0, owner ? GlobPlacement::eCentreOnParent : GlobPlacement::eCentreOnRoot);
   return new ProgInd(args);
}

ProgInd::ProgInd(const InitArgs& args) : StandardPanel(args)
{
   setIdString("ProgInd");
   setBorder(getDefaultBorder());
   setResizable(false);
}

ProgInd::~ProgInd() = default;

void ProgInd::reportProgress(float fraction, const LightweightString<wchar_t>& step)
{
   // Keeps the bar inside its frame: a report of 1.2 counts as 1.
   fraction_ = std::clamp(fraction, 0.0f, 1.0f);
   step_ = step;
   ++reports_;
   redraw();
}

void ProgInd::draw()
{
   StandardPanel::draw();
   const Zb::Rectangle<int> area = getUserArea();
   const Palette palette = UifStd::getColourScheme();
   const int row = UifStd::getRowHeight();
   const int barTop = area.y0 + row;
   drawFrame(area.x0, area.y0 + row / 2, area.x1, barTop, palette.controlEdge());
   // From x 10 to 210, a fraction of 0.5 ends the fill at 110, less the one-pixel inset.
   const int filled = area.x0 + int((area.x1 - area.x0) * fraction_);
   if (filled > area.x0)
      fillRect(area.x0 + 1, area.y0 + row / 2 + 1, filled - 1, barTop - 1, palette.selectionColour(0));
   if (!step_.empty())
      drawText(step_, area.x0, barTop + UifStd::getWidgetGap(), Glib::getDefaultFont(0), palette.text(0), 0, 0, 0);
}
