#include "zbd/Sarn/assets/ProxyFileProvider.h"

#include "OS/iFileManager.h"
#include "SarnFixture.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/importexport/RepositorySyncer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

using ZbSarn::ProxyFileProvider;

namespace ZbTest {

TEST(ProxyFileProvider, TargetsMapToStoreURIsAndDistinctPartialFiles)
{
   const struct
   {
      const wchar_t* target;
      const wchar_t* uri;
   } uris[] = {
      {L"Sarn/proxies/a.mp4", L"api/v2/files/proxies/a.mp4"},
      {L"/p.mp4", L"api/v2/files/p.mp4"},
      {L"no-slash.mp4", L""},
   };
   for (const auto& u : uris)
      EXPECT_EQ(ProxyFileProvider::makeURIForFile(u.target), u.uri) << narrow(u.target);

   std::set<std::wstring> names;
   for (const wchar_t* uri :
        {L"files/a/b_c.mp4", L"files/a_b/c.mp4", L"files/a/b/c.mp4", L"files/a%2Fb/c.mp4", L"files/a:b/c.mp4"}) {
      const LightweightString<wchar_t> name = ProxyFileProvider::makePartialFileName(uri);
      EXPECT_EQ(name.find(L"/"), -1) << narrow(name);
      EXPECT_TRUE(name.endsWith(L".partial")) << narrow(name);
      names.insert(std::wstring(name.c_str()));
   }
   EXPECT_EQ(names.size(), 5u) << "'/' and '_', and an escape and its text, never share a partial file";
}

class ProxyFileProviderTest : public SarnTest
{
protected:
   void SetUp() override
   {
      SarnTest::SetUp();
      previousSpace_ = ProjectSpacesManager::getCurrentProjectSpace();
      ProjectSpacesManager::setCurrentProjectSpace(RepositorySyncer::getRepositoryLocation(L"Sarn") + L"server-1/",
                                                   ProjectSpacesManager::eRemote);
   }

   void TearDown() override
   {
      SarnTest::TearDown();
      if (!previousSpace_.empty())
         ProjectSpacesManager::setCurrentProjectSpace(previousSpace_);
   }

   LightweightString<wchar_t> previousSpace_;
};

TEST_F(ProxyFileProviderTest, WithoutAConnectionItAnswersNothing)
{
   ProxyFileProvider provider(L"server-1");
   EXPECT_FALSE(provider.openFile(L"Sarn/p.mp4", iFile::eRead, iFile::eOpenExisting, iFile::eShareRead, 0));
   EXPECT_FALSE(provider.fileExists(L"Sarn/p.mp4"));
   EXPECT_EQ(provider.getFileSize(L"Sarn/p.mp4"), 0u);
   EXPECT_TRUE(provider.getPartialFolder().empty());
   EXPECT_EQ(OS()->fileMgr()->getProviderFor(L"Virtual:Sarn Sarn/p.mp4"), &provider) << "registered even when not connected";
}

TEST_F(ProxyFileProviderTest, ProxiesStreamFromTheFileStore)
{
   std::string bytes(300000, '\0');
   for (std::size_t i = 0; i < bytes.size(); ++i)
      bytes[i] = char(i * 7 + 1);
   sarn_.addStoredFile("proxies/a.mp4", bytes);
   signIn();
   {
      ProxyFileProvider provider(L"server-1");
      EXPECT_TRUE(provider.getPartialFolder().endsWith(L"Partial"));
      EXPECT_TRUE(std::filesystem::is_directory(narrow(provider.getPartialFolder())));
      EXPECT_TRUE(provider.fileExists(L"Sarn/proxies/a.mp4"));
      EXPECT_EQ(provider.getFileSize(L"Sarn/proxies/a.mp4"), bytes.size());
      EXPECT_FALSE(provider.fileExists(L"Sarn/proxies/none.mp4"));

      const Zb::Ptr<iFile> file =
         provider.openFile(L"Sarn/proxies/a.mp4", iFile::eRead, iFile::eOpenExisting, iFile::eShareRead, 0);
      ASSERT_TRUE(file);
      std::string middle(1000, '\0');
      ASSERT_EQ(file->readAt(150000, middle.data(), 1000), 1000u);
      EXPECT_EQ(middle, bytes.substr(150000, 1000));
      EXPECT_EQ(narrow(file->getFileName()), "Virtual:Sarn Sarn/proxies/a.mp4");

      const std::string copy = homeFile("copy.mp4");
      EXPECT_EQ(provider.copyFile(L"Sarn/proxies/a.mp4", wide(copy), false, {}), int(iFileManager::eCopied));
      EXPECT_EQ(readFile(copy), bytes);
      EXPECT_EQ(provider.copyFile(L"Sarn/proxies/none.mp4", wide(homeFile("none.mp4")), false, {}),
                int(iFileManager::eCopyFailed));
      EXPECT_FALSE(std::filesystem::exists(homeFile("none.mp4")));
   }
   ProjectSpacesManager::setCurrentProjectSpace(L"/tmp/elsewhere/", ProjectSpacesManager::eLocal);
   ProxyFileProvider outside(L"server-1");
   EXPECT_FALSE(outside.fileExists(L"Sarn/proxies/a.mp4")) << "outside a Sarn space nothing is asked";
}

} // namespace ZbTest
