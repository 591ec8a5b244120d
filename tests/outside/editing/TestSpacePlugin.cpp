// A plug-in module whose components (resource type 1000) keep projects on a server and
// decide what the user may do.

#include "ZbResourcesBase/ZbPluginBase.h"
#include "ZbResourcesBase/ZbResourceTypeBase.h"
#include "outside/editing/iPermissionsManager.h"
#include "outside/editing/iRemoteProjectSpace.h"

namespace {

class TestRemoteSpace : public iRemoteProjectSpace, public ZbResourceTypeBase
{
public:
   TestRemoteSpace() : ZbResourceTypeBase("TestRemoteSpace", 0x53505354, 1000) {}
};

// Refuses project creation and keeps the interface's defaults elsewhere.
class TestPermissions : public LocalPermissionsManager, public ZbResourceTypeBase
{
public:
   TestPermissions() : LocalPermissionsManager("TestPermissions"), ZbResourceTypeBase("TestPermissions", 0x4d524550, 1000) {}
   bool canCreateProjects() override { return false; }
   uint32_t getCaps() override { return iPermissionsManager::getCaps(); }
};

class TestSpaceDriver : public ZbDeviceDriverBase
{
public:
   TestSpaceDriver() : ZbDeviceDriverBase(1, ZB_BUILD_VERSION, "Test Space Plugin") {}

   void postLoadInitialization() override
   {
      components_.push_back(new TestRemoteSpace);
      components_.push_back(new TestPermissions);
      loaded_ = true;
   }

   void preUnloadDeinitialization() override { loaded_ = false; }
};

} // namespace

extern "C" __attribute__((visibility("default"))) bool zbPluginInstance(ZbPluginBase** out)
{
   static TestSpaceDriver driver;
   *out = &driver;
   return driver.isLoaded();
}
