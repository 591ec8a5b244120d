// A plug-in module with a permissions manager (resource type 1000) whose answers the tests
// set through the global configuration ("TestPermissions.<what>", 1 allows, 0 refuses; all
// allowed until set). Each question is recorded in the journal.

#include "ZbResourcesBase/ZbPluginBase.h"
#include "ZbResourcesBase/ZbResourceTypeBase.h"
#include "outside/editing/iPermissionsManager.h"
#include "outside/utility/GlobalConfig.h"
#include "outside/utility/Journal.h"

#include <string>

namespace {

// Derives from the local manager, so questions not overridden here keep its answers.
class TestPermissions : public LocalPermissionsManager, public ZbResourceTypeBase
{
public:
   TestPermissions() : LocalPermissionsManager("TestPermissions"), ZbResourceTypeBase("TestPermissions", 0x4d524550, 1000) {}

   // The record comes before the answer, so refused questions are journalled too. The setting is
   // read at every call, which lets a test change it without reloading the module.
   bool isModificationAllowed(const Cookie&, const EditModification& modification) override
   {
      Journal::record("TestPermissions::isModificationAllowed",
                      {std::to_string(modification.getKind()), std::to_string(int(modification.getAttributeType()))});
      return config_int("TestPermissions.cues", 1) != 0;
   }
   using LocalPermissionsManager::isModificationAllowed;

   // The cookie is ignored: one setting answers for every edit and type, and only the type is
   // journalled.
   bool canCreate(const Cookie&, eLogType logType) override
   {
      Journal::record("TestPermissions::canCreate", {std::to_string(int(logType))});
      return config_int("TestPermissions.create", 1) != 0;
   }

   // Gives 8 when editing is allowed and 0 when refused, and writes no journal line.
   uint32_t getCaps() override { return config_int("TestPermissions.editing", 1) != 0 ? 8u : 0u; }
};

class TestPermissionsDriver : public ZbDeviceDriverBase
{
public:
   TestPermissionsDriver() : ZbDeviceDriverBase(1, ZB_BUILD_VERSION, "Test Permissions Plugin") {}

   void postLoadInitialization() override
   {
      // The component is added before the driver counts as loaded.
      components_.push_back(new TestPermissions);
      loaded_ = true;
   }

   void preUnloadDeinitialization() override { loaded_ = false; }
};

} // namespace

// C linkage keeps the exported name unmangled, so that it can be looked up by name.
extern "C" __attribute__((visibility("default"))) bool zbPluginInstance(ZbPluginBase** out)
{
   // Made on the first call and kept for the process, so the pointer handed out stays valid after
   // the return.
   static TestPermissionsDriver driver;
   *out = &driver;
   return driver.isLoaded();
}
