#pragma once

#include "fakes/FakeRemoteSpace.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/plugins/ZbDeviceDriverManager.h"
#include "outside/toolkit/Canvas.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/Glob.h"
#include "outside/utility/Journal.h"
#include "project/lobby/ProjectChooserBase.h"

#include "support/Files.h"
#include "support/Text.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <filesystem>
#include <string>

namespace ZbTest {

// Each lobby test has a local project space of its own, the lobby current, an empty
// journal, no widgets, no sign-ins, and (when it asks) the fake remote space module loaded.
class LobbyFixture : public testing::Test
{
protected:
   void SetUp() override
   {
      const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
      space_ = homeFile("lobby/" + name) + "/";
      std::filesystem::create_directories(space_);
      ProjectSpacesManager::setCurrentProjectSpace(wide(space_));
      EditManager::setCurrentProject(EditManager::lobbyCookie(), 0);
      ProjectChooserBase::authenticationCache().clear();
      deleteAllWidgets();
      Glib::resetForTesting();
      Journal::clear();
   }

   void TearDown() override
   {
      deleteAllWidgets();
      Glib::resetForTesting();
      if (script_) {
         script_->reset();
         ZbDeviceDriverManager::theDeviceDriverManager()->closedown();
      }
      ProjectChooserBase::authenticationCache().clear();
      EditManager::setCurrentProject(EditManager::lobbyCookie(), 0);
   }

   // Loads the fake remote space module; its script starts empty.
   FakeRemoteSpaceScript& loadFakeSpace()
   {
      const std::filesystem::path folder =
         homeFile("lobby-plugins/" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
      std::filesystem::create_directories(folder);
      std::filesystem::copy_file(FAKE_REMOTE_SPACE, folder / "FakeSpace.zbd", std::filesystem::copy_options::overwrite_existing);
      ZbDeviceDriverManager::initialiseDeviceDriverManager(wide(folder.string()), {});
      void* module = dlopen((folder / "FakeSpace.zbd").c_str(), RTLD_NOW | RTLD_NOLOAD);
      EXPECT_NE(module, nullptr);
      auto get = reinterpret_cast<FakeRemoteSpaceScriptFunction>(dlsym(module, "fakeRemoteSpaceScript"));
      script_ = get();
      dlclose(module); // the plug-in manager keeps its own reference
      script_->reset();
      return *script_;
   }

   static void deleteAllWidgets()
   {
      while (Canvas* c = glib_rootcanvas()->lastChild())
         delete canvas_to_glob(c);
   }

   std::string space_;
   FakeRemoteSpaceScript* script_ = nullptr;
};

} // namespace ZbTest
