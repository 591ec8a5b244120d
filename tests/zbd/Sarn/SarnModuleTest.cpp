/*
 * Loads the built plug-in module through the plug-in manager and checks what it registers. The
 * module stays unloaded unless the running program's name marks the Fable edition, so one test
 * copies the test program under such a name and runs the copy once for each in-edition check, with
 * an environment variable that keeps those checks from being skipped. The last test needs no
 * module: it checks in a fresh process how the job queue shuts down.
 */
#include "ZbResourcesBase/ZbPluginBase.h"
#include "outside/editing/iPermissionsManager.h"
#include "outside/editing/iRemoteProjectSpace.h"
#include "outside/editing/iSoftwareUpdateChecker.h"
#include "outside/importexport/ExporterFactory.h"
#include "outside/plugins/ZbDeviceDriverManager.h"
#include "outside/plugins/iQCChecker.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/utility/BackgroundTaskQueueManager.h"
#include "outside/utility/Shutdown.h"
#include "zbd/Sarn/assets/SarnExporters.h"
#include "zbd/Sarn/system/ServerJobQueue.h"
#include "zbd/Sarn/zbd_main.h"

#include "SarnFixture.h"
#include "outside/plugins/ZbPluginManagerIter.h"
#include "outside/plugins/FindPluginResource.h"

#include "support/Files.h"
#include "support/FreshProcess.h"
#include "support/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>

namespace {

// Loads a copy of the module through the plug-in manager.
ZbPluginBase* loadModule()
{
   // The module gets a folder of its own so that the manager finds this one plug-in there and
   // nothing else.
   const std::filesystem::path folder = std::filesystem::path(ZbTest::homeFile("sarn-plugins"));
   std::filesystem::create_directories(folder);
   std::filesystem::copy_file(SARN_MODULE, folder / "Sarn.zbd", std::filesystem::copy_options::overwrite_existing);
   ZbDeviceDriverManager::initialiseDeviceDriverManager(ZbTest::wide(folder.string() + "/"), Zb::Ptr<iTaskLog>());
   ZbDeviceDriverManager* manager = ZbDeviceDriverManager::theDeviceDriverManager();
   // Any count other than one gives null, so callers must assert the result before using it.
   return manager->getPlugins().size() == 1 ? manager->getPlugins()[0] : nullptr;
}

} // namespace

TEST(SarnModule, LoadsButRegistersNothingOutsideTheFableEdition)
{
   ZbPluginBase* module = loadModule();
   ASSERT_TRUE(module);
   EXPECT_STREQ(module->getName().c_str(), "Cobaltrine Sarn Interfaces");
   EXPECT_STREQ(module->getVersion().c_str(), "14.7.3.132343");
   EXPECT_EQ(module->getCategory(), 1u);
   EXPECT_FALSE(module->isLoaded()) << "this program is not \"SARN Fable\"";
   EXPECT_EQ(module->getComponents().size(), 0u);
   EXPECT_FALSE(GlobManager::canCreate("WelcomePanel"));
   ZbDeviceDriverManager::theDeviceDriverManager()->closedown();
   EXPECT_TRUE(ZbDeviceDriverManager::theDeviceDriverManager()->getPlugins().empty());
}

