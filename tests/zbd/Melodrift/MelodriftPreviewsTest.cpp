/*
 * Follows preview files from a search result to the bytes the fake service sends. Set-up fills the
 * service with three cues and keeps the assets found; the tests then turn preview addresses into
 * virtual names, read and copy previews through the file manager or the repository, and check what
 * the service was asked. Refused addresses are judged by its connection count.
 */
#include "MelodriftFixture.h"

#include "OS/iFileManager.h"

#include <vector>

namespace {

using ZbTest::MelodriftTest;
using ZbTest::narrow;
using ZbTest::wide;

class MelodriftPreviews : public MelodriftTest
{
protected:
   // The cues must exist before the search that collects them, and the search needs the
   // connection. The assertion on three assets protects the tests, which index the list directly.
   void SetUp() override
   {
      MelodriftTest::SetUp();
      service_.addCues(3);
      connect();
      assets_ = search("").assets_;
      ASSERT_EQ(assets_.size(), 3u);
   }

   std::string previewAddress(const std::string& id) const { return service_.address() + "Previews/" + id + ".mp3"; }

   std::vector<iMediaFileRepository::RemoteAsset> assets_;
};

// Reads until a read returns 0. The buffer size does not divide a 16384 byte preview, so with full
// reads the loop takes five of 3000 bytes and a last one of 1384, which checks that a short read
// is appended at its true length.
std::string readAll(const Zb::Ptr<iFile>& file)
{
   std::string bytes;
   char buffer[3000];
   for (uint32_t n; (n = file->read(buffer, sizeof buffer)) > 0;)
      bytes.append(buffer, n);
   return bytes;
}

} // namespace

TEST_F(MelodriftPreviews, APreviewIsAVirtualFileOfTheProviderNamedByItsAddress)
{
   const std::string address = previewAddress("1001");
   EXPECT_EQ(narrow(assets_[0].previewLocation_), "Virtual:MDT " + address);
   EXPECT_EQ(narrow(repository_->remoteToVirtualLocal(wide(address))), "Virtual:MDT " + address);
   EXPECT_EQ(narrow(repository_->getMountedFilename(wide(address))), address) << "already an mp3";
   EXPECT_EQ(narrow(repository_->getMountedFilename(L"https://host/p.wav")), "https://host/p.mp3");
   EXPECT_EQ(narrow(repository_->getDisplayFilename(wide(address))), address);
   EXPECT_TRUE(repository_->isStreamingFile(wide(address)));
   // A true answer says nothing about the service having the file; a missing preview shows only
   // when it is opened or copied.
   EXPECT_TRUE(repository_->fileExists(wide(service_.address() + "Previews/nothing.mp3"))) << "never asked";
   EXPECT_EQ(service_.requestsTo("/Previews/nothing.mp3").size(), 0u);
}

TEST_F(MelodriftPreviews, TheFileManagerStreamsAPreviewFromTheServiceWithoutSignIn)
{
   // Signing in first gives the check at the end its meaning: the header is empty although the
   // repository is signed in.
   signIn();
   const Zb::Ptr<iFile> file =
      OS()->fileMgr()->openFile(assets_[1].previewLocation_, iFile::eRead, iFile::eOpenExisting, iFile::eShareRead, 0);
   ASSERT_TRUE(file);
   std::string expected = "ID3" + std::string("1002");
   const std::string bytes = readAll(file);
   ASSERT_EQ(bytes.size(), 16u * 1024);
   EXPECT_EQ(bytes.substr(0, expected.size()), expected);
   const auto requests = service_.requestsTo("/Previews/1002.mp3");
   ASSERT_FALSE(requests.empty());
   for (const auto& request : requests)
      EXPECT_EQ(request.header("Authorization"), "") << "previews go without the token";
}

TEST_F(MelodriftPreviews, CopyingAPreviewSavesItWholeOrReportsFailure)
{
   const std::string target = ZbTest::home() + "/preview.mp3";
   EXPECT_EQ(OS()->fileMgr()->copyFile(assets_[2].previewLocation_, wide(target), false, {}), 0);
   EXPECT_EQ(ZbTest::readFile(target).size(), 16u * 1024);
   EXPECT_EQ(ZbTest::readFile(target).substr(0, 7), "ID31003");

   // The file saved by the copy above is the existing target here, and the third argument is now
   // true, so the call answers 2 instead of overwriting.
   EXPECT_EQ(repository_->copyFile(wide(previewAddress("1003")), wide(target), true, {}), 2) << "target exists";
   EXPECT_EQ(repository_->copyFile(wide(previewAddress("9999")), wide(ZbTest::home() + "/missing.mp3"), false, {}), 1)
      << "no such preview";
   EXPECT_FALSE(ZbTest::exists(ZbTest::home() + "/missing.mp3"));
}

TEST_F(MelodriftPreviews, AddressesWithoutHostOrPathOrOverPlainHTTPOpenNothing)
{
   const size_t before = service_.connectionCount();
   const std::string port = std::to_string(service_.port());
   // In order: no path, a bare slash as path, no host, plain HTTP while the fixture sets
   // AllowPlainHTTP to 0, a foreign scheme, and no scheme at all. Where a host is given with the
   // service's real port, an attempt to connect would raise the connection count.
   const std::string refused[] = {
      "https://127.0.0.1:" + port,
      "https://127.0.0.1:" + port + "/",
      "https:///Previews/1001.mp3",
      "http://127.0.0.1:" + port + "/Previews/1001.mp3",
      "ftp://127.0.0.1/Previews/1001.mp3",
      "Previews/1001.mp3",
   };
   for (const std::string& address : refused) {
      EXPECT_FALSE(repository_->openFile(wide(address), iFile::eRead, iFile::eOpenExisting, iFile::eShareRead, 0))
         << address;
      EXPECT_EQ(repository_->copyFile(wide(address), wide(ZbTest::home() + "/x.mp3"), false, {}), 1) << address;
   }
   EXPECT_EQ(service_.connectionCount(), before) << "nothing was asked of any server";
}
