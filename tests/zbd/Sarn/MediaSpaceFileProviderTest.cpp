/*
 * Checks how MediaSpaceFileProvider turns a target made of a media space's uuid and a path into a
 * file: from the share's folder when the space is mounted, otherwise through the server. SetUp
 * puts share folders on disk, describes three media spaces to the test server, makes a Sarn
 * project space current and routes repository lookups to TestRepository, then signs in and fetches
 * the space list. The last test goes one step further: RemoteImageLoader asks that repository
 * where an image lies and gets its bytes by the same two ways. The current space and the finders
 * outlast a test, so TearDown sets them again.
 */
#include "zbd/Sarn/assets/MediaSpaceFileProvider.h"

#include "OS/iFileManager.h"
#include "SarnFixture.h"
#include "edit/iMediaFileRepository.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/editing/iRemoteProjectSpace.h"
#include "outside/importexport/RepositorySyncer.h"
#include "zbd/Sarn/repository/MediaRepository.h"
#include "zbd/Sarn/repository/RemoteImageLoader.h"

#include "support/TinyPicture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

using ZbSarn::MediaSpaceFileProvider;

namespace ZbTest {

namespace {

const char* const kAlpha = "0a000000-0000-4000-8000-00000000000a"; // mounted
const char* const kBeta = "0b000000-0000-4000-8000-00000000000b";  // not mounted: files come through the server
const char* const kGamma = "0c000000-0000-4000-8000-00000000000c"; // mounted, read-only

// The repository the image loader and the clip walk ask for file locations.
class TestRepository : public iRemoteProjectSpace, public iMediaFileRepository
{
public:
   // An item that was never given locations yields an empty list, and so does any accessibility
   // other than 0 or 1. The key is the cookie's text, such as E000001f.
   std::vector<LightweightString<wchar_t>> getFileLocations(const Cookie& item, int32_t accessibility) const override
   {
      const auto found = locations_.find(item.asString().c_str());
      return found == locations_.end() || (accessibility != 0 && accessibility != 1) ? std::vector<LightweightString<wchar_t>>()
                                                                                     : found->second;
   }
   Description getDescription() const override
   {
      // The id agrees with the server-1 folder of the project space that SetUp makes current.
      Description description;
      description.serverID_ = L"server-1";
      return description;
   }

   // Filled by the image test. The object is shared by all tests of the fixture, so SetUp empties
   // it.
   std::map<std::string, std::vector<LightweightString<wchar_t>>> locations_;
};

TestRepository* repository()
{
   // Created on first use and never deleted, so a pointer handed out by the finder stays valid
   // until the process ends.
   static TestRepository* const one = new TestRepository;
   return one;
}

// Ignores the name asked for: whichever space is looked up, the test repository answers.
iRemoteProjectSpace* findTestRepository(const LightweightString<wchar_t>&)
{
   return repository();
}

// Adds no separator, so path has to bring its own. One test uses this to make "-2/secret.mov" part
// of the first component.
LightweightString<wchar_t> target(const char* uuid, const char* path)
{
   return wide(std::string(uuid) + path);
}

} // namespace

class MediaSpaceFileProviderTest : public SarnTest
{
protected:
   void SetUp() override
   {
      SarnTest::SetUp();
      root_ = mountSharesIn("volumes");
      put("alpha-share/Day1/a.mov", "alpha bytes");
      // A sibling of alpha-share whose name begins with the same text and which belongs to no
      // media space. A check that merely compared path beginnings would take its files for
      // Alpha's.
      put("alpha-share-2/secret.mov", "secret");
      put("gamma-share/g.mov", "gamma");
      sarn_.addMediaSpace(kAlpha, "Alpha", "alpha-share");
      // No beta-share folder is created, and this is what makes Beta unmounted.
      sarn_.addMediaSpace(kBeta, "Beta", "beta-share");
      // The last argument is extra JSON for the space's record; it marks the space read-only while
      // the file on disk is an ordinary one.
      sarn_.addMediaSpace(kGamma, "Gamma", "gamma-share", ",\"readonly\":true");
      sarn_.addMediaSpaceFile(kBeta, "Beta", "Day2/b.mov", "beta bytes from the server");
      // Saved before the next call replaces it, for TearDown to put back.
      previousSpace_ = ProjectSpacesManager::getCurrentProjectSpace();
      ProjectSpacesManager::setCurrentProjectSpace(RepositorySyncer::getRepositoryLocation(L"Sarn") + L"server-1/",
                                                   ProjectSpacesManager::eRemote);
      ProjectSpacesManager::setRemoteSpaceFinders(&findTestRepository, nullptr);
      repository()->locations_.clear();
      signIn();
      // Comes after the spaces are added and the sign-in is done, so the fetched list holds all
      // three.
      connection()->getMediaSpaces(true, LoggerHandle());
   }

