/*
 * Checks how the repository presents the server's media spaces, folders, searches, rights, custom
 * metadata and projects. Each test begins with one media space and a signed-in user, loads the
 * test server with data, calls the repository, and checks what comes back and often the request
 * that went out. Metadata set on the server after sign-in is fetched again through the connection
 * before it is relied on. The project options are shared by the process, so tests that depend on
 * the current template reset them first.
 */
#include "RepositoryFixture.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/ProjectPaths.h"
#include "outside/importexport/RepositoryEvents.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

using namespace ZbTest;

namespace {

// Serves as the id of the root folder, as the first part of a folder path and as part of request
// targets.
const char kOnline[] = "5ace0001-0000-4000-8000-000000000001";

// The shown name is the browse attribute of type 1; id_ holds the server's id instead, such as
// "72" for "Reel B".
std::string nameOf(const iMediaFileRepository::RemoteAsset& record)
{
   return record.browseAttributes_.find(LogAttribute(LogAttribute::eType(1))).c_str();
}

// The media-space events the connection issues to the repository's listeners.
struct Events
{
   // Held while an entry is added, so notices arriving on different threads can't damage the list.
   std::mutex lock;
   // One string per notice, "type path name", for example "256 <space id>/new Online"; a notice
   // without event data becomes "none".
   std::vector<std::string> heard;
   int hear(const NotifyMsg& message)
   {
      const auto event = message.getData<iMediaFileRepository::Event>();
      std::lock_guard<std::mutex> hold(lock);
      heard.push_back(event ? std::to_string(event->type_) + " " + narrow(event->folder_.asPath()) + " " +
                                 narrow(event->folder_.getName())
                            : std::string("none"));
      return 0;
   }
};

class RepositoryBrowseTest : public RepositoryTest
{
protected:
   void SetUp() override
   {
      RepositoryTest::SetUp();
      sarn_.addMediaSpace(kOnline, "Online", "share1");
      signInRepository();
   }
};

} // namespace

TEST_F(RepositoryBrowseTest, MediaSpacesAreTheRootsAndFoldersListBelowThem)
{
   const std::vector<iMediaFileRepository::RemoteAsset> roots = repository_->getFolders(L"", false);
   ASSERT_EQ(roots.size(), 1u);
   EXPECT_EQ(narrow(roots[0].id_), kOnline);
   // 1040 is 1024 + 16. An ordinary folder below has 16 alone, so the 1024 bit is what marks a
   // root.
   EXPECT_EQ(roots[0].flags_, 1040u);
   EXPECT_TRUE(roots[0].cookie_.isNull());
   EXPECT_EQ(nameOf(roots[0]), "Online");

   sarn_.setMediaSpaceFolders(kOnline, "day 1", R"([{"id":"71","display_name":"Reel A"},{"id":"72","display_name":"Reel B"}])");
   const std::vector<iMediaFileRepository::RemoteAsset> folders =
      repository_->getFolders(wide(std::string(kOnline) + "/day 1"), false);
   ASSERT_EQ(folders.size(), 2u);
   EXPECT_EQ(narrow(folders[1].id_), "72");
   EXPECT_EQ(folders[1].flags_, 16u);
   // An ordinary folder has a cookie of its own kind, whereas the root above has a null one.
   EXPECT_EQ(folders[1].cookie_.kind(), 'G');
   EXPECT_EQ(nameOf(folders[1]), "Reel B");
   // The caller passes the path with a plain space; the escaping to %20 happens on the way to the
   // request.
   EXPECT_EQ(sarn_.requestsTo("GET admin/mediaspaces/")[0].target,
             std::string("/api/v2/admin/mediaspaces/") + kOnline + "/folders/day%201");

   EXPECT_TRUE(repository_->getFolders(L"unknown-space/x", false).empty());
   // Only the leading id is replaced by the space's name; the rest of the path stays as it is.
   EXPECT_EQ(narrow(repository_->getDisplayName(wide(std::string(kOnline) + "/day 1"))), "Online/day 1");

   const iMediaFileRepository::RemoteAsset parent = repository_->getParentFolder(wide(std::string(kOnline) + "/day 1"));
   EXPECT_EQ(parent.flags_, 1040u) << "the parent of a folder in the root is the root";
   EXPECT_EQ(nameOf(parent), "Online");
   EXPECT_EQ(narrow(parent.id_), kOnline);
   // Taking off the last part leaves "<space id>/day 1", so here the parent is a folder and not
   // the space.
   EXPECT_EQ(nameOf(repository_->getParentFolder(wide(std::string(kOnline) + "/day 1/reel"))), "day 1");
}

