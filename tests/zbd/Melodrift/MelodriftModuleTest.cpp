/*
 * Checks the Melodrift module along two routes: built and copied into a folder, where the device
 * driver manager loads it, and through its entry function called directly in the test program. On
 * both routes the repository's file provider has to be registered with the OS file manager while
 * the module is loaded and be gone after unloading. A last test covers the numbering of thread
 * slots.
 */
#include "zbd/Melodrift/zbd_main.h"

#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "OS/iUtils.h"
#include "outside/plugins/FindPluginResource.h"
#include "edit/iMediaFileRepository.h"
#include "outside/plugins/ZbDeviceDriverManager.h"
#include "misc/ResourceStrings.h"
#include "support/Files.h"
#include "support/Text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using ZbTest::wide;

namespace {

// Asks by a full virtual name, prefix included. The host is made up, since the lookup opens
// nothing.
bool providerRegistered()
{
   return OS()->fileMgr()->getProviderFor(L"Virtual:MDT https://host/a.mp3") != nullptr;
}

} // namespace

TEST(MelodriftModule, LoadsThroughThePluginManagerAndOffersItsRepository)
{
   const std::filesystem::path folder = std::filesystem::path(ZbTest::homeFile("plugins"));
   std::filesystem::create_directories(folder);
   std::filesystem::copy_file(MELODRIFT_MODULE, folder / "Melodrift.zbd");

   ZbDeviceDriverManager::initialiseDeviceDriverManager(wide(folder.string() + "/"), Zb::Ptr<iTaskLog>());
   ZbDeviceDriverManager* manager = ZbDeviceDriverManager::theDeviceDriverManager();
   ASSERT_EQ(manager->getPlugins().size(), 1u);
   ZbPluginBase* module = manager->getPlugins()[0];
   EXPECT_STREQ(module->getName().c_str(), "Melodrift");
   EXPECT_STREQ(module->getVersion().c_str(), "14.7.3.132343");
   EXPECT_EQ(module->getCategory(), 1u);
   EXPECT_TRUE(module->isLoaded());

   iMediaFileRepository* repository = findPluginResource<iMediaFileRepository>(26, 0);
   ASSERT_TRUE(repository) << "found by resource type and dynamic cast";
   EXPECT_EQ(repository->getID(), LightweightString<wchar_t>(L"MDT"));
   EXPECT_EQ(repository->getName(), LightweightString<wchar_t>(L"Melodrift"));
   EXPECT_TRUE(providerRegistered());
   EXPECT_EQ(resourceStrW(13656), LightweightString<wchar_t>(L"Could not download $CLIP$")) << "texts of its own";

   // The module and repository pointers taken above are not used past this point, because closing
   // down empties the manager's list.
   manager->closedown();
   EXPECT_TRUE(manager->getPlugins().empty());
   EXPECT_FALSE(providerRegistered()) << "the repository deregistered its provider as it went";
}

TEST(MelodriftModule, EntryReportsLoadingAndUnloadingHappensOnce)
{
   ZbPluginBase* first = nullptr;
   ZbPluginBase* second = nullptr;
   // The entry fills in the pointer even while it answers false: the result tells whether the
   // module is loaded, not whether an object was handed out.
   EXPECT_FALSE(zbPluginInstance(&first)) << "not loaded before postLoadInitialization";
   ASSERT_TRUE(first);
   first->postLoadInitialization();
   EXPECT_TRUE(zbPluginInstance(&second));
   EXPECT_EQ(first, second) << "one module object";
   ASSERT_EQ(first->getComponents().size(), 1u);
   EXPECT_TRUE(providerRegistered());

   first->preUnloadDeinitialization();
   EXPECT_FALSE(first->isLoaded());
   EXPECT_TRUE(first->getComponents().empty());
   EXPECT_FALSE(providerRegistered());
   first->preUnloadDeinitialization(); // a second call finds nothing to do
   EXPECT_FALSE(zbPluginInstance(&second));
}

TEST(MelodriftModule, ThreadSlotsAreHandedOutFromOne)
{
   // The expected numbers are absolute, so nothing else in the process may have taken a slot
   // before this test.
   EXPECT_EQ(Melodrift::getTlsSlot(), 1);
   EXPECT_EQ(Melodrift::getTlsSlot(), 2);
   EXPECT_EQ(Melodrift::getTlsSlot(), 3);
}
