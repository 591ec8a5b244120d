#pragma once

#include "OS/LightweightString.h"
#include "ZbResourcesBase/ZbResourceTypeBase.h"
#include "outside/editing/iSoftwareUpdateChecker.h"

namespace ZbSarn {

// Asks the Sarn server of the current project space whether a newer client build exists.
// Keeps no state: each check opens its own connection (to port 8006, whatever the gateway
// port setting says) and logs nothing. Safe from any thread.
class SoftwareUpdateChecker : public iSoftwareUpdateChecker, public ZbResourceTypeBase
{
public:
   SoftwareUpdateChecker();

   // The current project space is a remote one.
   bool isActive() const override;
   // A fresh record unless the server answers with a client build.
   UpdateDetails checkForUpdates() const override;

   // The platform word sent to the server.
   static LightweightString<wchar_t> getOS() { return L"mac"; }
};

} // namespace ZbSarn