   void TearDown() override
   {
      // The finders are set back to the RepositorySyncer functions so that later tests do not
      // reach the test repository.
      ProjectSpacesManager::setRemoteSpaceFinders(&RepositorySyncer::getResourceForRemoteProjectSpace,
                                                  &RepositorySyncer::findRemoteProjectSpaceResource);
      // An empty name means no space was current before, and then nothing is restored.
      if (!previousSpace_.empty())
         ProjectSpacesManager::setCurrentProjectSpace(previousSpace_);
      SarnTest::TearDown();
   }

   void put(const std::string& path, const std::string& bytes)
   {
      // The parent folders are made first, since a path such as alpha-share/Day1/a.mov lies in
      // folders that may not exist yet.
      std::filesystem::create_directories(std::filesystem::path(root_ + "/" + path).parent_path());
      writeFile(root_ + "/" + path, bytes);
   }

   // Reads the whole file with one readAt from offset 0. A short count gives a text of its own, so
   // a comparison fails visibly instead of matching a padded or partial result.
   static std::string contents(const Zb::Ptr<iFile>& file)
   {
      std::string bytes(size_t(file->getSize()), '\0');
      return file->readAt(0, bytes.data(), unsigned(bytes.size())) == bytes.size() ? bytes : std::string("(short read)");
   }

   std::string root_;
   LightweightString<wchar_t> previousSpace_;
   // Built together with the fixture object, which is before SetUp signs in and fetches the media
   // spaces.
   MediaSpaceFileProvider provider_{nullptr};
};

TEST_F(MediaSpaceFileProviderTest, MountedSpacesAreReadFromTheirFoldersAndOthersThroughTheServer)
{
   const LightweightString<wchar_t> alpha = target(kAlpha, "/Day1/a.mov");
   const LightweightString<wchar_t> beta = target(kBeta, "/Day2/b.mov");
   const std::string alphaFile = root_ + "/alpha-share/Day1/a.mov";

   // The file manager picks the provider by the "Virtual:SarnMediaSpace " prefix. Most provider
   // methods take the target without it; getMountedFilename and parseVirtualFilename are given the
   // full name.
   EXPECT_EQ(OS()->fileMgr()->getProviderFor(LightweightString<wchar_t>(L"Virtual:SarnMediaSpace ") + alpha), &provider_);
   EXPECT_EQ(narrow(provider_.findOnlineFile(alpha)), alphaFile);
   EXPECT_TRUE(provider_.fileExists(alpha));
   EXPECT_EQ(provider_.getFileSize(alpha), 11u);
   const Zb::Ptr<iFile> file = provider_.openFile(alpha, iFile::eRead, iFile::eOpenExisting, iFile::eShareRead, 0);
   ASSERT_TRUE(file);
   EXPECT_EQ(contents(file), "alpha bytes");
   EXPECT_EQ(narrow(provider_.getRealFilename(alpha)), alphaFile);
   // The display name uses the media space's name, with the mounted path in brackets after it.
   EXPECT_EQ(narrow(provider_.getDisplayFilename(alpha)), "Alpha/Day1/a.mov (" + alphaFile + ")");
   EXPECT_EQ(narrow(provider_.getMountedFilename(LightweightString<wchar_t>(L"Virtual:SarnMediaSpace ") + alpha)), alphaFile);
   EXPECT_EQ(provider_.getFileAttributes(alpha), uint32_t(iFileManager::eFileFlag));
   // The read-only flag comes from the media space's record, not from the permissions of the file.
   EXPECT_EQ(provider_.getFileAttributes(target(kGamma, "/g.mov")),
             uint32_t(iFileManager::eFileFlag | iFileManager::eReadOnlyFlag));
   EXPECT_EQ(provider_.getInfo(target(kGamma, "/g.mov")).flags, uint32_t(iFileManager::eFileFlag | iFileManager::eReadOnlyFlag));
   EXPECT_EQ(provider_.copyFile(alpha, wide(homeFile("a-copy.mov")), true, {}), int(iFileManager::eCopied));
   EXPECT_EQ(readFile(homeFile("a-copy.mov")), "alpha bytes");
   EXPECT_TRUE(sarn_.requestsTo("POST transfer").empty()) << "a mounted space's files never go through the server";

   // Beta is not mounted (its share is not there): names from its share, size and bytes from the server.
   EXPECT_TRUE(provider_.findOnlineFile(beta).empty());
   // For an unmounted space fileExists and openFile give nothing, although the server has the
   // file; its size and a copy can still be had.
   EXPECT_FALSE(provider_.fileExists(beta));
   EXPECT_FALSE(provider_.openFile(beta, iFile::eRead, iFile::eOpenExisting, iFile::eShareRead, 0));
   // "beta bytes from the server" is 26 bytes long. A file the server does not know has size 0,
   // with no separate error.
   EXPECT_EQ(provider_.getFileSize(beta), 26u);
   EXPECT_EQ(provider_.getFileSize(target(kBeta, "/Day2/none.mov")), 0u);
   // The real name starts with the share, beta-share, and the display name with the space, Beta.
   EXPECT_EQ(narrow(provider_.getRealFilename(beta)), "beta-share/Day2/b.mov");
   EXPECT_EQ(narrow(provider_.getDisplayFilename(beta)), "Beta/Day2/b.mov") << "no mounted part";

   // The copy passes the object back as context to the static report function. Returning false
   // from there cancels the copy, so goOn decides the outcome.
   struct Progress
   {
      uint64_t last = 0;
      uint64_t total = 0;
      bool goOn = true;
      static bool report(void* context, uint64_t copied, uint64_t total)
      {
         Progress* self = static_cast<Progress*>(context);
         self->last = copied;
         self->total = total;
         return self->goOn;
      }
   } progress;
   const std::string copy = homeFile("b-copy.mov");
   EXPECT_EQ(provider_.copyFile(beta, wide(copy), true, {&Progress::report, &progress}), int(iFileManager::eCopied));
   EXPECT_EQ(readFile(copy), "beta bytes from the server");
   EXPECT_EQ(progress.last, 26u);
   EXPECT_EQ(progress.total, 26u);
   // The first copy is still there and the third argument is true, so the existing file is left
   // alone and reported.
   EXPECT_EQ(provider_.copyFile(beta, wide(copy), true, {}), int(iFileManager::eTargetExists));

   progress.goOn = false;
   const std::string cancelled = homeFile("b-cancelled.mov");
   // A copy stopped by its callback is reported apart from one that failed, as the missing file
   // below does.
   EXPECT_EQ(provider_.copyFile(beta, wide(cancelled), true, {&Progress::report, &progress}), int(iFileManager::eCopyCancelled));
   EXPECT_EQ(provider_.copyFile(target(kBeta, "/Day2/none.mov"), wide(homeFile("none.mov")), true, {}),
             int(iFileManager::eCopyFailed));
   EXPECT_FALSE(std::filesystem::exists(cancelled));
   EXPECT_FALSE(std::filesystem::exists(homeFile("none.mov")));
   // Looks for temporary downloads as well: checking the two target names alone would miss a
   // leftover .part file.
   for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(copy).parent_path()))
      EXPECT_NE(entry.path().extension(), ".part") << "a cancelled or failed download leaves nothing behind";

   // Backslashes are accepted and become slashes, and the separator after the uuid is dropped from
   // the path. The name Alpha is not in the text; it comes from the media space with that uuid.
   const MediaSpaceFolder folder = MediaSpaceFileProvider::parseVirtualFilename(
      LightweightString<wchar_t>(L"Virtual:SarnMediaSpace ") + target(kAlpha, "\\Day1\\a.mov"));
   EXPECT_EQ(narrow(folder.getUUID()), kAlpha);
   EXPECT_EQ(narrow(folder.getPath()), "Day1/a.mov");
   EXPECT_EQ(narrow(folder.getName()), "Alpha");
}

