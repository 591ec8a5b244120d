/*
 * Checks that a component living in a separate module can be looked up by its interface: the
 * plugin file is copied into a folder, the driver manager is started on that folder, and
 * findPluginResource then returns the component, or null for an interface it lacks. The copy has
 * to come before the start.
 */
#include "outside/plugins/FindPluginResource.h"
#include "outside/editing/iProjectShare.h"
#include "outside/editing/iRemoteProjectSpace.h"
#include "support/Files.h"
#include "support/Text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

TEST(ProjectSpaceComponents, APluginsComponentIsFoundByItsInterfaceAcrossModules)
{
   const std::filesystem::path folder = std::filesystem::path(ZbTest::homeFile("plugins"));
   std::filesystem::create_directories(folder);
   std::filesystem::copy_file(TEST_SPACE_PLUGIN, folder / "Space.zbd");
   ZbDeviceDriverManager::initialiseDeviceDriverManager(ZbTest::wide(folder.string()), {});

   iRemoteProjectSpace* space = findPluginResource<iRemoteProjectSpace>(1000, 0);
   ASSERT_NE(space, nullptr) << "the module's component casts to the interface of this library";
   EXPECT_EQ(dynamic_cast<ZbComponentBase*>(space)->getName(), LightweightString<char>("TestRemoteSpace"));
   EXPECT_EQ(findPluginResource<iProjectShare>(1000, 0), nullptr) << "the module shares no projects";

   ZbDeviceDriverManager::theDeviceDriverManager()->closedown();
}
