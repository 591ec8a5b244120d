/*
 * Checks the base classes of plugin modules and their components without loading a library. Module
 * exposes the protected component list through add, and the component classes note their names in
 * deletions as they are destroyed, so the tests can see who was deleted, when and in what order.
 * Plain components belong to the module alone, while a Counted one is also an iObject and may have
 * other holders. The remaining tests cover component equality and the version text.
 */
#include "OS/iObject.h"
#include "TestComponents.h"

#include "ZbResourcesBase/ZbPluginBase.h"
#include "outside/plugins/PluginsVersion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Shared by the tests of this file, so a test that reads it clears it first.
std::vector<std::string> deletions;

class Plain : public ZbComponentBase
{
public:
   explicit Plain(const char* name) : ZbComponentBase(name, fourCC("PLN ")) {}
   ~Plain() override { deletions.push_back(getName().c_str()); }
};

// Deriving from iObject makes it reference counted, so closedown may only give up the module's
// hold on it.
class Counted : public iObject, public ZbResourceTypeBase
{
public:
   explicit Counted(const char* name) : ZbResourceTypeBase(name, fourCC("CNTD"), 26) {}
   ~Counted() override { deletions.push_back(getName().c_str()); }
};

class Resource : public ZbResourceTypeBase
{
public:
   Resource(const char* name, uint32_t kind, ZbResourceType type) : ZbResourceTypeBase(name, kind, type) {}
};

class Module : public ZbDeviceDriverBase
{
public:
   Module() : ZbDeviceDriverBase(1, "14.7.3.132343", "Module") {}
   // Hands the component to the module, which disposes of it at closedown; that is why the tests
   // pass objects made with new.
   void add(ZbComponentBase* component) { components_.push_back(component); }
};

} // namespace

TEST(ZbPluginBase, StartsUnloadedEnabledAndEmptyWithDefaultAnswers)
{
   Module module;
   EXPECT_FALSE(module.isLoaded());
   EXPECT_TRUE(module.isEnabled());
   EXPECT_TRUE(module.getComponents().empty());
   EXPECT_EQ(module.enable(), 0);
   EXPECT_EQ(module.disable(), 0);
   EXPECT_STREQ(module.getName().c_str(), "Module");
}

TEST(ZbPluginBase, ClosedownDeletesComponentsLastFirstAndEmptiesTheList)
{
   deletions.clear();
   Module module;
   module.add(new Plain("first"));
   module.add(new Counted("second"));
   module.add(new Plain("third"));

   module.closedown();
   EXPECT_EQ(deletions, (std::vector<std::string>{"third", "second", "first"}));
   EXPECT_TRUE(module.getComponents().empty());

   // The destructor closes down as well, so a repeated call must find an empty list and not delete
   // twice.
   module.closedown();
   EXPECT_EQ(deletions.size(), 3u) << "a second closedown has nothing left to delete";
}

TEST(ZbPluginBase, ClosedownLeavesACountedComponentToItsOtherHolders)
{
   deletions.clear();
   // Declared outside the inner block so that it outlives the module.
   Zb::Ptr<Counted> held;
   {
      Module module;
      auto* counted = new Counted("held");
      held = Zb::Ptr<Counted>(counted);
      module.add(counted);
      module.add(new Plain("plain"));
   } // the destructor closes the module down
   EXPECT_EQ(deletions, (std::vector<std::string>{"plain"}));

   // Drops the last reference, and only now does the component's destructor run.
   held = nullptr;
   EXPECT_EQ(deletions, (std::vector<std::string>{"plain", "held"}));
}

TEST(ZbComponentBase, ComponentsWithTheSameKindAndNameAreEqualWhateverTheirIds)
{
   Resource a("Repo", fourCC("SRMR"), 26);
   Resource b("Repo", fourCC("SRMR"), 26);
   Resource otherName("Other", fourCC("SRMR"), 26);
   Resource otherKind("Repo", fourCC("SRQC"), 26);
   Resource otherType("Repo", fourCC("SRMR"), 999);

   EXPECT_NE(a.getID(), b.getID());
   EXPECT_NE(a.getID(), 0u) << "id 0 means any component in a lookup";
   EXPECT_TRUE(a == b);
   EXPECT_FALSE(a == otherName);
   EXPECT_FALSE(a == otherKind);
   EXPECT_FALSE(a == otherType) << "resources compare their types too";
   // The cast picks the comparison of the base class, which knows nothing of types, so 26 and 999
   // do not matter here.
   EXPECT_TRUE(static_cast<const ZbComponentBase&>(a) == static_cast<const ZbComponentBase&>(otherType))
      << "as components they compare kind and name only";
   // "SRMR" is 53 52 4D 52 in hex; with S lowest, the number reads 52 4D 52 53 from the top.
   EXPECT_EQ(a.getKind(), 0x524D5253u) << "first character in the least significant byte";
   EXPECT_EQ(a.priority(), 0);
   EXPECT_TRUE(a.debug());
}

TEST(PluginsVersion, IsTheBuildVersion)
{
   EXPECT_STREQ(pluginsDllVersionStr(), "14.7.3.132343");
}
