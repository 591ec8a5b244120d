#include "zbd/Sarn/zbd_main.h"

SarnZBD::SarnZBD() : ZbDeviceDriverBase(1, ZB_BUILD_VERSION, "Sarn")
{
}

void SarnZBD::postLoadInitialization()
{
   loaded_ = true;
}

bool zbPluginInstance(ZbPluginBase** out)
{
   // Built once, thread-safely, and destroyed when the module is unloaded.
   static SarnZBD driver;
   *out = &driver;
   return driver.isLoaded();
}