TEST_F(RepositoryBrowseTest, BrowsingAFolderSearchesItsSpaceAndPath)
{
   sarn_.setSearchHitsForGroup("", {R"({"image_id":9,"data":{"image_id":9}})"});
   iMediaFileRepository::BrowseQuery browse;
   browse.folderID_ = wide(kOnline);
   browse.pageSize_ = 10;
   // Only images are asked for, which must turn the other three kinds off in the request's query.
   browse.typeMask_ = iMediaFileRepository::eImage;
   const iMediaFileRepository::SearchResults page = repository_->getFiles(browse, false);
   EXPECT_EQ(page.typeMask_, 6161u);
   EXPECT_EQ(page.assets_.size(), 1u);
   const std::vector<HTTPTestRequest> posts = sarn_.requestsTo("POST search/cached");
   ASSERT_EQ(posts.size(), 1u);
   EXPECT_EQ(posts[0].target.substr(posts[0].target.find('?') + 1), "clips=false&subclips=false&images=true&files=false");
   // Compared as exact text, so the order of keys counts as well. The space id is wrapped in
   // braces, and because folderID_ is the bare space id with no path after it, the DIR value is
   // empty.
   EXPECT_EQ(posts[0].body,
             std::string(R"({"combine":"MATCH_ALL","filters":[)") +
                R"({"field":{"fixed_field":"MEDIA_SPACES_UUIDS","group":"SEARCH_FILES","type":"QString"},"match":"EQUAL_TO","search":"{)" +
                kOnline + R"(}"},)" +
                R"({"field":{"fixed_field":"DIR","group":"SEARCH_FILES","type":"QString"},"match":"EQUAL_TO","search":""}]})")
      << "without sub-folders, the DIR clause names the folder itself";

   browse.includeSubFolders_ = true;
   // Drops the kept results so that the next call sends a search of its own, which back() then
   // picks out.
   repository_->clearCachedSearches();
   repository_->getFiles(browse, false);
   const nlohmann::json body = nlohmann::json::parse(sarn_.requestsTo("POST search/cached").back().body);
   // Of the two filters above, the DIR one goes and the space one stays.
   EXPECT_EQ(body["filters"].size(), 1u) << "the whole space";
}

TEST_F(RepositoryBrowseTest, CreatingAFolderPutsItsEscapedPathAndTellsListeners)
{
   Events events;
   // The callback holds a plain pointer to events. Since events is declared before the guard, it
   // is destroyed after it and outlives the registration. The 256 passed here is the type that the
   // expected notices begin with.
   const Zb::Ptr<Zb::Guard> guard = connection()->addListener(
      Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new MethodCallback<Events, NotifyMsg, int>(&events, &Events::hear)), 256);
   const MediaSpaceFolder root(wide(kOnline), L"Online");
   const MediaSpaceFolder day(wide(kOnline), L"Online", L"day 1");
   EXPECT_TRUE(repository_->createFolder(root, L"new"));
   EXPECT_TRUE(repository_->createFolder(day, L"a/b"));
   // The server records the decoded paths, so the escaping can't be seen here; the request target
   // below shows it.
   EXPECT_EQ(sarn_.createdFolders(), (std::vector<std::string>{std::string(kOnline) + "/new", std::string(kOnline) + "/day 1/a/b"}));
   // The slash between "day 1" and the new name stays a separator, while the one within "a/b"
   // becomes %2F.
   EXPECT_EQ(sarn_.requestsTo("PUT admin/mediaspaces/").back().target,
             std::string("/api/v2/admin/mediaspaces/") + kOnline + "/folders/day%201/a%2Fb")
      << "a '/' in the name stays inside the name";
   // The notice carries the unescaped path of the new folder, but the name is that of its space.
   EXPECT_EQ(events.heard, (std::vector<std::string>{"256 " + std::string(kOnline) + "/new Online",
                                                     "256 " + std::string(kOnline) + "/day 1/a/b Online"}));

   // Three ways to fail: an empty name, a folder without a space, and a refusal by the server. The
   // first two are tried before failNext() is armed, so they have to fail without its help.
   EXPECT_FALSE(repository_->createFolder(root, L""));
   EXPECT_FALSE(repository_->createFolder(MediaSpaceFolder(), L"x"));
   sarn_.failNext("PUT admin/mediaspaces/", replyOf(500, "no"));
   EXPECT_FALSE(repository_->createFolder(root, L"refused"));
   EXPECT_EQ(events.heard.size(), 2u) << "no notice for a folder not made";
}

