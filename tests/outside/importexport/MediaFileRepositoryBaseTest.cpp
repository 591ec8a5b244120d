/*
 * Tests the common base of the media repositories through TestRepository, a concrete one whose
 * hooks give predictable clips, search results and thumbnail addresses. The first group covers
 * parsing, naming, clips, search, listeners and the connection. The Thumbnails group downloads
 * from a local TLS server and uses its request count to tell a fetch from a cache hit, or an id
 * refused beforehand from a failed download. Clips go into the current project and thumbnails into
 * a folder under the user data path, so both lie outside the repository object.
 */
#include "outside/importexport/MediaFileRepositoryBase.h"

#include "TestRepository.h"

#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "OS/iSettings.h"
#include "OS/iShell.h"
#include "OSPrivate/OSPrivate.h"
#include "fakes/HTTPTestServer.h"
#include "misc/PathsLite.h"
#include "outside/editing/CurrentProject.h"
#include "outside/editing/ExtIDMgr.h"
#include "outside/utility/StringConversion.h"
#include "support/CurrentProjectGuard.h"
#include "support/Files.h"
#include "support/Text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using ZbTest::HTTPTestReply;
using ZbTest::HTTPTestRequest;
using ZbTest::HTTPTestServer;
using ZbTest::TestAuthority;
using ZbTest::TestRepository;
using ZbTest::homeFile;
using ZbTest::narrow;
using ZbTest::wide;
using ZbTest::writeFile;
using RemoteAsset = iMediaFileRepository::RemoteAsset;

// The id is enough for these tests: clips, thumbnail addresses and cached files are all looked up
// by it.
RemoteAsset assetWithID(const wchar_t* id)
{
   RemoteAsset asset;
   asset.id_ = id;
   return asset;
}

// A 2 by 1 PNG picture.
const unsigned char kPicture[] = {
   0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
   0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0xf4, 0x22, 0x7f, 0x8a, 0x00, 0x00, 0x00,
   0x0e, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x04, 0x01, 0x10, 0xf8, 0x03,
   0xfd, 0x4e, 0x95, 0xc1, 0x6f, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// A picture service over TLS with its own authority, which the tests trust through the
// "HTTPSCAFile" setting: "/waveforms/<name>" gives the picture, anything else 404.
class Thumbnails : public testing::Test
{
protected:
   void SetUp() override
   {
      // The setting holds a path, so the certificate has to be written to a file first. The
      // members are built before SetUp runs, so the authority already exists.
      const std::string caFile = writeFile(homeFile("authority.pem"), authority_.authority.certificatePem);
      ASSERT_TRUE(OS()->shell()->getSettings(iSettings::eGlobal)->setValue("HTTPSCAFile", caFile.c_str(), nullptr));
   }

   // Takes the path without its leading slash: "waveforms/a.png" reaches the server as
   // "/waveforms/a.png". The port is known only once the server is running.
   LightweightString<wchar_t> address(const std::string& path) const
   {
      return wide("https://127.0.0.1:" + std::to_string(peer_.port()) + "/" + path);
   }

   // Declared before the server, which reads it while being built; members are initialised in the
   // order of their declaration.
   TestAuthority authority_ = TestAuthority::make();
   HTTPTestServer peer_{[](const HTTPTestRequest& request) {
                           HTTPTestReply reply;
                           // Searching backwards from position 0 can match only at the start, so
                           // this tests for a prefix. "/waveforms/cue-1.png" gives 0 and gets the
                           // picture, while "/missing/gone.png" finds nothing and gets 404.
                           if (request.target.rfind("/waveforms/", 0) == 0)
                              reply.body.assign(reinterpret_cast<const char*>(kPicture), sizeof(kPicture));
                           else
                              reply.status = 404;
                           return reply;
                        },
                        authority_.server};
   TestRepository repository_;
};

// Counts the notices a listener hears.
class Counter : public iCallbackBase<int, NotifyMsg>
{
public:
   int execute(const NotifyMsg&) override { return ++count_; }
   int count_ = 0;
};

} // namespace

