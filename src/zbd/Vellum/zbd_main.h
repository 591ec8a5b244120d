#pragma once

#include "OS/ZbExport.h"
#include "ZbResourcesBase/ZbPluginBase.h"

#include <cstdint>

// The Vellum plug-in module: one encoder and one decoder of the Vellum family of video
// codecs, both working through the platform's video toolbox.
namespace Vellum {

// The module object. postLoadInitialization lists the decoder (index 0), then the encoder.
class DeviceDriver : public ZbDeviceDriverBase
{
public:
   DeviceDriver();

   void postLoadInitialization() override;
   void preUnloadDeinitialization() override;
};

// The module's counter of thread-local storage slots; 0 when the module is loaded.
extern volatile int32_t nextTlsSlot_;

// Hands out slot numbers, 1 first; atomic, from any thread.
ZB_EXPORT int32_t getTlsSlot();

} // namespace Vellum

// The module's entry: the module object (built on the first call) in *out; the result is
// whether postLoadInitialization has run.
extern "C" ZB_EXPORT bool zbPluginInstance(ZbPluginBase** out);
