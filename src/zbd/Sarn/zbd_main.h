#pragma once

#include "OS/ZbExport.h"
#include "ZbResourcesBase/ZbPluginBase.h"
#include "ZbResourcesBase/ZbResourceTypeBase.h"
#include "outside/importexport/ExporterFactory.h"
#include "outside/plugins/iQCChecker.h"
#include "zbd/Sarn/repository/RemoteProjectSpace.h"

class GlobCreationInfo;
class Glob;

namespace ZbSarn {

// The Sarn module object. Only in the "SARN Fable" edition does postLoadInitialization
// register the lobby, the components and the server-job builders; it runs on the plug-in
// manager's loading thread.
class DeviceDriver : public ZbDeviceDriverBase
{
public:
   DeviceDriver();
   // Releases the components before the repository they may share.
   ~DeviceDriver() override { closedown(); }

   void postLoadInitialization() override;
   // Closes the components down once; a second call does nothing.
   void preUnloadDeinitialization() override;

private:
   void addComponent(ZbComponentBase* component);

   Zb::Ptr<RemoteProjectSpace> repository_;
};

} // namespace ZbSarn

// Active while the current project space is the Sarn server space.
class QCChecker : public iQCChecker, public ZbResourceTypeBase
{
public:
   QCChecker();
   bool isActive() override;
};

// The factory of Sarn exporters: offered in remote project spaces, usable while connected
// to the Sarn server.
template <class T>
class SarnExporterFactory : public ZbExport::ExporterFactory<T>
{
public:
   using ZbExport::ExporterFactory<T>::ExporterFactory;
   bool isEnabled() override;
   bool isAvailable() override;
};

// The creator of the "WelcomePanel" user-interface type: the project library's lobby.
Glob* lobbyLoader(GlobCreationInfo* info);

// Successive numbers 1, 2, 3 ... for thread-local slots of the module; atomic.
uint32_t getTlsSlot();

// The module's entry: the module object (built on the first call) in *out; the result is
// whether postLoadInitialization has completed.
extern "C" ZB_EXPORT bool zbPluginInstance(ZbPluginBase** out);