TEST(MediaFileRepositoryBase, ParseURISplitsHostPathAndScheme)
{
   struct Case
   {
      const wchar_t* uri;
      const wchar_t* host;
      const wchar_t* path;
      bool secure;
   };
   // The host keeps its port, its brackets and its capitals. The path loses its leading slash but
   // keeps the query, so "/x?y=1&z=2" becomes "x?y=1&z=2". The scheme is matched whatever its
   // case.
   const Case good[] = {
      {L"https://cdn.example.com/previews/a.mp3", L"cdn.example.com", L"previews/a.mp3", true},
      {L"http://127.0.0.1:8080/x?y=1&z=2", L"127.0.0.1:8080", L"x?y=1&z=2", false},
      {L"HTTPS://Media.Example.com/p", L"Media.Example.com", L"p", true},
      {L"https://[::1]:443/p", L"[::1]:443", L"p", true},
      {L"https://host.example.com", L"host.example.com", L"", true},
   };
   for (const Case& c : good) {
      LightweightString<wchar_t> host;
      LightweightString<wchar_t> path;
      // Starts as the opposite of the expected value, so a parse that never sets it fails.
      bool secure = !c.secure;
      EXPECT_TRUE(MediaFileRepositoryBase::parseURI(c.uri, host, path, secure)) << narrow(c.uri);
      EXPECT_EQ(host, c.host) << narrow(c.uri);
      EXPECT_EQ(path, c.path) << narrow(c.uri);
      EXPECT_EQ(secure, c.secure) << narrow(c.uri);
   }
   // In turn: nothing at all, no scheme, another scheme, an empty host, a user name before the
   // host, a space in the host, a port that is not a number, and a file address.
   const wchar_t* refused[] = {
      L"", L"cdn.example.com/a.mp3", L"ftp://host/a.mp3", L"https:///a.mp3", L"https://user@host/a.mp3",
      L"https://ho st/a.mp3", L"https://host:port/a.mp3", L"file:///etc/passwd",
   };
   for (const wchar_t* uri : refused) {
      // Filled in beforehand, because a refusal must clear all three outputs and not just leave
      // them alone.
      LightweightString<wchar_t> host = L"x";
      LightweightString<wchar_t> path = L"y";
      bool secure = true;
      EXPECT_FALSE(MediaFileRepositoryBase::parseURI(uri, host, path, secure)) << narrow(uri);
      EXPECT_TRUE(host.empty() && path.empty() && !secure) << narrow(uri);
   }
}

TEST(MediaFileRepositoryBase, Base64EncodesAsTheStandardSays)
{
   // Lengths 0 to 6 go through each padding twice: one byte over gives "==", two give "=", none
   // over gives no padding. The last case has bytes above 127: ff fe splits into 63, 63 and 56,
   // which are "/", "/" and "4", so a sign-extended char would show.
   const std::pair<const char*, const char*> cases[] = {
      {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},        {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"\xff\xfe", "//4="},
   };
   for (const auto& [text, encoded] : cases)
      EXPECT_EQ(MediaFileRepositoryBase::base64Encode(text), encoded) << text;
}

TEST(MediaFileRepositoryBase, TheSearchPatternIsTheQuerysWordsOneSpaceApart)
{
   // Tabs and line ends count as spaces, and a query of nothing else gives an empty pattern. The
   // query is UTF-8 and the pattern wide, so the two bytes c3 a9 become the one character e9.
   const std::pair<const char*, const wchar_t*> cases[] = {
      {"  jazz   piano \t", L"jazz piano"},
      {"", L""},
      {" \n ", L""},
      {"caf\xc3\xa9 noir", L"caf\u00e9 noir"},
   };
   for (const auto& [text, pattern] : cases) {
      iMediaFileRepository::SearchQuery query;
      query.text_ = text;
      EXPECT_EQ(MediaFileRepositoryBase::getSearchPattern(query), pattern) << text;
   }
}

