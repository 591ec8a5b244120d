#pragma once

#include "OS/ZbExport.h"
#include "ZbResourcesBase/ZbPluginBase.h"

#include <cstdint>

// The Melodrift plug-in module: the Melodrift music service as a media file repository.

// The module object. postLoadInitialization lists the one repository (resource type 26).
class MelodriftZBD : public ZbDeviceDriverBase
{
public:
   MelodriftZBD();

   void postLoadInitialization() override;
   // Once only: a second call, or one before loading completed, does nothing.
   void preUnloadDeinitialization() override;
};

namespace Melodrift {

// The module's counter of thread-local storage slots; 0 when the module is loaded.
extern volatile int32_t nextTlsSlot_;

// Hands out slot numbers, 1 first; atomic, from any thread.
ZB_EXPORT int32_t getTlsSlot();

// Adds the module's display texts to the resource strings that have none yet.
void addResourceTexts();

} // namespace Melodrift

// The module's entry: the module object (built on the first call) in *out; the result is
// whether postLoadInitialization has run.
extern "C" ZB_EXPORT bool zbPluginInstance(ZbPluginBase** out);
