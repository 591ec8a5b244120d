/*
 * Loads two real test modules from a temporary folder through the device driver manager and checks
 * loading, lookup, iteration and closedown. The modules report what happens to them by calling
 * zbPluginsTestRecord, which this program exports and which appends to one journal; the tests then
 * compare events or their positions in it. The manager is shared by the tests, so the fixture
 * clears the journal and rebuilds the folder before a test and closes the manager down after it.
 * Lookups by type, id and interface go through findPluginResource and findPluginResources.
 */
#include "TestComponents.h"

#include "outside/plugins/FindPluginResource.h"
#include "ZbResourcesBase/ZbPluginBase.h"
#include "outside/plugins/ZbDeviceDriverManager.h"
#include "outside/plugins/ZbPluginManagerIter.h"
#include "outside/utility/StringConversion.h"
#include "outside/utility/TaskLog.h"
#include "support/Files.h"
#include "support/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <link.h>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Guards journal in the recorder as well as in the readers, so events may arrive on another
// thread.
std::mutex journalLock;
std::vector<std::string> journal;

// Hands back a copy made under the lock, so a test can search it without holding up or racing with
// later events.
std::vector<std::string> journalEntries()
{
   std::lock_guard<std::mutex> hold(journalLock);
   return journal;
}

// Position of the first matching event, or entries.size() when there is none. A missing event thus
// ranks after all recorded ones: a preUnload that never came fails the check that it precedes
// unloaded.
size_t indexOf(const std::vector<std::string>& entries, const std::string& event)
{
   return size_t(std::find(entries.begin(), entries.end(), event) - entries.begin());
}

// Asks the dynamic linker rather than the manager, so a module that was dropped from the list but
// is still in memory shows up. The name is matched as part of the reported path.
bool isMapped(const std::string& fileName)
{
   struct Search
   {
      const std::string* name;
      bool found;
   } search{&fileName, false};
   // A lambda without captures converts to the C callback type, so its state travels through the
   // context pointer. Answering 0 keeps the walk going; a nonzero answer would end it.
   dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* context) {
         auto* s = static_cast<Search*>(context);
         if (info->dlpi_name && std::string(info->dlpi_name).find(*s->name) != std::string::npos)
            s->found = true;
         return 0;
      },
      &search);
   return search.found;
}

// Names in the manager's order, copied out so that they stay valid after the modules are unloaded.
std::vector<std::string> pluginNames()
{
   std::vector<std::string> names;
   for (ZbPluginBase* plugin : ZbDeviceDriverManager::theDeviceDriverManager()->getPlugins())
      names.push_back(plugin->getName().c_str());
   return names;
}

// Greetings of the resources that match the type and offer iTestGreeter, in the order of the
// lookup. Type 1000 matches whatever the type.
std::vector<std::string> greetings(ZbResourceType type)
{
   std::vector<iTestGreeter*> found;
   findPluginResources(found, type);
   std::vector<std::string> texts;
   for (iTestGreeter* greeter : found)
      texts.push_back(greeter->greeting());
   return texts;
}

// Ids are given at run time, so tests look them up by greeting. The dynamic_cast gets from the
// greeter interface to the component part of the same object; 0 means no such greeting.
unsigned idOf(const char* greeting)
{
   std::vector<iTestGreeter*> all;
   findPluginResources(all, 1000);
   for (iTestGreeter* greeter : all)
      if (std::string(greeter->greeting()) == greeting)
         return dynamic_cast<ZbComponentBase*>(greeter)->getID();
   return 0;
}

// A folder holding copies of the two test modules; every test leaves the manager empty.
class PluginManager : public testing::Test
{
protected:
   void SetUp() override
   {
      {
         // The previous test's TearDown unloads modules too, and their events would otherwise
         // count for this test.
         std::lock_guard<std::mutex> hold(journalLock);
         journal.clear();
      }
      folder_ = std::filesystem::temp_directory_path() /
                ("zbplugins-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
      // An interrupted run may have left the folder behind, and copy_file fails when its target
      // exists.
      std::filesystem::remove_all(folder_);
      std::filesystem::create_directories(folder_);
      std::filesystem::copy_file(TEST_PLUGIN_A, folder_ / "PluginA.zbd");
      std::filesystem::copy_file(TEST_PLUGIN_B, folder_ / "PluginB.zbd");
   }

   void TearDown() override
   {
      // The manager outlives the fixture, so its modules must go before the next test loads its
      // own copies. This also runs after tests that have closed down already or never loaded a
      // module.
      ZbDeviceDriverManager::theDeviceDriverManager()->closedown();
      std::filesystem::remove_all(folder_);
   }

   void load(const Zb::Ptr<iTaskLog>& log = Zb::Ptr<iTaskLog>())
   {
      ZbDeviceDriverManager::initialiseDeviceDriverManager(ZbTest::wide(folder_.string()), log);
   }

   std::filesystem::path folder_;
};

} // namespace

