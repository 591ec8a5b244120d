#pragma once

#include "OS/ZbExport.h"
#include "ZbResourcesBase/ZbPluginBase.h"

// The Sarn plug-in module: the connection with a Sarn server. Its components are listed by
// postLoadInitialization as they come.
class SarnZBD : public ZbDeviceDriverBase
{
public:
   SarnZBD();

   void postLoadInitialization() override;
};

// The module's entry: the module object (built on the first call) in *out; the result is
// whether postLoadInitialization has run.
extern "C" ZB_EXPORT bool zbPluginInstance(ZbPluginBase** out);
