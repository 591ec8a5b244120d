#include "ZbResourcesBase/ZbPluginBase.h"
#include "outside/plugins/ZbDeviceDriverManager.h"

#include "support/Files.h"
#include "support/Text.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(SarnModule, LoadsThroughThePluginManager)
{
   const std::filesystem::path folder = std::filesystem::path(ZbTest::homeFile("sarn-plugins"));
   std::filesystem::create_directories(folder);
   std::filesystem::copy_file(SARN_MODULE, folder / "Sarn.zbd", std::filesystem::copy_options::overwrite_existing);

   ZbDeviceDriverManager::initialiseDeviceDriverManager(ZbTest::wide(folder.string() + "/"), Zb::Ptr<iTaskLog>());
   ZbDeviceDriverManager* manager = ZbDeviceDriverManager::theDeviceDriverManager();
   ASSERT_EQ(manager->getPlugins().size(), 1u);
   ZbPluginBase* module = manager->getPlugins()[0];
   EXPECT_STREQ(module->getName().c_str(), "Sarn");
   EXPECT_STREQ(module->getVersion().c_str(), "14.7.3.132343");
   EXPECT_TRUE(module->isLoaded());
   manager->closedown();
   EXPECT_TRUE(manager->getPlugins().empty());
}
