#pragma once

#include "OS/ZbExport.h"
#include "OSPrivate/iMountServices.h"
#include "OSPrivate/iNetworkServices.h"

// The editor's private networking facade: services the OS layer does not offer.
class iOSPrivate
{
public:
   virtual ~iOSPrivate() = default;

   // Never null; lives as long as the process.
   virtual iNetworkServices* network() = 0;
   // Never null; lives as long as the process.
   virtual iMountServices* mounts() = 0;
};

// Built on the first call (from any thread) and returned ever after.
NETWORK_API iOSPrivate* OSPrivate();
