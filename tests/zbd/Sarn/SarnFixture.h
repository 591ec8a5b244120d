#pragma once

// What the Sarn tests share: a fake Sarn server on loopback reached over TLS (its authority,
// and the private broker's, trusted through "HTTPSCAFile"), the connection's settings
// pointing at them, and a clean connection, caches and request log for every test.

#include "OS/iOperatingSystem.h"
#include "OS/iSettings.h"
#include "OS/iShell.h"
#include "OSPrivate/OSPrivate.h"
#include "fakes/RabbitBroker.h"
#include "fakes/SarnServer.h"
#include "outside/importexport/RepositorySyncer.h"
#include "outside/utility/AppPaths.h"
#include "zbd/Sarn/server/SarnConnection.h"

#include "support/Files.h"
#include "support/Text.h"

#include <gtest/gtest.h>

#include <string>

namespace ZbTest {

inline void setGlobal(const char* key, const std::string& value)
{
   ASSERT_TRUE(OS()->shell()->getSettings(iSettings::eGlobal)->setValue(key, value.c_str(), nullptr));
}

// The fake server and the helpers on the connection to it. A fixture takes them as a base
// beside testing::Test, and calls startSarnSession and endSarnSession from its own set-up and
// tear-down, so that fixtures built on it stay shallow.
class SarnSession
{
protected:
   void startSarnSession()
   {
      // The connection reads these once per process: every test sets the same values.
      setGlobal("AMQPPort", std::to_string(RabbitBroker::reservedPort()));
      setGlobal("BroadcastPort", "0");
      trust("");
      std::filesystem::create_directories(narrow(getSystemLogDirectory()));
      connection()->signOut();
      connection()->disconnect();
      connection()->getServer().setRecordMask(0);
      connection()->getServer().clearLog();
      connection()->getServer().clearCachedSearches(false);
      ZbSarn::Server::clearAssetCache();
      sarn_.addUser({"jane", "correct horse", {"browse", "fable"}, {"create_projects"}, true, false});
   }

   static void endSarnSession()
   {
      connection()->signOut();
      connection()->disconnect();
   }

   // Trusts the fake server's authority and, when given, another one.
   void trust(const std::string& otherPem)
   {
      setGlobal("HTTPSCAFile", writeFile(homeFile("sarn-ca.pem"), sarn_.authorityPem() + otherPem));
   }

   static ZbSarn::Connection* connection() { return ZbSarn::Connection::instance(); }

   iHTTPServer::ConnectionRequest request() const
   {
      iHTTPServer::ConnectionRequest to;
      to.host = L"127.0.0.1";
      to.port = sarn_.port();
      return to;
   }

   // A server client of its own over a new connection to the fake.
   Zb::Ptr<iHTTPServer> httpConnection() const
   {
      iHTTPServer::ConnectionRequest to = request();
      to.secure = true;
      return OSPrivate()->network()->createHTTPServer(to);
   }

   void signIn(const char* user = "jane", const char* password = "correct horse")
   {
      ASSERT_EQ(connection()->connect(request()), 0);
      ASSERT_EQ(connection()->signIn(Credentials(wide(user), wide(password))), 0);
   }

   // Media spaces are mounted automatically, each as the folder named by its share in the
   // test home's folder `root`, whose path this returns.
   static std::string mountSharesIn(const std::string& root)
   {
      const std::string folder = homeFile(root);
      setGlobal("MountRoot", folder);
      setGlobal("mount_media_drives", "1");
      RepositorySyncer::setAutoMountMediaSpaces(L"Sarn", L"", true, true);
      return folder;
   }

   static std::string logFile() { return readFile(narrow(getSystemLogDirectory()) + "SarnServer.log"); }

   SarnServer sarn_;
};

class SarnTest : public testing::Test, public SarnSession
{
protected:
   void SetUp() override { startSarnSession(); }
   void TearDown() override { endSarnSession(); }
};

} // namespace ZbTest
