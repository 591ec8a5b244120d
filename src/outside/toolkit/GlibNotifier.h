#pragma once

#include "OS/PtrFwd.h"
#include "OS/ZbExport.h"
#include "Zb/Callback.h"
#include "Zb/NotifierBase.h"
#include "Zb/NotifyMsg.h"

// The canvas layer's notices to whoever listens, by type. Type 13: the root window was moved
// or resized (issued on the user-interface thread, after the root canvas took the new size).
namespace Glib {

// Type 11: the root window's background texture changed.
constexpr int kRootTextureChangedNotification = 11;
constexpr int kRootWindowMovedNotification = 13;

// Listens for notices of the type; the guard ends the registration.
TOOLKIT_API Zb::Ptr<Zb::Guard> addListener(const Zb::Ptr<iCallbackBase<int, NotifyMsg>>& callback, int type);
TOOLKIT_API void issueNotification(int type);

} // namespace Glib
