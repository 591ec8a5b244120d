#pragma once

#include "edit/MountPointInfo.h"
#include "outside/editing/iRemoteProjectSpace.h"
#include "outside/editorpanels/MediaSpacesTreeView.h"
#include "outside/toolkit/Button.h"
#include "outside/toolkit/StandardPanel.h"
#include "outside/toolkit/UIThreadCallback.h"
#include "outside/toolkit/UifStd.h"
#include "outside/toolkit/WidgetCallback.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

// What the Sarn panels share.
namespace SarnPanels {

inline std::vector<MountPointInfo> mediaDrives(const iRemoteProjectSpace* space)
{
   const auto* source = dynamic_cast<const MediaSpacesTreeView::iMediaSpaceSource*>(space);
   return source ? source->getMediaDrives() : std::vector<MountPointInfo>();
}

// A callback that runs on the user-interface thread while the panel lives.
template <class Panel>
WidgetCallback callbackTo(Panel* panel, int (Panel::*method)(const NotifyMsg&))
{
   return WidgetCallback(makeUIThreadCallback(panel, method, true), LightweightString<char>());
}

// The panel's action button with its label, widened to show the label whole; its right edge
// stays where it was.
inline void labelDoIt(StandardPanel& panel, const UIString& label)
{
   Button* doIt = panel.getDoItButton();
   if (!doIt)
      return;
   doIt->setLabel(label);
   const int right = doIt->xpos() + doIt->width();
   const int wanted = std::max(doIt->width(), UifStd::calcTextWidth(label.getString()) + 4 * UifStd::getWidgetGap());
   doIt->resize(wanted, doIt->height());
   doIt->setPos(right - wanted, doIt->ypos());
}

// A widget laid out after a panel's table, and whether it takes the user area's width.
struct RowAfterTable
{
   Glob* glob;
   bool fullWidth;
};

// Gives the table the user area's width and its height less `reserved` (at least a row),
// against the area's y1 edge; then places each row (a null one skipped) after the one before,
// a row gap apart, from the table toward y0.
inline void layOutTable(const StandardPanel& panel, Glob& table, int reserved, std::initializer_list<RowAfterTable> rows)
{
   const int row = UifStd::getRowHeight();
   const int gap = UifStd::getRowGap();
   const Zb::Rectangle<int> area = panel.getUserArea();
   const int areaWidth = area.x1 - area.x0;
   table.resize(areaWidth, std::max(row, area.y1 - area.y0 - reserved));
   table.setPos(area.x0, area.y1 - table.height());
   int edge = table.ypos();
   for (const RowAfterTable& each : rows) {
      if (!each.glob)
         continue;
      if (each.fullWidth)
         each.glob->resize(areaWidth, each.glob->height());
      each.glob->setPos(area.x0, edge - gap - each.glob->height());
      edge = each.glob->ypos();
   }
}

} // namespace SarnPanels
