/*
 * Checks ProxyFileProvider, which reads proxies from the server's file store by ranged requests
 * and keeps the fetched bytes in a partial file named after the URI. The tests store patterned
 * bytes on the test server, sign in, open or copy by name, and compare the results; rangeStarts
 * then shows which bytes were really asked for. Open files and copies use the same partial file,
 * so bytes fetched by one are not fetched again by the other. Closing a proxy ends the files open
 * under its name and removes that partial file. The provider needs both a connection and a current
 * Sarn project space, and the fixture sets the latter.
 */
#include "zbd/Sarn/assets/ProxyFileProvider.h"

#include "OS/iFileManager.h"
#include "SarnFixture.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/importexport/RepositorySyncer.h"
#include "outside/importexport/StreamingFileMap.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

using ZbSarn::ProxyFileProvider;

namespace ZbTest {

TEST(ProxyFileProvider, TargetsMapToStoreURIsAndDistinctPartialFiles)
{
   // The text up to the first slash is dropped and api/v2/files/ put in its place, so a target may
   // start with an empty component. Without any slash there is no file to name, and the URI is
   // empty.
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

   // If slashes simply became underscores, the first three URIs would all give files_a_b_c.mp4 and
   // share one file's bytes. The set drops duplicates, so five entries prove five different names.
   std::set<std::wstring> names;
   for (const wchar_t* uri :
        {L"files/a/b_c.mp4", L"files/a_b/c.mp4", L"files/a/b/c.mp4", L"files/a%2Fb/c.mp4", L"files/a:b/c.mp4"}) {
      const LightweightString<wchar_t> name = ProxyFileProvider::makePartialFileName(uri);
      // find gives -1 when nothing is found. A slash left in the name would point into a subfolder
      // of the partial folder.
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
      // The current space outlasts the fixture, so it is saved here and put back in TearDown.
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
   // There is no signIn() in this test, so the provider has no connection to use.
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
   // The pattern starts 1, 8, 15 and goes through all 256 byte values before it repeats, so data
   // read a few positions off does not compare equal.
   for (std::size_t i = 0; i < bytes.size(); ++i)
      bytes[i] = char(i * 7 + 1);
   sarn_.addStoredFile("proxies/a.mp4", bytes);
   signIn();
   {
      // The enclosing block ends this provider before another one is created for the space
      // outside.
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
      // Reads from the middle first, with nothing before it read yet, so the offset has to reach
      // the server's range correctly.
      ASSERT_EQ(file->readAt(150000, middle.data(), 1000), 1000u);
      EXPECT_TRUE(middle == bytes.substr(150000, 1000));
      // The file reports its full virtual name, although it was opened with the target alone.
      EXPECT_EQ(narrow(file->getFileName()), "Virtual:Sarn Sarn/proxies/a.mp4");

      const std::string copy = homeFile("copy.mp4");
      EXPECT_EQ(provider.copyFile(L"Sarn/proxies/a.mp4", wide(copy), false, {}), int(iFileManager::eCopied));
      // Compared inside EXPECT_TRUE so that a failure does not print 300000 bytes.
      EXPECT_TRUE(readFile(copy) == bytes);
      EXPECT_EQ(provider.copyFile(L"Sarn/proxies/none.mp4", wide(homeFile("none.mp4")), false, {}),
                int(iFileManager::eCopyFailed));
      EXPECT_FALSE(std::filesystem::exists(homeFile("none.mp4")));
   }
   // The sign-in still holds here; the local project space alone makes the provider answer no.
   ProjectSpacesManager::setCurrentProjectSpace(L"/tmp/elsewhere/", ProjectSpacesManager::eLocal);
   ProxyFileProvider outside(L"server-1");
   EXPECT_FALSE(outside.fileExists(L"Sarn/proxies/a.mp4")) << "outside a Sarn space nothing is asked";
}

namespace {

// A byte depends on its index alone (5, 18, 31 and so on), so a shorter pattern equals the start
// of a longer one. The test of the no-partial flag relies on this.
std::string patterned(std::size_t size)
{
   std::string bytes(size, '\0');
   for (std::size_t i = 0; i < bytes.size(); ++i)
      bytes[i] = char(i * 13 + 5);
   return bytes;
}

// The first byte asked for by each ranged GET of the stored file at path.
std::vector<unsigned long long> rangeStarts(const SarnServer& sarn, const std::string& path)
{
   std::vector<unsigned long long> starts;
   for (const HTTPTestRequest& request : sarn.requestsTo("GET files/" + path)) {
      unsigned long long first = 0;
      // "bytes=150000-" gives 150000. A request whose header does not have this form is left out,
      // so the size of the result counts ranged requests.
      if (std::sscanf(request.header("Range").c_str(), "bytes=%llu-", &first) == 1)
         starts.push_back(first);
   }
   return starts;
}

} // namespace

TEST_F(ProxyFileProviderTest, PartialFilesKeepWhatWasFetchedAcrossACancelledCopy)
{
   const std::string bytes = patterned(1000000);
   sarn_.addStoredFile("proxies/resume.mp4", bytes);
   signIn();
   ProxyFileProvider provider(L"server-1");
   // The partial file is named after the store URI, not the target, so the path is built from the
   // URI that "Sarn/proxies/resume.mp4" maps to.
   const std::string partial = narrow(provider.getPartialFolder()) + "/" +
                               narrow(ProxyFileProvider::makePartialFileName(L"api/v2/files/proxies/resume.mp4"));

   const Zb::Ptr<iFile> file =
      provider.openFile(L"Sarn/proxies/resume.mp4", iFile::eRead, iFile::eOpenExisting, iFile::eShareRead, 0);
   ASSERT_TRUE(file);
   std::string head(10, '\0');
   ASSERT_EQ(file->readAt(0, head.data(), 10), 10u);
   // A read of 10 bytes fetches a larger block. What is kept is a run from the start of the file,
   // which the comparison with the first kept bytes shows.
   const std::uintmax_t kept = std::filesystem::file_size(partial);
   EXPECT_GT(kept, 10u) << "the first block is kept";
   EXPECT_TRUE(readFile(partial) == bytes.substr(0, kept));

   int calls = 0;
   iFileManager::ProgressCallback cancelSecond;
   cancelSecond.context = &calls;
   // The first call counts to 1 and returns true, the second counts to 2 and returns false. The
   // copy thus gets some way before it is cancelled.
   cancelSecond.function = [](void* context, uint64_t, uint64_t) { return ++*static_cast<int*>(context) < 2; };
   const std::string copy = homeFile("resumed.mp4");
   EXPECT_EQ(provider.copyFile(L"Sarn/proxies/resume.mp4", wide(copy), false, cancelSecond), int(iFileManager::eCopyCancelled));
   EXPECT_FALSE(std::filesystem::exists(copy));
   // The cancelled copy leaves no target file, but the bytes it fetched stay in the partial file:
   // more than the first block, less than the whole.
   const std::uintmax_t afterCancel = std::filesystem::file_size(partial);
   EXPECT_GT(afterCancel, kept);
   EXPECT_LT(afterCancel, bytes.size());

   // The number of ranged requests so far. Those after this index belong to the resumed copy.
   const std::size_t asked = rangeStarts(sarn_, "proxies/resume.mp4").size();
   EXPECT_EQ(provider.copyFile(L"Sarn/proxies/resume.mp4", wide(copy), false, {}), int(iFileManager::eCopied));
   EXPECT_TRUE(readFile(copy) == bytes);
   const std::vector<unsigned long long> starts = rangeStarts(sarn_, "proxies/resume.mp4");
   // Makes sure that there is at least one new request; otherwise the loop below would check
   // nothing.
   ASSERT_GT(starts.size(), asked);
   for (std::size_t i = asked; i < starts.size(); ++i)
      EXPECT_GE(starts[i], afterCancel) << "the resumed copy asks only for what the partial file lacks";

   const std::size_t before = rangeStarts(sarn_, "proxies/resume.mp4").size();
   const Zb::Ptr<iFile> again =
      provider.openFile(L"Sarn/proxies/resume.mp4", iFile::eRead, iFile::eOpenExisting, iFile::eShareRead, 0);
   std::string tail(100, '\0');
   // The last 100 bytes were never read through an open file before; they come from the partial
   // file, which the finished copy completed.
   ASSERT_EQ(again->readAt(bytes.size() - 100, tail.data(), 100), 100u);
   EXPECT_TRUE(tail == bytes.substr(bytes.size() - 100));
   EXPECT_EQ(rangeStarts(sarn_, "proxies/resume.mp4").size(), before) << "a complete partial file is read alone";
}

TEST_F(ProxyFileProviderTest, TheNoPartialFlagWritesNothingToDisk)
{
   sarn_.addStoredFile("proxies/nopartial.mp4", patterned(5000));
   signIn();
   ProxyFileProvider provider(L"server-1");
   // The flag affects what is kept on disk, not the data: the read below still returns the stored
   // bytes.
   const Zb::Ptr<iFile> file = provider.openFile(L"Sarn/proxies/nopartial.mp4", iFile::eRead, iFile::eOpenExisting,
                                                 iFile::eShareRead, ProxyFileProvider::kNoPartialFile);
   ASSERT_TRUE(file);
   std::string head(10, '\0');
   ASSERT_EQ(file->readAt(0, head.data(), 10), 10u);
   EXPECT_TRUE(head == patterned(10));
   EXPECT_FALSE(std::filesystem::exists(narrow(provider.getPartialFolder()) + "/" +
                                        narrow(ProxyFileProvider::makePartialFileName(L"api/v2/files/proxies/nopartial.mp4"))));
}

TEST_F(ProxyFileProviderTest, ClosingAProxyEndsItsOpenFilesAndDropsItsPartialFile)
{
   const std::string bytes = patterned(600000);
   sarn_.addStoredFile("proxies/gone.mp4", bytes);
   signIn();
   ProxyFileProvider provider(L"server-1");
   // closeFile and StreamingFileMap know open files by the full virtual name, whereas openFile
   // takes the target.
   const LightweightString<wchar_t> name = L"Virtual:Sarn Sarn/proxies/gone.mp4";
   const std::string partial = narrow(provider.getPartialFolder()) + "/" +
                               narrow(ProxyFileProvider::makePartialFileName(L"api/v2/files/proxies/gone.mp4"));

   const Zb::Ptr<iFile> first = provider.openFile(L"Sarn/proxies/gone.mp4", iFile::eRead, iFile::eOpenExisting, iFile::eShareRead, 0);
   const Zb::Ptr<iFile> second = provider.openFile(L"Sarn/proxies/gone.mp4", iFile::eRead, iFile::eOpenExisting, iFile::eShareRead, 0);
   ASSERT_TRUE(first && second);
   std::string head(10, '\0');
   // One of the two files is read so that a partial file exists to be dropped.
   ASSERT_EQ(first->readAt(0, head.data(), 10), 10u);
   EXPECT_TRUE(std::filesystem::exists(partial));
   // Both files are held under one name, so closing by name has to reach the two of them.
   EXPECT_EQ(Zb::StreamingFileMap::count(name), 2);

   provider.closeFile(name);
   // The pointers stay valid after the close. The objects are still there, but report themselves
   // closed and return no bytes.
   for (const Zb::Ptr<iFile>& file : {first, second}) {
      EXPECT_FALSE(file->isOpen());
      EXPECT_EQ(file->readAt(0, head.data(), 10), 0u) << "a closed file reads nothing";
   }
   EXPECT_FALSE(std::filesystem::exists(partial)) << "a proxy that went away keeps no partial bytes";
   EXPECT_EQ(Zb::StreamingFileMap::count(name), 0);
   // The result is the number of files closed, which is 0 because the provider's call already took
   // both out of the map.
   EXPECT_EQ(Zb::StreamingFileMap::closeFile(name, true), 0) << "closed once";

   // Closing does not bar the name. With the partial file gone, the tail from byte 599900 has to
   // be fetched from the server again.
   const Zb::Ptr<iFile> reopened = provider.openFile(L"Sarn/proxies/gone.mp4", iFile::eRead, iFile::eOpenExisting, iFile::eShareRead, 0);
   ASSERT_TRUE(reopened);
   std::string tail(100, '\0');
   ASSERT_EQ(reopened->readAt(bytes.size() - 100, tail.data(), 100), 100u);
   EXPECT_TRUE(tail == bytes.substr(bytes.size() - 100));
   // The new file alone is counted; the two closed ones are not, although this test still holds
   // them.
   EXPECT_EQ(Zb::StreamingFileMap::count(name), 1);
}

} // namespace ZbTest
