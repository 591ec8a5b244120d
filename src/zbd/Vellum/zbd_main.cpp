/*
 * Holds the plug-in's one module object, which creates the decoder and encoder after loading, and
 * a counter of thread-local slots.
 */
#include "zbd/Vellum/zbd_main.h"

#include "OS/iOperatingSystem.h"
#include "OS/iThreadAtomics.h"
#include "zbd/Vellum/Decoder.h"
#include "zbd/Vellum/Encoder.h"

namespace Vellum {

volatile int32_t nextTlsSlot_ = 0;

int32_t getTlsSlot()
{
   return OS()->threadAtomics()->safeInc(&nextTlsSlot_);
}

DeviceDriver::DeviceDriver()
   : ZbDeviceDriverBase(1, ZB_BUILD_VERSION, "Vellum")
{
}

void DeviceDriver::postLoadInitialization()
{
   components_.push_back(new Apple::Decoder());
   components_.push_back(new Apple::Encoder());
   loaded_ = true;
}

void DeviceDriver::preUnloadDeinitialization()
{
   closedown();
}

} // namespace Vellum

bool zbPluginInstance(ZbPluginBase** out)
{
   // Built once, thread-safely, and destroyed when the module is unloaded.
   static Vellum::DeviceDriver driver;
   *out = &driver;
   // False on a first call made before postLoadInitialization; *out is set all the same, so the
   // host can call it.
   return driver.isLoaded();
}