TEST_F(RepositoryBrowseTest, RightsNeedAConnectionAndTheFeature)
{
   EXPECT_FALSE(repository_->isUploadAllowed()) << "jane has no upload right";
   sarn_.addUser({"uploader", "pw", {"browse", "fable"}, {"upload", "create_disk_folders"}, true, false});
   // Rights belong to the signed-in user, so the new user has to replace jane before they are
   // read.
   repository_->signOut();
   ASSERT_EQ(repository_->signIn(Credentials(L"uploader", L"pw")), 0);
   EXPECT_TRUE(repository_->isUploadAllowed());
   EXPECT_TRUE(repository_->isFolderCreationAllowed());
   EXPECT_FALSE(repository_->isDeleteAllowed());
   repository_->disconnect();
   // The same user had this right a moment ago; losing the connection is enough to take it away.
   EXPECT_FALSE(repository_->isUploadAllowed());
   std::vector<LightweightString<wchar_t>> none;
   LoggerHandle logger;
   // The file list is empty as well, yet the result is the error for the missing space and not a
   // success with nothing to do.
   EXPECT_EQ(repository_->uploadFiles(none, MediaSpaceFolder(), logger), 2002) << "no media space";
}

// Each right is the one feature of its own name: a user given only that feature has only
// that right.
TEST_F(RepositoryBrowseTest, EachRightIsItsOwnFeature)
{
   // The order must match that of the rights read in the loop, since the index of the feature is
   // also the index of the one right expected to be true.
   const char* const features[] = {"upload", "download", "delete_all_files", "create_disk_folders"};
   for (std::size_t i = 0; i < std::size(features); ++i) {
      SCOPED_TRACE(features[i]);
      const std::string user = "user" + std::to_string(i);
      sarn_.addUser({user, "pw", {"browse", "fable"}, {features[i]}, true, false});
      // Each pass signs in a new user, so no right carries over from the pass before.
      repository_->signOut();
      ASSERT_EQ(repository_->signIn(Credentials(wide(user), L"pw")), 0);
      const std::vector<bool> rights{repository_->isUploadAllowed(), repository_->isDownloadAllowed(),
                                     repository_->isDeleteAllowed(), repository_->isFolderCreationAllowed()};
      std::vector<bool> expected(std::size(features), false);
      // For i = 2, "delete_all_files", this gives {false, false, true, false}.
      expected[i] = true;
      EXPECT_EQ(rights, expected);
   }
}

TEST_F(RepositoryBrowseTest, TheProjectsTemplateIsItsOptionWhileTheServerHasIt)
{
   // News has a logs field and Sport has only an assets field, so the number of logging fields
   // shows which template is in force: 1 for News, 0 for Sport.
   sarn_.setCustomMetadataConfigurations(R"([
    {"name":"News","is_enabled":true,"is_public":true,"is_default":true,"fields":[
      {"extends":"logs","type":"QString","name":"Beat","uuid":"u-beat","db_key":"f2"}]},
    {"name":"Sport","is_enabled":true,"is_public":true,"fields":[
      {"extends":"assets","type":"QString","name":"Team","uuid":"u-team","db_key":"f3"}]}])");
   connection()->getCustomMetadata(true);
   // Clears any template left in the options by an earlier test; otherwise the default could not
   // show through.
   EditManager::ProjOpts() = configb();
   EXPECT_EQ(narrow(repository_->getCustomAttributeTemplate()), "News") << "no option: the server's default";
   EXPECT_EQ(repository_->getCustomLoggingMetadata().size(), 1u);
   repository_->setCustomAttributeTemplate(L"Sport");
   EXPECT_EQ(narrow(repository_->getCustomAttributeTemplate()), "Sport");
   EXPECT_TRUE(repository_->getCustomLoggingMetadata().empty());
   repository_->setCustomAttributeTemplate(L"Gone");
   // A chosen name that can't be found gives an empty one and does not fall back to the default,
   // News.
   EXPECT_EQ(narrow(repository_->getCustomAttributeTemplate()), "") << "a template the server no longer has";
   EXPECT_EQ(repository_->getCustomAttributeTemplates().size(), 2u);
   EditManager::ProjOpts() = configb(); // later searches of this process name no template
}

