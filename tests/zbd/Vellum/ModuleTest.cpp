/*
 * Checks the built Vellum module from two sides. The LoadedModule tests start the device driver
 * manager on a new folder holding only the module, then look at the plug-in, its components and
 * its exported symbols through the manager and the dynamic loader. The VellumModule tests call the
 * entry point, the slot counter and a driver directly from the test program. The entry point's
 * object and the slot counter keep their state between calls, so those tests count on nothing in
 * the same process having used them earlier.
 */
#include "outside/plugins/FindPluginResource.h"
#include "outside/plugins/ZbDecoder.h"
#include "outside/plugins/ZbDeviceDriverManager.h"
#include "outside/plugins/ZbEncoder.h"
#include "outside/utility/StringConversion.h"
#include "support/Text.h"
#include "zbd/Vellum/Decoder.h"
#include "zbd/Vellum/Encoder.h"
#include "zbd/Vellum/zbd_main.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <filesystem>
#include <string>

namespace {

// A folder holding a copy of the built module, loaded through the plug-in manager.
class LoadedModule : public testing::Test
{
protected:
   void SetUp() override
   {
      // Named after the running test, so tests with different names never share a folder.
      folder_ = std::filesystem::temp_directory_path() /
                ("vellum-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
      // A run that ended before TearDown may have left its copy behind, and copy_file throws when
      // the target exists.
      std::filesystem::remove_all(folder_);
      std::filesystem::create_directories(folder_);
      std::filesystem::copy_file(VELLUM_MODULE, folder_ / "Vellum.zbd");
      ZbDeviceDriverManager::initialiseDeviceDriverManager(ZbTest::wide(folder_.string()),
                                                           Zb::Ptr<iTaskLog>());
   }

   void TearDown() override
   {
      // The manager has the module loaded from this folder, so it closes down before the file is
      // deleted.
      ZbDeviceDriverManager::theDeviceDriverManager()->closedown();
      std::filesystem::remove_all(folder_);
   }

   std::filesystem::path folder_;
};

// A component that says when it ends.
class Marker : public ZbComponentBase
{
public:
   // The flag is written in the destructor, so it must outlive the component.
   explicit Marker(bool* ended) : ZbComponentBase("Marker", 0), ended_(ended) {}
   ~Marker() override { *ended_ = true; }

private:
   bool* ended_;
};

// Reaches the driver's component list, so a test can fill it without running the initialisation.
class ProbeDriver : public Vellum::DeviceDriver
{
public:
   void add(ZbComponentBase* component) { components_.push_back(component); }
};

} // namespace

TEST_F(LoadedModule, IsLoadedWithTheDecoderThenTheEncoder)
{
   const std::vector<ZbPluginBase*> plugins = ZbDeviceDriverManager::theDeviceDriverManager()->getPlugins();
   ASSERT_EQ(plugins.size(), 1u);
   ZbPluginBase* module = plugins[0];
   EXPECT_STREQ(module->getName().c_str(), "Vellum");
   EXPECT_STREQ(module->getVersion().c_str(), "14.7.3.132343");
   EXPECT_EQ(module->getCategory(), 1u);
   EXPECT_TRUE(module->isLoaded());

   ASSERT_EQ(module->getComponents().size(), 2u);
   EXPECT_TRUE(dynamic_cast<ZbDecoder*>(module->getComponents()[0])) << "the decoder comes first";
   EXPECT_TRUE(dynamic_cast<ZbEncoder*>(module->getComponents()[1]));
   // Both components carry the same name, so only their type and position tell them apart.
   for (ZbComponentBase* component : module->getComponents())
      EXPECT_STREQ(component->getName().c_str(), "Apple");
}

TEST_F(LoadedModule, ComponentsAreFoundByTheirResourceTypes)
{
   ZbDecoder* decoder = findPluginResource<ZbDecoder>(ZbDecoder::kResourceType, 0);
   ZbEncoder* encoder = findPluginResource<ZbEncoder>(ZbEncoder::kResourceType, 0);
   ASSERT_TRUE(decoder);
   ASSERT_TRUE(encoder);
   EXPECT_EQ(decoder->priority(), 1);
   EXPECT_EQ(encoder->priority(), 0);
}

TEST_F(LoadedModule, ExportsItsEntryAndItsSlotCounterByName)
{
   // RTLD_NOLOAD gives a handle only if this file is already in the process, so a non-null result
   // shows that the manager loaded this copy. The handle counts as a further reference, which
   // dlclose gives back below.
   void* module = dlopen((folder_ / "Vellum.zbd").c_str(), RTLD_NOW | RTLD_NOLOAD);
   ASSERT_TRUE(module) << "the manager has it loaded";
   EXPECT_TRUE(dlsym(module, "zbPluginInstance"));
   using SlotFunction = int32_t (*)();
   // dlsym takes the mangled name, here that of Vellum::getTlsSlot(). The name doesn't carry the
   // return type, so the cast has to match the declaration by hand.
   auto getTlsSlot = reinterpret_cast<SlotFunction>(dlsym(module, "_ZN6Vellum10getTlsSlotEv"));
   ASSERT_TRUE(getTlsSlot);
   EXPECT_EQ(getTlsSlot(), 1);
   EXPECT_FALSE(dlsym(module, "_ZN6Vellum12nextTlsSlot_E")) << "the counter itself stays inside";
   dlclose(module);
}

TEST(VellumModule, EntryGivesTheSameObjectAndTellsWhetherItIsLoaded)
{
   ZbPluginBase* first = nullptr;
   ZbPluginBase* second = nullptr;
   // The object is handed out even while the result is false; the result turns true only after
   // postLoadInitialization.
   EXPECT_FALSE(zbPluginInstance(&first));
   ASSERT_TRUE(first);
   first->postLoadInitialization();
   EXPECT_TRUE(zbPluginInstance(&second));
   EXPECT_EQ(second, first);
   ASSERT_EQ(first->getComponents().size(), 2u);
   EXPECT_TRUE(dynamic_cast<Apple::Decoder*>(first->getComponents()[0]));
   EXPECT_TRUE(dynamic_cast<Apple::Encoder*>(first->getComponents()[1]));
}

TEST(VellumModule, SlotNumbersStartAtOne)
{
   EXPECT_EQ(Vellum::nextTlsSlot_, 0);
   EXPECT_EQ(Vellum::getTlsSlot(), 1);
   EXPECT_EQ(Vellum::getTlsSlot(), 2);
   EXPECT_EQ(Vellum::getTlsSlot(), 3);
}

TEST(VellumModule, UnloadingClosesDownEvenBeforeInitialisation)
{
   bool ended = false;
   ProbeDriver driver;
   // The driver takes over the marker: unloading deletes it, which sets the flag.
   driver.add(new Marker(&ended));

   driver.preUnloadDeinitialization();

   EXPECT_TRUE(ended);
   EXPECT_EQ(driver.getComponents().size(), 0u);
   EXPECT_FALSE(driver.isLoaded()) << "the flag is left as it was";
}