// Stands outside the unnamed namespace because a name in there has internal linkage and no module
// could bind to it. C linkage keeps the name unmangled, and default visibility keeps it exported
// even in a build that hides symbols.
extern "C" __attribute__((visibility("default"))) void zbPluginsTestRecord(const char* event)
{
   std::lock_guard<std::mutex> hold(journalLock);
   journal.push_back(event);
}

TEST_F(PluginManager, LoadsEveryModuleOfTheFolderInNameOrderAndInitialisesEachOnce)
{
   load();
   load(); // a second initialisation finds both loaded already

   EXPECT_EQ(pluginNames(), (std::vector<std::string>{"Test Plugin A", "Test Plugin B"}));
   EXPECT_EQ(journalEntries(), (std::vector<std::string>{"A:postLoad", "B:postLoad"}));
   for (ZbPluginBase* plugin : ZbDeviceDriverManager::theDeviceDriverManager()->getPlugins()) {
      EXPECT_TRUE(plugin->isLoaded());
      EXPECT_STREQ(plugin->getVersion().c_str(), "14.7.3.132343");
      EXPECT_EQ(plugin->getCategory(), 1u);
   }
}

TEST_F(PluginManager, SkipsFilesThatAreNoModulesWithAWarningEach)
{
   ZbTest::writeFile(folder_ / "Broken.zbd", "not a library");
   std::filesystem::copy_file(TEST_NO_ENTRY, folder_ / "NoEntry.zbd");
   ZbTest::writeFile(folder_ / "Other.txt", "not looked at");
   // The test holds its own reference, so it can read the items after load has returned.
   Zb::Ptr<TaskLog> log(new TaskLog());

   load(Zb::Ptr<iTaskLog>(log));

   EXPECT_EQ(pluginNames(), (std::vector<std::string>{"Test Plugin A", "Test Plugin B"}));
   const TaskLog::Items items = log->getItems();
   // Of the five files, the two modules load, Other.txt is ignored for its extension and the other
   // two give a warning each. It is an ASSERT because items[0] and items[1] are read below.
   ASSERT_EQ(items.size(), 2u) << "one warning per file that is no module";
   for (const TaskLog::Item& item : items)
      EXPECT_EQ(item.outputType, iTaskLog::eWarning);
   // Warnings come in file name order, Broken before NoEntry.
   EXPECT_NE(items[0].text.find(L"Broken.zbd"), -1);
   EXPECT_NE(items[1].text.find(L"NoEntry.zbd"), -1);
}

TEST_F(PluginManager, FindsTheFirstResourceOfATypeThatOffersTheInterface)
{
   load();

   struct Case
   {
      ZbResourceType type;
      const char* expected; // null: none
   };
   const Case cases[] = {
      {26, "A26"},   // A::Plain comes first but is no greeter
      {23, "A23"},
      {999, "B999"},
      {1000, "A26"}, // every resource, whatever its type
      {5, nullptr},
   };
   for (const Case& c : cases) {
      // Id 0 accepts any id. When nothing is found, the text "(none)" stands in below, so a
      // failure is reported instead of reading through a null pointer.
      iTestGreeter* found = findPluginResource<iTestGreeter>(c.type, 0);
      if (!c.expected)
         EXPECT_EQ(found, nullptr) << "type " << c.type;
      else
         EXPECT_STREQ(found ? found->greeting() : "(none)", c.expected) << "type " << c.type;
   }
}

TEST_F(PluginManager, FindsAResourceByIdWithinItsType)
{
   load();
   const unsigned b26 = idOf("B26");
   const unsigned a23 = idOf("A23");
   ASSERT_NE(b26, 0u);
   // Without distinct ids the lookup of a23 under type 26 would prove nothing.
   ASSERT_NE(a23, b26);

   iTestGreeter* found = findPluginResource<iTestGreeter>(26, b26);
   EXPECT_STREQ(found ? found->greeting() : "(none)", "B26") << "the id passes over A26";
   EXPECT_EQ(findPluginResource<iTestGreeter>(26, a23), nullptr) << "that id is a resource of type 23";
}