TEST_F(RepositoryBrowseTest, ATemplatesPicturesAreKeptOnlyUnderPlainFileNames)
{
   sarn_.setCustomMetadataConfigurations(R"([
    {"name":"News","is_enabled":true,"is_public":true,"is_default":true,"fields":[
      {"extends":"assets","type":"QString","name":"Mood","uuid":"u-mood","db_key":"f1",
       "allowed_values":{"values":[{"value":"calm","thumbnail":"calm.png"},{"value":"odd","thumbnail":"../odd.png"}]}}]}])");
   // The server's stored images are served by name.
   sarn_.addListedUser("someone", "Someone", "calm.png", "calm picture");
   // The image exists on the server under its plain name, so its absence from disk later isn't due
   // to a missing source.
   sarn_.addListedUser("other", "Other", "odd.png", "escaped picture");
   connection()->getCustomMetadata(true);
   EditManager::ProjOpts() = configb();
   const std::string folder = narrow(getProjectSpaceResourcesDir());
   // The folder string ends in a separator, so the first parent_path() only removes that and the
   // second goes up a level: "space/res/" becomes "space/res", then "space". The resources folder
   // itself is left for handleTemplateChange() to create.
   std::filesystem::create_directories(std::filesystem::path(folder).parent_path().parent_path()); // the space
   repository_->handleTemplateChange();
   EXPECT_EQ(readFile(folder + "calm.png"), "calm picture");
   EXPECT_FALSE(std::filesystem::exists(folder + "../odd.png")) << "a name that leaves the folder is not used";
   // One request for two pictures: the name with "../" is turned down before it is fetched, not
   // merely before it is saved.
   EXPECT_EQ(sarn_.requestsTo("GET files/").size(), 1u);
   const std::vector<LogAttribute> visible = repository_->getVisibleCustomAttributes();
   ASSERT_EQ(visible.size(), 1u);
   EXPECT_EQ(visible[0].getFlags() & 1u, 1u) << "the current template's field is shown";
}

TEST_F(RepositoryBrowseTest, TheServersProjectsCarryTheSpacesCustomFields)
{
   sarn_.setCustomMetadataConfigurations(R"([
    {"name":"News","is_enabled":true,"is_public":true,"is_default":true,"fields":[
      {"extends":"assets","type":"QString","name":"Mood","uuid":"u-mood","db_key":"f1"},
      {"extends":"logs","type":"QString","name":"Beat","uuid":"u-beat","db_key":"f2"}]}])");
   // Promo has no project_uuid, to show that such a project is still listed.
   sarn_.setProjects(R"([{"name":"Trailer","project_uuid":"0a000000-0000-4000-8000-000000000001"},{"name":"Promo"}])");
   connection()->getCustomMetadata(true);
   EditManager::ProjOpts() = configb();
   const std::vector<Zb::Ptr<Zb::ProjectSummary>> projects = repository_->getProjects(L"ignored");
   ASSERT_EQ(projects.size(), 2u);
   EXPECT_EQ(narrow(projects[0]->name_), "Trailer");
   EXPECT_EQ(projects[0]->cookie_.kind(), 'U');
   EXPECT_EQ(projects[1]->cookie_, Cookie('U', Zb::UUID(), 0)) << "no uuid: the invalid uuid's cookie";
   // Mood and Beat both count here, whichever kind of item they extend.
   EXPECT_EQ(projects[0]->assetMetadata_.size(), 2u) << "every custom field of the space";
   // Only Beat counts, as the one field that extends logs.
   EXPECT_EQ(projects[0]->markerMetadata_.size(), 1u) << "the marker fields of the current template";

   repository_->signOut();
   EXPECT_TRUE(repository_->getProjects(L"").empty()) << "nobody signed in";
}