// The program's name gives the edition: a copy of this program named "fable..." is the SARN
// Fable edition, and runs the checks below, each in a process of its own (the module loads
// once per process).
TEST(SarnModule, RegistersItsComponentsInOrderInTheFableEdition)
{
   // /proc/self/exe is the running test program itself, so the copy contains the same tests and
   // differs only in its name.
   const std::string copy = ZbTest::homeFile("fable-sarn-module-test");
   std::filesystem::copy_file("/proc/self/exe", copy, std::filesystem::copy_options::overwrite_existing);
   // The dot after the suite name keeps the first filter from also matching the Repository suite,
   // so each run holds exactly one test.
   for (const char* check : {"SarnModuleInFable.*", "SarnModuleInFableRepository.*"}) {
      const std::string command = std::string("ZB_SARN_FABLE_CHECK=1 '") + copy + "' --gtest_filter='" + check + "' > '" +
                                  ZbTest::homeFile("fable-run.txt") + "' 2>&1";
      // std::system returns a wait status, not the exit code, so it has to be taken apart with the
      // WIF macros below.
      const int status = std::system(command.c_str());
      const std::string output = ZbTest::readFile(ZbTest::homeFile("fable-run.txt"));
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
      // The exit code alone is not enough: a run whose test was skipped, or whose filter matched
      // nothing, also ends with 0 but does not report one passed test.
      EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << check;
   }
}

TEST(SarnModuleInFable, ListsTheComponentsAndJobBuilders)
{
   if (!std::getenv("ZB_SARN_FABLE_CHECK"))
      GTEST_SKIP() << "run by RegistersItsComponentsInOrderInTheFableEdition";
   ZbPluginBase* module = loadModule();
   ASSERT_TRUE(module);
   ASSERT_TRUE(module->isLoaded());
   const auto& components = module->getComponents();
   ASSERT_EQ(components.size(), 6u);
   const char* names[] = {"Sarn::MediaRepository",   "Sarn::QCChecker", "Sarn::SoftwareUpdateChecker", "SarnSeq", "SarnDDEX",
                          "Sarn::PermissionsManager"};
   for (unsigned i = 0; i < 6; ++i)
      EXPECT_STREQ(components[i]->getName().c_str(), names[i]) << i;
   EXPECT_EQ(components[0]->getKind(), ZbComponentBase::makeKind("SRMR"));
   EXPECT_EQ(dynamic_cast<ZbResourceTypeBase*>(components[0])->getResourceType(), 26u);
   EXPECT_EQ(dynamic_cast<ZbResourceTypeBase*>(components[2])->getResourceType(), 999u);
   EXPECT_EQ(dynamic_cast<ZbResourceTypeBase*>(components[4])->getResourceType(), 23u);
   EXPECT_TRUE(dynamic_cast<iRemoteProjectSpace*>(components[0]));
   EXPECT_TRUE(dynamic_cast<iQCChecker*>(components[1]));
   EXPECT_TRUE(dynamic_cast<iSoftwareUpdateChecker*>(components[2]));
   EXPECT_EQ(iPermissionsManager::instance()->getManagerName(), "Sarn") << "found by the editor as its manager";
   EXPECT_TRUE(GlobManager::canCreate("WelcomePanel"));

   auto* factory = dynamic_cast<ZbExport::ExporterFactoryBase*>(components[3]);
   ASSERT_TRUE(factory);
   EXPECT_EQ(factory->getFormatDescription().getFormatID(), "SarnSeq");
   EXPECT_FALSE(factory->isEnabled()) << "a local project space";
   EXPECT_FALSE(factory->isAvailable());
   // A null pointer stands for default options, while options of another class give no exporter.
   EXPECT_TRUE(factory->createExporter(Zb::Ptr<ZbExport::OptionsBase>())) << "default options";
   EXPECT_TRUE(factory->createExporter(Zb::Ptr<ZbExport::OptionsBase>(new SarnExportOptions)));
   EXPECT_FALSE(factory->createExporter(Zb::Ptr<ZbExport::OptionsBase>(new ZbExport::OptionsBase))) << "another kind";

   // The reference components above refers to the module's own list, which this call empties, so
   // it must not be indexed from here on.
   module->preUnloadDeinitialization();
   EXPECT_FALSE(module->isLoaded());
   EXPECT_TRUE(module->getComponents().empty());
   module->preUnloadDeinitialization(); // a second call does nothing
   ZbDeviceDriverManager::theDeviceDriverManager()->closedown();

   // The module keeps its job queue to itself: this program's own copy of the classes shows it.
   ZbSarn::DeviceDriver driver;
   driver.postLoadInitialization();
   EXPECT_EQ(ServerJobQueue::instance().getJobTypes(),
             (std::vector<LightweightString<char>>{"ScanMediaSpace", "ScanAsset", "TransferMedia", "Automation",
                                                   "PartialTransfer", "TransferFolder"}));
   EXPECT_EQ(driver.getComponents().size(), 6u);
}

