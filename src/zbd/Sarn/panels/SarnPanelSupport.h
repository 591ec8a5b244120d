#pragma once

#include "edit/MountPointInfo.h"
#include "outside/editing/iRemoteProjectSpace.h"
#include "outside/editorpanels/MediaSpacesTreeView.h"
#include "outside/toolkit/UIThreadCallback.h"
#include "outside/toolkit/WidgetCallback.h"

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

} // namespace SarnPanels