TEST(MediaFileRepositoryBase, OnlyOneSafeNameMayBecomeAFileName)
{
   // Dots are refused only when they are the whole name, so "..cue" passes while "../x" fails
   // through its slash. Both kinds of slash are refused, whatever the platform, and so is a
   // control character such as a line end.
   const std::pair<const wchar_t*, bool> cases[] = {
      {L"cue-17", true},   {L"..cue", true},    {L"caf\u00e9", true}, {L"", false},
      {L".", false},       {L"..", false},      {L"../x", false},     {L"a/b", false},
      {L"a\\b", false},    {L"a\nb", false},
   };
   for (const auto& [name, safe] : cases)
      EXPECT_EQ(MediaFileRepositoryBase::isSafeFileName(name), safe) << narrow(name);
   // Common file systems allow 255 in one name, and this is one more.
   EXPECT_FALSE(MediaFileRepositoryBase::isSafeFileName(std::wstring(256, L'a').c_str())) << "too long";
}

TEST(MediaFileRepositoryBase, OpenEditMakesAClipOnceAndFindsItAfterwards)
{
   const ZbTest::CurrentProjectGuard project;
   // The clips are made in the current project, so the test works in a folder of its own.
   ASSERT_TRUE(Zb::CurrentProject::setFolder(wide(homeFile("project"))));
   TestRepository repository;
   const RemoteAsset asset = assetWithID(L"cue-17");
   EXPECT_TRUE(repository.findLocalItem(asset).isNull());

   const EditPtr first = repository.openEdit(asset, eOpenNormal);
   ASSERT_TRUE(first);
   // The clip's cookie is tied to the asset's id under the repository's own id, "TST".
   // findLocalItem goes the other way, from the asset to the cookie.
   EXPECT_EQ(ExtIDMgr::getAssociatedID(first->getCookie(), L"TST"), L"cue-17");
   EXPECT_EQ(repository.findLocalItem(asset), first->getCookie());

   const EditPtr again = repository.openEdit(asset, eOpenNormal);
   EXPECT_EQ(again.get(), first.get());
   EXPECT_EQ(repository.clipsMade_, 1) << "the second open finds the clip";

   // TestRepository makes no clip for this id, so opening it gives a null edit.
   EXPECT_FALSE(repository.openEdit(assetWithID(L"no-clip"), eOpenNormal));
   // 0 means that every asset got its clip.
   EXPECT_EQ(repository.import({assetWithID(L"cue-18"), assetWithID(L"cue-19")}, 0, LoggerHandle()), 0);
   EXPECT_EQ(repository.import({assetWithID(L"cue-20"), assetWithID(L"no-clip")}, 0, LoggerHandle()), 1)
      << "one clip that cannot be made fails the import";
   EXPECT_FALSE(repository.findLocalItem(assetWithID(L"cue-20")).isNull()) << "the others are still made";
}

TEST(MediaFileRepositoryBase, SearchGivesTheHooksPageForTheQuerysPage)
{
   TestRepository repository;
   iMediaFileRepository::SearchQuery query;
   query.text_ = " drums ";
   query.page_ = 3;
   const iMediaFileRepository::SearchResults results = repository.search(query);
   ASSERT_EQ(results.assets_.size(), 1u);
   // The hook's asset carries the words it was asked for, so "drums" without its spaces shows that
   // the query was tidied before it reached the hook.
   EXPECT_EQ(results.assets_[0].id_, L"drums");
   EXPECT_EQ(results.pageCount_, 7);
   EXPECT_EQ(results.page_, 3);
   EXPECT_TRUE(repository.getFiles(iMediaFileRepository::BrowseQuery(), false).assets_.empty());
}

TEST(MediaFileRepositoryBase, ListenersHearEveryNoticeWhileTheyKeepTheirGuard)
{
   TestRepository repository;
   // The test keeps its own pointer to the counter, so the count can still be read once the
   // listener is no longer registered.
   Zb::Ptr<Counter> counter(new Counter);
   Zb::Ptr<Zb::Guard> guard = repository.addListener(Zb::Ptr<iCallbackBase<int, NotifyMsg>>(counter));
   ASSERT_TRUE(guard);
   repository.notify(32);
   repository.notify(128);
   EXPECT_EQ(counter->count_, 2);
   // Letting go of the guard ends the registration, so the next notice must leave the count at 2.
   guard = nullptr;
   repository.notify(32);
   EXPECT_EQ(counter->count_, 2);
}

