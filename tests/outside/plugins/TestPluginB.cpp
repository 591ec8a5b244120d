// Test plug-in module B: a greeter of type 26 and one of type 999; it leaves its components
// to be deleted when it is unloaded.

#include "TestComponents.h"
#include "ZbResourcesBase/ZbPluginBase.h"

namespace {

class TestDriverB : public ZbDeviceDriverBase
{
public:
   TestDriverB() : ZbDeviceDriverBase(1, ZB_BUILD_VERSION, "Test Plugin B") {}
   ~TestDriverB() override { recordInTestJournal("B:unloaded"); }

   void postLoadInitialization() override
   {
      recordInTestJournal("B:postLoad");
      components_.push_back(new TestGreeter("B::Greeter", fourCC("BGRT"), 26, "B26", "B:deleted B::Greeter"));
      components_.push_back(new TestGreeter("B::Checker", fourCC("BCHK"), 999, "B999", "B:deleted B::Checker"));
      loaded_ = true;
   }

   void preUnloadDeinitialization() override
   {
      recordInTestJournal("B:preUnload");
      loaded_ = false;
   }
};

} // namespace

extern "C" __attribute__((visibility("default"))) bool zbPluginInstance(ZbPluginBase** out)
{
   static TestDriverB driver;
   *out = &driver;
   return driver.isLoaded();
}
