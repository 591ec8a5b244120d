// Test plug-in module A: a plain resource and a greeter of type 26, a greeter of type 23,
// and a component that is no resource.

#include "TestComponents.h"
#include "ZbResourcesBase/ZbPluginBase.h"

namespace {

// Derives from the component base and not from JournalledResource, so it writes its own deletion
// entry.
class TestComponentOnly : public ZbComponentBase
{
public:
   TestComponentOnly() : ZbComponentBase("A::Component", fourCC("ACMP")) {}
   ~TestComponentOnly() override { recordInTestJournal("A:deleted A::Component"); }
};

class TestDriverA : public ZbDeviceDriverBase
{
public:
   TestDriverA() : ZbDeviceDriverBase(1, ZB_BUILD_VERSION, "Test Plugin A") {}
   ~TestDriverA() override { recordInTestJournal("A:unloaded"); }

   // The components are made here and not in the constructor, so the driver can exist before it
   // has any. loaded_ is set last, once all four are in the list.
   void postLoadInitialization() override
   {
      recordInTestJournal("A:postLoad");
      components_.push_back(new TestPlainResource("A::Plain", fourCC("APLN"), 26, "A:deleted A::Plain"));
      components_.push_back(new TestGreeter("A::Greeter", fourCC("AGRT"), 26, "A26", "A:deleted A::Greeter"));
      components_.push_back(new TestComponentOnly());
      components_.push_back(new TestGreeter("A::Exporter", fourCC("AEXP"), 23, "A23", "A:deleted A::Exporter"));
      loaded_ = true;
   }

   void preUnloadDeinitialization() override
   {
      recordInTestJournal("A:preUnload");
      loaded_ = false;
      // Module B has no such call, and its components stay until it is unloaded.
      closedown();
   }
};

} // namespace

extern "C" __attribute__((visibility("default"))) bool zbPluginInstance(ZbPluginBase** out)
{
   // Built on the first call and shared by later ones; its destructor writes the "A:unloaded"
   // entry.
   static TestDriverA driver;
   *out = &driver;
   // The driver is handed out whatever the result, so the caller can reach it before it has been
   // loaded.
   return driver.isLoaded();
}