TEST(MediaFileRepositoryBase, IsConnectedWhileBoundAndReachable)
{
   HTTPTestServer peer([](const HTTPTestRequest&) { return HTTPTestReply(); });
   TestRepository repository;
   // With no server bound yet there is nothing to be connected to.
   EXPECT_FALSE(repository.isConnected());
   iHTTPServer::ConnectionRequest request;
   request.host = wide("127.0.0.1:" + std::to_string(peer.port()));
   repository.bind(OSPrivate()->network()->createHTTPServer(request));
   EXPECT_TRUE(repository.isConnected());
   EXPECT_TRUE(repository.server().getConnection());
   repository.disconnect();
   EXPECT_FALSE(repository.isConnected());

   // A server that refuses connections is found unreachable by the first request.
   request.host = L"127.0.0.1:1";
   repository.bind(OSPrivate()->network()->createHTTPServer(request));
   testing::internal::CaptureStdout();
   // The reply does not matter here; the request is made so that the repository learns that the
   // server cannot be reached. Standard output is captured around it to keep any message out of
   // the test's report.
   repository.server().get(L"x");
   testing::internal::GetCapturedStdout();
   EXPECT_FALSE(repository.isConnected());
}

TEST(MediaFileRepositoryBase, KeepsCueListAndCredentialsAndLinksMedia)
{
   TestRepository repository;
   repository.setCueList({JSON::parse(LightweightString<char>("{\"CueID\":\"1\"}"))});
   EXPECT_EQ(repository.getCueList().size(), 1u);
   repository.handleProjectExit();
   EXPECT_TRUE(repository.getCueList().empty()) << "leaving the project forgets the last search";

   repository.setCredentials(Credentials(L"ann@example.com", L"secret99"));
   EXPECT_EQ(repository.getCredentials().getPassword(), L"secret99");

   const EditModifier clip = EditManager::makeNewClip(0, 2, 1, Zb::eFrameRate25, Cookie());
   ASSERT_TRUE(clip);
   EXPECT_TRUE(MediaFileRepositoryBase::replaceProxyMedia(clip.getEdit(), L"/music/a.wav"));
   EXPECT_EQ(clip->getMediaFile(), L"/music/a.wav");
   // Without an edit, or without a path, nothing can be linked and the call gives false.
   EXPECT_FALSE(MediaFileRepositoryBase::replaceProxyMedia(EditPtr(), L"/music/a.wav"));
   EXPECT_FALSE(MediaFileRepositoryBase::replaceProxyMedia(clip.getEdit(), L""));
}

TEST(MediaFileRepositoryBase, FoldersAreNamedByTheRepositorysIdWhenItIsSafe)
{
   TestRepository safe;
   EXPECT_EQ(safe.getThumbnailPrefix(), Zb::PathsLite::getUserDataPath() + L"Thumbnails/TST/");
   // The test never creates this folder, so the repository must have made it by the time the
   // prefix is known.
   EXPECT_TRUE(OS()->fileMgr()->fileExists(safe.getThumbnailPrefix()));

   // Used as a folder name, this id would lead out of Thumbnails, so the fixed name "Repository"
   // takes its place.
   TestRepository unsafe(L"../..");
   EXPECT_EQ(unsafe.getThumbnailPrefix(), Zb::PathsLite::getUserDataPath() + L"Thumbnails/Repository/");

   EXPECT_EQ(safe.remoteToVirtualLocal(L"https://h/p.mp3"), L"https://h/p.mp3") << "no provider";
   EXPECT_EQ(safe.getProxyExtension(), L"mov");
}

