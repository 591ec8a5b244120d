#pragma once

// The Sarn module as the editor loads it, signed in to the fake Sarn server: an online and a
// nearline media space, a user allowed to browse, and the settings that point the module at
// the fake and the private broker. For the tests that open the Sarn panels through the module.

#include "OS/iOperatingSystem.h"
#include "OS/iSettings.h"
#include "OS/iShell.h"
#include "edit/iMediaFileRepository.h"
#include "fakes/RabbitBroker.h"
#include "fakes/SarnServer.h"
#include "outside/editing/iRemoteProjectSpace.h"
#include "outside/plugins/FindPluginResource.h"
#include "outside/plugins/ZbDeviceDriverManager.h"
#include "outside/plugins/ZbPluginManagerIter.h"
#include "outside/utility/AppPaths.h"

#include "support/Files.h"
#include "support/Text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace ShellTest {

class SarnSignIn
{
public:
   static constexpr const char* kOnline = "5ace0001-0000-4000-8000-000000000001";
   static constexpr const char* kNearline = "5ace0002-0000-4000-8000-000000000002";

   // The settings and the fake's user and spaces; call from the fixture's SetUp.
   void setUp()
   {
      setGlobal("AMQPPort", std::to_string(ZbTest::RabbitBroker::reservedPort()));
      setGlobal("BroadcastPort", "0");
      setGlobal("HTTPSCAFile", ZbTest::writeFile(ZbTest::homeFile("sarn-ca.pem"), sarn_.authorityPem()));
      std::filesystem::create_directories(ZbTest::narrow(getSystemLogDirectory()));
      sarn_.addUser({"jane", "correct horse", {"browse", "fable"}, {"create_projects"}, true, false});
      sarn_.addMediaSpace(kOnline, "Online", "online-share");
      sarn_.addMediaSpace(kNearline, "Vault", "vault-share", ",\"nearline\":true");
   }

   // The module, loaded as the editor loads it (neither connected nor signed in); null when
   // it offers no remote project space. The module stays loaded to the end of the process.
   iRemoteProjectSpace* load()
   {
      const std::filesystem::path folder(ZbTest::homeFile("sarn-automation-plugins"));
      std::filesystem::create_directories(folder);
      std::filesystem::copy_file(SARN_MODULE, folder / "Sarn.zbd", std::filesystem::copy_options::overwrite_existing);
      ZbDeviceDriverManager::initialiseDeviceDriverManager(ZbTest::wide(folder.string() + "/"), Zb::Ptr<iTaskLog>());
      auto* space = findPluginResource<iRemoteProjectSpace>(ZbDeviceDriverManagerIter::kAllResources, 0);
      repository_ = dynamic_cast<iMediaFileRepository*>(space);
      return repository_ ? space : nullptr;
   }

   // The module loaded and its repository signed in; null as for load.
   iRemoteProjectSpace* signIn()
   {
      iRemoteProjectSpace* space = load();
      if (!space)
         return nullptr;
      iHTTPServer::ConnectionRequest to;
      to.host = L"127.0.0.1";
      to.port = sarn_.port();
      EXPECT_EQ(repository_->connect(to, LoggerHandle()), 0);
      EXPECT_EQ(repository_->signIn(Credentials(L"jane", L"correct horse")), 0);
      return space;
   }

   // Disconnects the repository and stops the fake; the last step of a check in a child
   // process, which ends with std::exit while any thread still serving or requesting would be
   // inside OpenSSL as the library cleans up.
   void signOff()
   {
      if (repository_)
         repository_->disconnect();
      sarn_.stop();
   }

   ZbTest::SarnServer sarn_;
   iMediaFileRepository* repository_ = nullptr;

private:
   static void setGlobal(const char* key, const std::string& value)
   {
      ASSERT_TRUE(OS()->shell()->getSettings(iSettings::eGlobal)->setValue(key, value.c_str(), nullptr));
   }
};

} // namespace ShellTest
