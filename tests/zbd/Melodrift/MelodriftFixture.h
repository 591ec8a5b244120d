#pragma once

// What the Melodrift tests share: a fake service on loopback that the repository reaches
// over TLS (its authority trusted through "HTTPSCAFile"), a project folder in the test's
// HOME, and a repository connected to the fake.

#include "OS/iOperatingSystem.h"
#include "OS/iSettings.h"
#include "OS/iShell.h"
#include "OS/iUtils.h"
#include "fakes/MelodriftService.h"
#include "outside/editing/CurrentProject.h"
#include "outside/utility/EditorPreferences.h"
#include "support/CurrentProjectGuard.h"
#include "support/Files.h"
#include "support/Text.h"
#include "zbd/Melodrift/MelodriftPasswordFile.h"
#include "zbd/Melodrift/MelodriftResource.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace ZbTest {

inline bool exists(const std::string& path)
{
   return std::ifstream(path).good();
}

inline void setGlobal(const char* section, const char* key, const std::string& value)
{
   ASSERT_TRUE(OS()->shell()->getSettings(iSettings::eGlobal)->setValue(key, value.c_str(), section));
}

class MelodriftTest : public testing::Test
{
protected:
   void SetUp() override
   {
      // Tests of one program share HOME when run in one process: start from a clean state.
      const std::string music = narrow(OS()->shell()->getFolderLocation(iShell::eMusic));
      std::filesystem::remove_all(music + "Melodrift");
      std::filesystem::remove(narrow(MelodriftPasswordFile::path()));
      for (const char* key : {"MDT User", "MDT License"})
         prefs().removePreference(key);
      setGlobal("Melodrift", "AllowPlainHTTP", "0");
      static int projects = 0;
      ASSERT_TRUE(Zb::CurrentProject::setFolder(wide(home() + "/Project" + std::to_string(++projects) + "/")));

      const std::string authority = home() + "/melodrift-ca.pem";
      writeFile(authority, service_.authorityPem());
      setGlobal(nullptr, "HTTPSCAFile", authority);
      setGlobal("Melodrift", "APIHost", "127.0.0.1/");
      setGlobal("Melodrift", "APIPort", std::to_string(service_.port()));
      setGlobal("Melodrift", "WebSite", service_.address());
      service_.addAccount("jane@example.com", "correct horse");
      repository_ = Zb::Ptr<MelodriftResource>(new MelodriftResource());
   }

   // Connects as the editor does, with the request of the repository's description.
   void connect() { ASSERT_EQ(repository_->connect(repository_->getDescription().connection_, LoggerHandle()), 0); }

   void signIn()
   {
      connect();
      ASSERT_EQ(repository_->signIn(Credentials(L"jane@example.com", L"correct horse")), 0);
   }

   // The first page of a search for text.
   iMediaFileRepository::SearchResults search(const char* text, uint16_t page = 1)
   {
      iMediaFileRepository::SearchQuery query;
      query.text_ = text;
      query.page_ = page;
      return repository_->search(query);
   }

   std::string musicFile(const std::string& id) const
   {
      return narrow(OS()->shell()->getFolderLocation(iShell::eMusic)) + "Melodrift/" + id + ".wav";
   }

   CurrentProjectGuard project_; // each test works in a project of its own
   MelodriftService service_;
   Zb::Ptr<MelodriftResource> repository_;
};

} // namespace ZbTest