TEST_F(Thumbnails, AreFetchedOnceOverTLSAndThenServedFromTheCache)
{
   // The map gives the thumbnail's address for an asset id; an id that is not in it has none.
   repository_.remote_[L"cue-1"] = address("waveforms/cue-1.png");
   const RemoteAsset asset = assetWithID(L"cue-1");
   EXPECT_TRUE(repository_.getCachedThumbnail(asset).empty());

   const LightweightString<wchar_t> path = repository_.downloadThumbnail(asset);
   // The file is named by the asset's id with the picture's extension, which is the name
   // getCachedThumbnail looks for.
   EXPECT_EQ(path, repository_.getThumbnailPrefix() + L"cue-1.png");
   EXPECT_EQ(repository_.getCachedThumbnail(asset), path);
   const Zb::Ptr<iHostImage> image = repository_.downloadAudioThumbnail(asset);
   ASSERT_TRUE(image);
   // Matches the width of kPicture, so the bytes were stored whole and decoded.
   EXPECT_EQ(image->getSize().x, 2);
   EXPECT_EQ(peer_.requestCount(), 1u) << "the second time comes from the cache";
}

TEST_F(Thumbnails, NothingIsKeptWhenThereIsNoPicture)
{
   // Three ways to fail: the server answers 404, the address has a scheme that parseURI refuses,
   // and the last id has no address at all.
   repository_.remote_[L"gone"] = address("missing/gone.png");
   repository_.remote_[L"plain"] = wide("ftp://127.0.0.1/plain.png");
   for (const wchar_t* id : {L"gone", L"plain", L"unlisted"}) {
      EXPECT_TRUE(repository_.downloadThumbnail(assetWithID(id)).empty()) << narrow(id);
      EXPECT_FALSE(repository_.downloadAudioThumbnail(assetWithID(id))) << narrow(id);
   }
   for (const auto& entry : std::filesystem::directory_iterator(narrow(repository_.getThumbnailPrefix())))
      EXPECT_EQ(entry.path().filename().string().find(".part"), std::string::npos) << "no partial file is left";
   // The 404 reply must not be stored under the final name, or later calls would take it for a
   // cached picture.
   EXPECT_FALSE(std::filesystem::exists(narrow(repository_.getThumbnailPrefix() + L"gone.png")));
}

TEST_F(Thumbnails, AnIdThatWouldLeaveTheFolderIsNeverFetched)
{
   for (const wchar_t* id : {L"../escape", L"sub/dir", L"../../x"}) {
      // The address is a good one that would give the picture, so only the id can be the reason
      // for the refusal.
      repository_.remote_[id] = address("waveforms/x.png");
      EXPECT_TRUE(repository_.downloadThumbnail(assetWithID(id)).empty()) << narrow(id);
      EXPECT_TRUE(repository_.getCachedThumbnail(assetWithID(id)).empty()) << narrow(id);
   }
   // No request at all means the id is checked before the network is used.
   EXPECT_EQ(peer_.requestCount(), 0u);
   // Where "../escape" would have landed: one level above the repository's own folder in
   // Thumbnails.
   EXPECT_FALSE(std::filesystem::exists(narrow(Zb::PathsLite::getUserDataPath() + L"Thumbnails/escape.png")));
}

TEST_F(Thumbnails, AServerTheTrustedAuthorityDidNotSignIsRefused)
{
   // A second authority, made the same way but absent from the file that "HTTPSCAFile" names.
   const TestAuthority stranger = TestAuthority::make();
   HTTPTestServer impostor([](const HTTPTestRequest&) { return HTTPTestReply(); }, stranger.server);
   repository_.remote_[L"cue-2"] = wide("https://127.0.0.1:" + std::to_string(impostor.port()) + "/waveforms/cue-2.png");
   testing::internal::CaptureStdout();
   EXPECT_TRUE(repository_.downloadThumbnail(assetWithID(L"cue-2")).empty());
   testing::internal::GetCapturedStdout();
   // The connection is dropped while TLS is being set up, so the server never sees a request.
   EXPECT_EQ(impostor.requestCount(), 0u);
}
