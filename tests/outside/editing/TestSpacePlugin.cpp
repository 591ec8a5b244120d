// A plug-in module whose one component (resource type 1000) keeps projects on a server.

#include "ZbResourcesBase/ZbPluginBase.h"
#include "ZbResourcesBase/ZbResourceTypeBase.h"
#include "outside/editing/iRemoteProjectSpace.h"

namespace {

class TestRemoteSpace : public iRemoteProjectSpace, public ZbResourceTypeBase
{
public:
   TestRemoteSpace() : ZbResourceTypeBase("TestRemoteSpace", 0x53505354, 1000) {}
};

class TestSpaceDriver : public ZbDeviceDriverBase
{
public:
   TestSpaceDriver() : ZbDeviceDriverBase(1, ZB_BUILD_VERSION, "Test Space Plugin") {}

   void postLoadInitialization() override
   {
      components_.push_back(new TestRemoteSpace);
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
