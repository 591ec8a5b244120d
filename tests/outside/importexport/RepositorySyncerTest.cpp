#include "outside/importexport/RepositorySyncer.h"

#include "support/Files.h"
#include "support/Text.h"

#include <gtest/gtest.h>

#include <string>

TEST(RepositorySyncer, FoldersNestRepositoryServerAndUser)
{
   const std::string repository = ZbTest::narrow(RepositorySyncer::getRepositoryLocation(L"Sarn"));
   ASSERT_FALSE(repository.empty());
   EXPECT_EQ(repository.substr(repository.size() - 19), "/Repositories/Sarn/");
   EXPECT_EQ(ZbTest::narrow(RepositorySyncer::getServerSpaceLocation(L"Sarn", L"srv-1")), repository + "srv-1/");
   EXPECT_EQ(ZbTest::narrow(RepositorySyncer::getLocalProjectsLocation(L"Sarn", L"srv-1", L"ann")),
             repository + "srv-1/Users/ann/");
   EXPECT_EQ(ZbTest::narrow(RepositorySyncer::getTempFolder(L"Sarn", L"srv-1")), repository + "srv-1/Temp/");
   EXPECT_EQ(RepositorySyncer::getRepositoryLocation(L"Sarn"), RepositorySyncer::getRepositoryLocation(L"Sarn"))
      << "the same name gives the same folder";
}

TEST(RepositorySyncer, NamesThatAreNotOneFolderGiveNoFolder)
{
   const wchar_t* const unsafe[] = {L"", L".", L"..", L"a/b", L"../x", L"a\\b", L"tab\there"};
   for (const wchar_t* name : unsafe) {
      EXPECT_TRUE(RepositorySyncer::getRepositoryLocation(name).empty()) << ZbTest::narrow(name);
      EXPECT_TRUE(RepositorySyncer::getServerSpaceLocation(L"Sarn", name).empty()) << ZbTest::narrow(name);
      EXPECT_TRUE(RepositorySyncer::getLocalProjectsLocation(L"Sarn", L"srv", name).empty()) << ZbTest::narrow(name);
   }
   EXPECT_FALSE(RepositorySyncer::getRepositoryLocation(L"..hidden").empty()) << "dots inside a name are fine";
}
