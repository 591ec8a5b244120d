#pragma once

#include "OS/iEventHandler.h"
#include "fakes/FakeRemoteSpace.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/importexport/RepositorySyncer.h"
#include "outside/plugins/ZbDeviceDriverManager.h"
#include "outside/toolkit/Canvas.h"
#include "outside/toolkit/Event.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/Glob.h"
#include "outside/toolkit/MessageBase.h"
#include "outside/utility/Journal.h"
#include "project/lobby/ProjectChooserBase.h"

#include "support/Files.h"
#include "support/Text.h"
#include "support/ToolkitFixture.h"
#include "support/Widgets.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <filesystem>
#include <string>
#include <vector>

namespace ZbTest {

// Each lobby test has, beside what every toolkit test has, a local project space of its own,
// the lobby current, no sign-ins, and (when it asks) the fake remote space module loaded.
class LobbyFixture : public ::testing::Test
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
      beginToolkitTest();
   }

   void TearDown() override
   {
      endToolkitTest();
      if (script_) {
         // Server spaces stored by the test go with it.
         std::filesystem::remove(ZbTest::narrow(ProjectSpacesManager::getRepositoriesRoot() + L"ServerSpaces.json"));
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

   // Calls a function the loaded fake module exports, such as "fakeAddPermissions" (a
   // permissions manager answering as the script says) or "fakeAddProjectShare".
   void callFakeModule(const char* function)
   {
      const std::filesystem::path module =
         std::filesystem::path(
            homeFile("lobby-plugins/" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()))) /
         "FakeSpace.zbd";
      void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_NOLOAD);
      ASSERT_NE(handle, nullptr);
      reinterpret_cast<void (*)()>(dlsym(handle, function))();
      dlclose(handle);
   }

   // The warnings on the screen, oldest first.
   static std::vector<Warn*> warnings()
   {
      std::vector<Warn*> out;
      canvas_walk_children(glib_rootcanvas(), [&out](Canvas* c) {
         if (Warn* warn = dynamic_cast<Warn*>(canvas_to_glob(c)))
            out.push_back(warn);
      });
      return out;
   }

   // A server space answering at the hosts, with no port.
   static ServerSpace serverSpace(std::vector<std::wstring> hosts, const wchar_t* serverID)
   {
      ServerSpace space;
      for (const std::wstring& host : hosts) {
         ServerSpace::Address address;
         address.host_ = host.c_str();
         space.addresses_.push_back(address);
      }
      space.serverID_ = serverID;
      return space;
   }

   // The fake repository with one server space "srv-1" answering at alpha.test.
   FakeRemoteSpaceScript& withServer(std::vector<std::wstring> hosts = {L"alpha.test"})
   {
      FakeRemoteSpaceScript& script = loadFakeSpace();
      script.serverIDs[L"alpha.test"] = L"srv-1";
      RepositorySyncer::setServerSpaceDetails(L"Fake", serverSpace(hosts, L"srv-1"));
      return script;
   }

   static LightweightString<wchar_t> userFolder(const wchar_t* user)
   {
      return RepositorySyncer::getLocalProjectsLocation(L"Fake", L"srv-1", user);
   }

   std::string space_;
   FakeRemoteSpaceScript* script_ = nullptr;
};

// Presses Tab (Shift-Tab with `back`) where the keyboard focus is; the widget now holding it.
inline Glob* pressTab(bool back)
{
   const uint32_t shift = back ? uint32_t(KeyEvent::eShift) : 0u;
   Event event(eKeyPress);
   event.keyboard_.key = 9 | shift;
   event.keyboard_.modifiers = shift;
   Glob::dispatch(event);
   return get_kbd_focus();
}

} // namespace ZbTest