TEST_F(MediaSpaceFileProviderTest, PathsThatLeaveTheirSpaceGiveNothing)
{
   // The paths into alpha-share-2 lead to a file that really exists, so following one would
   // deliver its bytes instead of failing by luck. The Beta path would have to be refused before
   // the server is asked, since Beta has no folder.
   const std::vector<LightweightString<wchar_t>> targets = {
      target(kAlpha, "/../alpha-share-2/secret.mov"),
      target(kAlpha, "/Day1/../../alpha-share-2/secret.mov"),
      target(kAlpha, "\\..\\alpha-share-2\\secret.mov"),
      target(kAlpha, "/.."),
      target(kAlpha, "-2/secret.mov"), // the uuid is only a prefix of the first component
      target(kBeta, "/../Day2/b.mov"),
      L"unknown/file.mov",
   };
   for (const LightweightString<wchar_t>& name : targets) {
      SCOPED_TRACE(narrow(name));
      EXPECT_TRUE(provider_.findOnlineFile(name).empty());
      EXPECT_FALSE(provider_.fileExists(name));
      EXPECT_FALSE(provider_.openFile(name, iFile::eRead, iFile::eOpenExisting, iFile::eShareRead, 0));
      EXPECT_EQ(provider_.getFileSize(name), 0u);
      // Even the names stay empty, so a refused path is not shown as if it pointed somewhere.
      EXPECT_TRUE(provider_.getRealFilename(name).empty());
      EXPECT_TRUE(provider_.getDisplayFilename(name).empty());
      EXPECT_EQ(provider_.copyFile(name, wide(homeFile("leaked.mov")), false, {}), int(iFileManager::eCopyFailed));
      EXPECT_FALSE(std::filesystem::exists(homeFile("leaked.mov")));
   }
   // Checked after the whole loop, so this covers the sizes and copies asked for the Beta target
   // too.
   EXPECT_TRUE(sarn_.requestsTo("POST transfer").empty()) << "nothing is asked of the server for such a path";
   EXPECT_TRUE(sarn_.requestsTo("GET database/files").empty());
   // No such file was created: findOnlineFile maps a name into a mounted folder without requiring
   // the file to be there. Just a whole component of two dots is refused.
   EXPECT_EQ(narrow(provider_.findOnlineFile(target(kAlpha, "/..a.mov"))), root_ + "/alpha-share/..a.mov")
      << "a name that only starts with .. stays in the space";
}