TEST_F(PluginManager, FindsEveryResourceOfATypeInModuleThenListOrder)
{
   load();

   EXPECT_EQ(greetings(1000), (std::vector<std::string>{"A26", "A23", "B26", "B999"}));
   EXPECT_EQ(greetings(26), (std::vector<std::string>{"A26", "B26"}));

   std::vector<ZbResourceTypeBase*> resources;
   findPluginResources(resources, 1000);
   // The modules hold six components, of which five are resources and four of those are greeters.
   // Asking for the base type therefore finds one more than greetings(1000).
   EXPECT_EQ(resources.size(), 5u) << "every resource but the component that is none";
}

TEST_F(PluginManager, IteratorTakesModulesByCategory)
{
   load();
   ZbDeviceDriverManagerIter iter;

   // init also restarts an iterator, so one object serves for three walks; a category without
   // modules and a null manager both end at once.
   iter.init(ZbDeviceDriverManager::theDeviceDriverManager(), true, 1);
   int components = 0;
   while (iter.nextComponent())
      ++components;
   EXPECT_EQ(components, 6) << "both modules are of category 1";

   iter.init(ZbDeviceDriverManager::theDeviceDriverManager(), true, 2);
   EXPECT_EQ(iter.nextComponent(), nullptr);
   iter.init(nullptr, true, 0);
   EXPECT_EQ(iter.nextComponent(), nullptr);
}

TEST_F(PluginManager, FindsNothingWhileNoModuleIsLoaded)
{
   EXPECT_EQ(findPluginResource<iTestGreeter>(26, 0), nullptr);
   EXPECT_EQ(findPluginResource<iTestGreeter>(1000, 0), nullptr);
   EXPECT_TRUE(greetings(1000).empty());
}

TEST_F(PluginManager, ClosedownDeinitialisesEachModuleBeforeUnloadingIt)
{
   load();
   ASSERT_TRUE(isMapped("PluginA.zbd"));

   ZbDeviceDriverManager::theDeviceDriverManager()->closedown();

   const std::vector<std::string> entries = journalEntries();
   for (const char* module : {"A", "B"}) {
      // Both positions are taken from one copy of the journal, so they can be compared.
      const size_t pre = indexOf(entries, std::string(module) + ":preUnload");
      const size_t unloaded = indexOf(entries, std::string(module) + ":unloaded");
      ASSERT_LT(unloaded, entries.size()) << module << " was never unloaded";
      EXPECT_LT(pre, unloaded) << module << ": preUnloadDeinitialization comes before unloading";
   }
   // The loop has already shown that A:preUnload was recorded, so this cannot pass merely because
   // that event is missing.
   EXPECT_LT(indexOf(entries, "B:unloaded"), indexOf(entries, "A:preUnload")) << "last loaded, first unloaded";
   for (const char* deleted : {"A:deleted A::Plain", "A:deleted A::Greeter", "A:deleted A::Component",
                               "A:deleted A::Exporter", "B:deleted B::Greeter", "B:deleted B::Checker"})
      EXPECT_LT(indexOf(entries, deleted), entries.size()) << deleted;
   EXPECT_LT(indexOf(entries, "A:deleted A::Exporter"), indexOf(entries, "A:deleted A::Plain"))
      << "components go last first";

   EXPECT_FALSE(isMapped("PluginA.zbd"));
   EXPECT_FALSE(isMapped("PluginB.zbd"));
   EXPECT_TRUE(pluginNames().empty());
   EXPECT_EQ(findPluginResource<iTestGreeter>(26, 0), nullptr);
}

TEST_F(PluginManager, ModulesLoadAgainAfterClosedown)
{
   load();
   ZbDeviceDriverManager::theDeviceDriverManager()->closedown();
   // Closedown must leave the manager able to start afresh, with the same files giving the same
   // modules and resources.
   load();

   EXPECT_EQ(pluginNames(), (std::vector<std::string>{"Test Plugin A", "Test Plugin B"}));
   iTestGreeter* found = findPluginResource<iTestGreeter>(999, 0);
   EXPECT_STREQ(found ? found->greeting() : "(none)", "B999");
}