// The editor finds the repository by walking the resources of every type, and signs in.
class SarnModuleInFableRepository : public ZbTest::SarnTest
{};

TEST_F(SarnModuleInFableRepository, IsFoundAmongAllResourcesAndSignsInAgainstTheServer)
{
   if (!std::getenv("ZB_SARN_FABLE_CHECK"))
      GTEST_SKIP() << "run by RegistersItsComponentsInOrderInTheFableEdition";
   ZbPluginBase* module = loadModule();
   ASSERT_TRUE(module && module->isLoaded());
   // Searches the resources of all types from index 0 for the first that is an
   // iRemoteProjectSpace, so the caller needs no type number.
   iRemoteProjectSpace* space = findPluginResource<iRemoteProjectSpace>(ZbDeviceDriverManagerIter::kAllResources, 0);
   ASSERT_TRUE(space);
   auto* repository = dynamic_cast<iMediaFileRepository*>(space);
   ASSERT_TRUE(repository);
   EXPECT_EQ(ZbTest::narrow(repository->getName()), "Sarn");
   // Connecting comes before signing in; both give 0 on success.
   ASSERT_EQ(repository->connect(request(), LoggerHandle()), 0);
   EXPECT_EQ(repository->signIn(Credentials(L"jane", L"correct horse")), 0);
   EXPECT_TRUE(repository->isAuthenticated());
   EXPECT_EQ(sarn_.requestsTo("PUT admin/login/jane").size(), 1u);
   // Disconnecting while signed in also signs the user out, which the single logout request below
   // shows.
   repository->disconnect();
   EXPECT_EQ(sarn_.requestsTo("PUT admin/logout/jane").size(), 1u);
   ZbDeviceDriverManager::theDeviceDriverManager()->closedown();
}

TEST(SarnJobQueue, IsAUserQueueThatShutsDownAtPriority100)
{
   // Running the shutdown callbacks closes the queue for the rest of the process, so this must not
   // happen in the process of the other tests.
   ZbTest::inFreshProcess([] {
      // The callbacks are plain function pointers and can capture nothing, so they reach this
      // vector only because it is static.
      static std::vector<int> order;
      Shutdown::addCallback(
         +[](Shutdown::eExitType) { order.push_back(99); }, 99);
      Shutdown::addCallback(
         +[](Shutdown::eExitType) { order.push_back(101); }, 101);
      // The first use of the queue registers its own callback at priority 100. It must come before
      // the next registration, because callbacks of equal priority run in the order they were
      // added.
      ServerJobQueue& queue = ServerJobQueue::instance();
      // Records 100 if the queue has already shut down when this runs and -100 if it is still
      // open, so the expected order also proves the queue's state.
      Shutdown::addCallback(
         +[](Shutdown::eExitType) { order.push_back(ServerJobQueue::instance().isShutDown() ? 100 : -100); }, 100);
      const std::vector<iBackgroundTaskQueue*> queues =
         BackgroundTaskQueueManager::instance()->getQueues(iBackgroundTaskQueue::eUserQueue);
      EXPECT_NE(std::find(queues.begin(), queues.end(), &queue), queues.end()) << "under the task-queue manager";
      EXPECT_FALSE(queue.isShutDown());
      Shutdown::executeCallbacks(0);
      // The callback for 101 was added before the queue's, yet runs last: lower priorities run
      // first.
      EXPECT_EQ(order, (std::vector<int>{99, 100, 101})) << "shut down before the later callback of its priority";
   });
}