TEST_F(MediaSpaceFileProviderTest, ServerImagesAreCopiedOnceAndDecodedFromTheCopy)
{
   sarn_.addMediaSpaceFile(kBeta, "Beta", "Stills/still.png", tinyPNG());
   put("alpha-share/Stills/local.png", tinyPNG());
   RemoteImageLoader loader;
   ZbImage::Loader::registerImageLoader(L"SarnRemoteImage", &loader);
   EXPECT_EQ(ZbImage::Loader::findImageLoader(L"SarnRemoteImage"), &loader);
   // Three sources: an image that has to come through the server, one in a mounted folder, and a
   // path below a file, where nothing can be.
   repository()->locations_["E000001f"] = {provider_.makeVirtualFileName(target(kBeta, "/Stills/still.png"))};
   repository()->locations_["E0000020"] = {provider_.makeVirtualFileName(target(kAlpha, "/Stills/local.png"))};
   repository()->locations_["E0000021"] = {provider_.makeVirtualFileName(target(kBeta, "/Stills/still.png/x"))};

   const LightweightString<wchar_t> name = RemoteImageLoader::makeVirtualFileName(Cookie('E', 0x1f));
   // The cookie's text is the letter and seven hex digits, so 0x1f gives E000001f. The ending is
   // the name under which the loader is registered.
   EXPECT_EQ(narrow(name), "Virtual:RemoteImageLoader E000001f.SarnRemoteImage");
   const Zb::Image::Surface surface = loader.loadSurface(name, 0);
   ASSERT_TRUE(surface.valid());
   EXPECT_EQ(surface.getWidth(), 3u);
   EXPECT_EQ(surface.getHeight(), 2u);
   // The local copy is named after the cookie and keeps the .png of the source; it lies in the
   // repository's thumbnail folder.
   const std::string copy = narrow(ZbSarn::MediaRepository::getThumbnailFolder(repository())) + "E000001f.png";
   EXPECT_EQ(readFile(copy), tinyPNG());
   // Counted after the first load, so the second load can be shown to add no transfer.
   const std::size_t transfers = sarn_.requestsTo("POST transfer/download").size();
   EXPECT_EQ(transfers, 1u);
   EXPECT_TRUE(loader.loadSurface(name, 0).valid());
   EXPECT_EQ(sarn_.requestsTo("POST transfer/download").size(), transfers) << "decoded from the local copy";

   const LightweightString<wchar_t> local = RemoteImageLoader::makeVirtualFileName(Cookie('E', 0x20));
   // The file manager follows the image's virtual name to the mounted file itself.
   EXPECT_EQ(narrow(OS()->fileMgr()->getMountedFilename(local)), root_ + "/alpha-share/Stills/local.png");
   EXPECT_TRUE(OS()->fileMgr()->fileExists(local));
   // copyFile takes the name without the "Virtual:RemoteImageLoader " part.
   EXPECT_EQ(loader.copyFile(L"E0000020.SarnRemoteImage", wide(homeFile("local.png")), true, {}), int(iFileManager::eCopied));
   EXPECT_EQ(readFile(homeFile("local.png")), tinyPNG());

   // Three ways to have no image: an item without locations, a location with no file behind it,
   // and a default cookie.
   for (const Cookie& none : {Cookie('E', 0x99), Cookie('E', 0x21), Cookie()}) {
      SCOPED_TRACE(narrow(none.asWString()));
      EXPECT_FALSE(loader.loadSurface(RemoteImageLoader::makeVirtualFileName(none), 0).valid());
      EXPECT_EQ(loader.copyFile(none.asWString() + L".SarnRemoteImage", wide(homeFile("none.png")), true, {}),
                int(iFileManager::eCopyFailed));
   }
}

} // namespace ZbTest
