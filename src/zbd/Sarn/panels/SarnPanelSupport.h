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

} // namespace SarnPanels
