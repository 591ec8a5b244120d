/*
 * Checks how a signed-in connection lists the server's media spaces, mounts them as folders and
 * turns a file's location into a path on disk. The fixture makes real share folders under one
 * mount root, and a fake server supplies spaces and mount points as JSON; a test sets these up,
 * signs in, then asks the connection. Mounting goes on in the background, so a test either asks
 * for a location, which waits for the mount, or polls the mount list. The last two tests cover the
 * usage record, a file of uuids, most used first, that orders the mounting.
 */
#include "SarnFixture.h"
#include "outside/editing/ConvertCookie.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/EditModifier.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/importexport/RepositorySyncer.h"
#include "outside/media/Render.h"
#include "outside/media/SystemCache.h"
#include "outside/utility/TextFile.h"
#include "zbd/Sarn/server/MediaSpacePriority.h"
#include "zbd/Sarn/server/SarnClip.h"
#include "zbd/Sarn/server/SarnMount.h"

#include "support/WaitFor.h"

#include <filesystem>

using namespace ZbTest;

namespace {

// The three uuids ascend from kAlpha to kGamma; the usage-record test relies on this where equal
// counts fall back to uuid order.
const char* const kAlpha = "0a000000-0000-4000-8000-00000000000a";
const char* const kBeta = "0b000000-0000-4000-8000-00000000000b";
const char* const kGamma = "0c000000-0000-4000-8000-00000000000c";

class SarnMediaSpaces : public SarnTest
{
protected:
   void SetUp() override
   {
      SarnTest::SetUp();
      root_ = mountSharesIn("volumes");
   }

   // A share folder of the mount root holding one real file.
   std::string share(const std::string& name, const std::string& file, const std::string& bytes)
   {
      std::filesystem::create_directories(root_ + "/" + name);
      return writeFile(root_ + "/" + name + "/" + file, bytes);
   }

   // With refresh false the tests read the list the connection already holds; true makes it build
   // the list anew.
   static std::vector<MountPointInfo> spaces(bool refresh = false)
   {
      return connection()->getMediaSpaces(refresh, LoggerHandle());
   }

   static std::vector<std::string> names(const std::vector<MountPointInfo>& list)
   {
      std::vector<std::string> out;
      for (const MountPointInfo& entry : list)
         out.push_back(narrow(entry.args_.name_));
      return out;
   }

   // A file with a single location, which is all that getPhysicalFileLocation needs to pick a
   // space by uuid and append the path to its mount folder.
   static ZbSarn::RemoteMediaFile fileIn(const char* uuid, const wchar_t* path)
   {
      ZbSarn::RemoteMediaFile file;
      file.locations.insert({L"", wide(uuid), path});
      return file;
   }

   std::string root_;
};

} // namespace

TEST_F(SarnMediaSpaces, AreListedByNameAndMountedAsFoldersWithTheirFiles)
{
   share("beta-share", "clip.mov", "beta bytes");
   share("alpha-share", "clip.mov", "alpha bytes");
   // beta is added before Alpha so that the server's order differs from the sorted order expected
   // below.
   sarn_.addMediaSpace(kBeta, "beta", "beta-share");
   sarn_.addMediaSpace(kAlpha, "Alpha", "alpha-share");
   signIn();

   const std::vector<MountPointInfo> list = spaces();
   EXPECT_EQ(names(list), (std::vector<std::string>{"Alpha", "beta"})) << "sorted ignoring case, whatever the server's order";
   // Stops the test here on a wrong count, since the lines below index the list.
   ASSERT_EQ(list.size(), 2u);
   EXPECT_EQ(narrow(list[0].args_.host_), "storage.test");
   EXPECT_EQ(narrow(list[0].args_.share_), "alpha-share");
   EXPECT_EQ(list[0].args_.flags_, uint32_t(MountPointArgs::eAutoMount));
   EXPECT_EQ(narrow(list[0].args_.credentials_.getUserName()), "jane");

   // Nothing waits for the mounts before this call, so the call itself has to wait until the
   // space's mount has finished; otherwise the location could come back empty.
   const std::string alpha = narrow(connection()->getPhysicalFileLocation(fileIn(kAlpha, L"clip.mov")));
   EXPECT_EQ(alpha, root_ + "/alpha-share/clip.mov");
   EXPECT_EQ(readFile(alpha), "alpha bytes");
   // A leading slash in the location's path is taken as relative to the mount folder, so
   // "/clip.mov" and "clip.mov" name the same file.
   EXPECT_EQ(readFile(narrow(connection()->getPhysicalFileLocation(fileIn(kBeta, L"/clip.mov")))), "beta bytes");
   EXPECT_TRUE(connection()->getPhysicalFileLocation(fileIn(kGamma, L"clip.mov")).empty()) << "no such media space";
   EXPECT_TRUE(connection()->getPhysicalFileLocation(ZbSarn::RemoteMediaFile()).empty()) << "no location";
   EXPECT_EQ(connection()->getMediaSpaceName(wide(kBeta)), L"beta");
   EXPECT_EQ(OSPrivate()->mounts()->getMounts().size(), 2u) << "the connection unmounts its spaces when it ends";

   connection()->disconnect();
   EXPECT_TRUE(OSPrivate()->mounts()->getMounts().empty()) << "the connection unmounts its spaces";
   // The share is an ordinary folder under root_, so its file can still be read by the path kept
   // from before the unmount.
   EXPECT_EQ(readFile(alpha), "alpha bytes") << "unmounting deletes nothing";
   EXPECT_TRUE(spaces().empty());
}

TEST_F(SarnMediaSpaces, AClipFromTheServerTakesEachLocationsKindFromItsMediaSpace)
{
   // The text in more is spliced in just before the closing brace, so it must be empty or begin
   // with a comma.
   auto space = [](const char* uuid, const char* name, const std::string& more) {
      return std::string("{\"uuid\":\"") + uuid + "\",\"name\":\"" + name + "\"" + more + "}";
   };
   sarn_.setMediaSpaces({space(kAlpha, "Near", ",\"nearline\":true"), space(kBeta, "Vault", ",\"archive\":true"),
                         space(kGamma, "On", "")});
   signIn();
   auto location = [](const char* uuid, const char* path) {
      return std::string("{\"file_id\":5,\"media_space_uuid\":\"") + uuid + "\",\"callerpath\":\"" + path + "\"}";
   };
   // The locations are sent in the order nearline, archive, online, unknown, so the expected order
   // can't come from the server. The uuid starting with 0d is in no media space and must fall back
   // to kind 1.
   sarn_.addClip(77, 177,
                 R"("metadata":{"clip_name":"Spread"},"video":[{"file_id":5,"file":{"locations":[)" + location(kAlpha, "n.mov") +
                    "," + location(kBeta, "v.mov") + "," + location(kGamma, "o.mov") + "," +
                    location("0d000000-0000-4000-8000-00000000000d", "u.mov") + "]}}]");
   const Zb::Ptr<ZbSarn::Clip> clip = connection()->getServer().getClip(ZbSarn::DatabaseID(77), false);
   ASSERT_TRUE(clip);
   // Guards the call of front() below, which is undefined on an empty container.
   ASSERT_EQ(clip->getMediaFiles().size(), 1u);
   std::vector<std::string> kinds;
   // Each entry is the kind's number and the path, in the container's own order: 1 is online, 2
   // nearline and 3 archive.
   for (const ZbSarn::RemoteMediaFile::Location& each : clip->getMediaFiles().front().locations)
      kinds.push_back(std::to_string(each.kind) + " " + narrow(each.path));
   EXPECT_EQ(kinds, (std::vector<std::string>{"1 o.mov", "1 u.mov", "2 n.mov", "3 v.mov"}))
      << "online first, an unknown space online, then nearline and archive";
}

TEST_F(SarnMediaSpaces, PathsThatWouldLeaveTheMountFolderGiveNoLocation)
{
   share("alpha-share", "clip.mov", "alpha");
   // This folder's name begins with the name of the mounted one, so a check that merely compared
   // the start of the path text would accept a file in it as lying inside "alpha-share".
   share("alpha-share-2", "secret.mov", "other");
   sarn_.addMediaSpace(kAlpha, "Alpha", "alpha-share");
   signIn();
   spaces();
   // Paths are judged after the dots are resolved: "a/../../alpha-share-2/secret.mov" goes into a,
   // back to the share, up to the root and into the neighbour. "sub/.." ends at the mount folder
   // itself, which is refused too, since it names no file within it.
   for (const wchar_t* path : {L"../alpha-share-2/secret.mov", L"a/../../alpha-share-2/secret.mov", L"..", L"sub/.."})
      EXPECT_TRUE(connection()->getPhysicalFileLocation(fileIn(kAlpha, path)).empty()) << narrow(path);
   // No file of this name was made, so the result also shows that a location is given without the
   // file having to exist.
   EXPECT_FALSE(connection()->getPhysicalFileLocation(fileIn(kAlpha, L"..clip.mov")).empty())
      << "a name that only starts with ..";

   // Device paths match whole path components.
   EXPECT_TRUE(connection()->getMediaSpaceFolder(wide(root_ + "/alpha-share")));
   EXPECT_TRUE(connection()->getMediaSpaceFolder(wide(root_ + "/alpha-share/")));
   // A device path matches when it is the mount's folder or a parent of it, so the root finds the
   // space below it. A partial name such as "alpha" or a path deeper than the folder finds
   // nothing.
   EXPECT_TRUE(connection()->getMediaSpaceFolder(wide(root_)));
   EXPECT_FALSE(connection()->getMediaSpaceFolder(wide(root_ + "/alpha")));
   EXPECT_FALSE(connection()->getMediaSpaceFolder(wide(root_ + "/alpha-share/sub")));
   // The folder that was unmounted is handed back, so the caller can still read its uuid and name
   // although files in it no longer get a location.
   const Zb::Ptr<MediaSpaceFolder> folder = connection()->handleDeviceRemoval(wide(root_ + "/alpha-share"));
   ASSERT_TRUE(folder);
   EXPECT_EQ(narrow(folder->getUUID()), kAlpha);
   EXPECT_EQ(narrow(folder->getName()), "Alpha");
   EXPECT_TRUE(connection()->getPhysicalFileLocation(fileIn(kAlpha, L"clip.mov")).empty()) << "removed device is unmounted";
}

TEST_F(SarnMediaSpaces, MountPointsGiveHostAndShareByTheirSpaceType)
{
   auto space = [](const char* uuid, const char* name, const std::string& more = "") {
      return std::string("{\"uuid\":\"") + uuid + "\",\"name\":\"" + name + "\"" + more + "}";
   };
   // The credentials are inserted as raw JSON and must be a complete object. The structure type is
   // the same for each point; the mxf checks at the end depend on it.
   auto point = [](const char* uuid, const char* type, const std::string& credentials) {
      return std::string("{\"media_space_id\":\"") + uuid + "\",\"space_type\":\"" + type +
             "\",\"space_structure_type\":\"cobaltshare\",\"credentials\":" + credentials + "}";
   };
   // The names start with digits so that sorting by name keeps this order, which lets list[i] be
   // compared with expected[i]. The sixth space is left without a mount point below.
   sarn_.setMediaSpaces({space("01000000-0000-4000-8000-000000000001", "1 local"),
                         space("02000000-0000-4000-8000-000000000002", "2 smb no host", ",\"mount_type\":\"cifs\""),
                         space("03000000-0000-4000-8000-000000000003", "3 orvendale", ",\"archive\":true,\"nearline\":true"),
                         space("04000000-0000-4000-8000-000000000004", "4 orvendale fallback", ",\"nearline\":true"),
                         space("05000000-0000-4000-8000-000000000005", "5 san", ",\"mount_scan_create_proxies\":true"),
                         space("06000000-0000-4000-8000-000000000006", "6 no point",
                               ",\"readonly\":true,\"removed\":\"yes\",\"access_level\":\"browse\""),
                         space("07000000-0000-4000-8000-000000000007", "7 cshare")});
   // A loopback host counts as local and gives no host or share. An empty host keeps its share,
   // "s2", but gets no mount. The fourth point has an empty vesk_ip, so it falls back to smb_share
   // and the server's name: netbiosName is empty, so serverName "srv4" is used rather than the
   // interface address. For generic_san the smb entries are ignored.
   sarn_.setMountPoints(
      {point("01000000-0000-4000-8000-000000000001", "smb", R"({"smb_host":"127.0.0.1","smb_share":"s"})"),
       point("02000000-0000-4000-8000-000000000002", "smb", R"({"smb_host":"","smb_share":"s2"})"),
       point("03000000-0000-4000-8000-000000000003", "orvendale", R"({"vesk_share":"v","vesk_ip":"10.0.0.3"})"),
       point(
          "04000000-0000-4000-8000-000000000004", "orvendale",
          R"({"vesk_share":"v","vesk_ip":"","smb_share":"fs","smb_server":{"interfaces":[{"address":"10.9.9.9"}],"netbiosName":"","serverName":"srv4"}})"),
       point("05000000-0000-4000-8000-000000000005", "generic_san", R"({"smb_host":"h","smb_share":"s"})"),
       point("07000000-0000-4000-8000-000000000007", "cshare", R"({"cshare_workspace":"ws","cshare_host":"10.0.0.7"})")});
   signIn();
   const std::vector<MountPointInfo> list = spaces();
   ASSERT_EQ(list.size(), 7u);

   // What one space should turn into; mount tells whether the entry gets a mount object at all.
   struct Expected
   {
      const char* host;
      const char* share;
      const char* mountType;
      bool mount;
      MountPointInfo::eAccessibility kind;
      uint32_t scanFlags;
   };
   // The second row's type is the space's own mount_type "cifs", which wins over the point's
   // "smb". The third space is marked both archive and nearline, and archive wins. In these rows a
   // mount exists exactly where both host and share are known.
   const Expected expected[] = {
      {"", "", "", false, MountPointInfo::eOnline, 0},
      {"", "s2", "cifs", false, MountPointInfo::eOnline, 0},
      {"10.0.0.3", "v", "orvendale", true, MountPointInfo::eArchive, 0},
      {"srv4", "fs", "orvendale", true, MountPointInfo::eNearline, 0},
      {"", "", "generic_san", false, MountPointInfo::eOnline, MountPointInfo::eScanCreateProxies},
      {"", "", "", false, MountPointInfo::eOnline, 0},
      {"10.0.0.7", "ws", "cshare", true, MountPointInfo::eOnline, 0},
   };
   // The count asserted above equals the number of rows, so the index stays inside expected.
   for (std::size_t i = 0; i < list.size(); ++i) {
      SCOPED_TRACE(narrow(list[i].args_.name_));
      EXPECT_EQ(narrow(list[i].args_.host_), expected[i].host);
      EXPECT_EQ(narrow(list[i].args_.share_), expected[i].share);
      EXPECT_EQ(narrow(list[i].mountType_), expected[i].mountType);
      EXPECT_EQ(bool(list[i].mount_), expected[i].mount);
      EXPECT_EQ(list[i].accessibility_, expected[i].kind);
      EXPECT_EQ(list[i].scanFlags_, expected[i].scanFlags);
   }
   EXPECT_TRUE(list[0].args_.structureType_.empty()) << "a local host keeps empty mount arguments";
   // The sixth space has no mount point, so these flags come from the space's own JSON; "removed"
   // is the string "yes" there and still reads as true.
   EXPECT_TRUE(list[5].readOnly_ && list[5].removed_ && list[5].browseOnly_);
   EXPECT_FALSE(list[0].readOnly_ || list[0].removed_ || list[0].browseOnly_);
   // Asking for an unknown uuid gives an entry with an empty uuid, which is how a caller can tell
   // that nothing was found.
   EXPECT_TRUE(connection()->getMediaSpace(L"99000000-0000-4000-8000-000000000099").args_.uuid_.empty());

   // Neither share exists under the mount root: the mounts fail and their locations are empty.
   EXPECT_TRUE(list[2].mount_->mountLocation().empty());
   EXPECT_FALSE(list[2].mount_->isAcceptable(L"a.mov")) << "cobaltshare takes only mxf";
   EXPECT_TRUE(list[2].mount_->isAcceptable(L"a.mxf"));
   // The extension is compared without regard to case.
   EXPECT_TRUE(list[2].mount_->isAcceptable(L"a.MXF"));
}

TEST_F(SarnMediaSpaces, AutomaticMountingOffClearsTheFlagWord)
{
   sarn_.addMediaSpace(kAlpha, "Alpha", "alpha-share");
   setGlobal("mount_media_drives", "0");
   signIn();
   EXPECT_EQ(spaces().at(0).args_.flags_, 0u);
   // The setting changes while the connection stays signed in, and the refreshed list follows it,
   // so no new sign-in is needed.
   setGlobal("mount_media_drives", "1");
   EXPECT_EQ(spaces(true).at(0).args_.flags_, uint32_t(MountPointArgs::eAutoMount)) << "read at every use";
}

TEST_F(SarnMediaSpaces, ChangeNoticesUpdateTheList)
{
   share("alpha-share", "clip.mov", "alpha");
   sarn_.addMediaSpace(kAlpha, "Alpha", "alpha-share");
   signIn();
   // Makes sure the list has been fetched before the requests are counted, so that a later fetch
   // can only be due to a notice.
   spaces();
   const std::size_t listed = sarn_.requestsTo("GET admin/mediaspaces").size();

   EXPECT_EQ(connection()->handleMediaSpaceUpdated(wide(kGamma)), 0) << "not in the list";
   // Neither notice may lead to a request: an unknown uuid has no entry to update, and text that
   // is no uuid must not end up in a request path. The next line proves that none was sent.
   EXPECT_EQ(connection()->handleMediaSpaceUpdated(L"../../admin/users"), 0) << "not a uuid";
   EXPECT_TRUE(sarn_.requestsTo("GET admin/mountpoints/").empty());

   // The mount point's JSON has its own keys, media_space_name and read_only, where the list's
   // JSON uses name and readonly; the update has to carry them over to the same entry.
   sarn_.setMountPoint(kAlpha, R"({"media_space_name":"Alpha renamed","read_only":true})");
   // The result tells what changed: 1024 for an update, 256 for an added space, 512 for a deleted
   // one and 0 for nothing.
   EXPECT_EQ(connection()->handleMediaSpaceUpdated(wide(kAlpha)), 1024);
   EXPECT_EQ(connection()->getMediaSpaceName(wide(kAlpha)), L"Alpha renamed");
   EXPECT_TRUE(connection()->getMediaSpace(wide(kAlpha)).readOnly_);

   EXPECT_EQ(connection()->handleMediaSpaceUpdated(L""), 1024);
   // The count grows by one over both updates, so the earlier notice with a uuid updated its entry
   // without fetching the whole list.
   EXPECT_EQ(sarn_.requestsTo("GET admin/mediaspaces").size(), listed + 1) << "an empty uuid refetches";

   sarn_.addMediaSpace(kBeta, "beta", "beta-share");
   EXPECT_EQ(connection()->handleMediaSpaceAdded(wide(kBeta)), 256);
   EXPECT_EQ(spaces().size(), 2u);

   // Getting a location proves that the space is mounted before it is deleted; without this the
   // loop over the mounts below could pass because nothing had been mounted yet.
   ASSERT_FALSE(connection()->getPhysicalFileLocation(fileIn(kAlpha, L"clip.mov")).empty());
   EXPECT_EQ(connection()->handleMediaSpaceDeleted(wide(kAlpha)), 512);
   // The space left the list with the first notice, so a repeated notice changes nothing and is
   // harmless.
   EXPECT_EQ(connection()->handleMediaSpaceDeleted(wide(kAlpha)), 0);
   EXPECT_EQ(names(spaces()), std::vector<std::string>{"beta"});
   for (const Zb::Ptr<iMount>& mount : OSPrivate()->mounts()->getMounts())
      EXPECT_NE(narrow(mount->mountLocation()), root_ + "/alpha-share") << "the deleted space's mount is unmounted, not leaked";
   EXPECT_EQ(readFile(root_ + "/alpha-share/clip.mov"), "alpha");
}

TEST(SarnMount, AbandonedMountsReleaseTheirWaiters)
{
   MountPointArgs args;
   args.host_ = L"storage.test";
   args.share_ = L"nowhere";
   // Each entry gets a mount object of its own; the copies passed to the thread refer to these
   // same objects, so the waits below see what the thread did with them.
   std::vector<MountPointInfo> list(3);
   for (MountPointInfo& entry : list)
      entry.mount_ = Zb::Ptr<iMount>(new ZbSarn::Mount(args, L"generic"));
   {
      // The inner scope ends the thread before the waits below, so its end must also release any
      // mount it has not reached.
      ZbSarn::MountThread thread;
      thread.start(list);
      // The new list holds just the first entry. The other two may still be unmounted at this
      // point and would leave their waiters blocked for good if replacing the list did not release
      // them; the test would then hang rather than fail.
      thread.start(std::vector<MountPointInfo>(list.begin(), list.begin() + 1)); // the list replaced
   }
   for (const MountPointInfo& entry : list)
      EXPECT_TRUE(entry.mount_->mountLocation().empty()) << "returns: mounted (and failed) or abandoned";

   // This mount is never given to a thread, so unmount() alone has to release a caller of
   // mountLocation().
   ZbSarn::Mount never(args, L"cobaltstyle");
   never.unmount();
   EXPECT_TRUE(never.mountLocation().empty());
}

TEST_F(SarnMediaSpaces, TheProjectsUsageRecordOrdersTheMounts)
{
   for (const char* name : {"a", "b", "c"})
      share(std::string(name) + "-share", "clip.mov", name);
   sarn_.addMediaSpace(kAlpha, "A", "a-share");
   sarn_.addMediaSpace(kBeta, "B", "b-share");
   sarn_.addMediaSpace(kGamma, "C", "c-share");
   // In the lobby (no project open in the tests) the last project used gives the record.
   const Cookie project('P', 42);
   std::filesystem::create_directories(narrow(getProjectsBaseDirectory()));
   EditManager::setLastUsedProject(ProjectSpacesManager::getCurrentProjectSpace(), project);
   const std::string file = narrow(ZbSarn::MediaSpacePriority::getUsageFilename(project));
   std::filesystem::create_directories(std::filesystem::path(file).parent_path());
   // The record names B, an unknown uuid, then A. B and A are mounted in that order, the unknown
   // one is passed over, and C, which the record lacks, comes last. It must be written before the
   // sign-in that starts the mounting.
   writeFile(file, std::string(kBeta) + "\n99000000-0000-4000-8000-000000000099\n" + kAlpha + "\n");

   signIn();
   EXPECT_EQ(names(spaces()), (std::vector<std::string>{"A", "B", "C"})) << "the held list keeps name order";
   // Mounts are added one by one in the background, so their order can be read only when all three
   // are there.
   ASSERT_TRUE(waitFor([] { return OSPrivate()->mounts()->getMounts().size() == 3; }));
   std::vector<std::string> order;
   for (const Zb::Ptr<iMount>& mount : OSPrivate()->mounts()->getMounts())
      order.push_back(std::filesystem::path(narrow(mount->mountLocation())).filename().string());
   EXPECT_EQ(order, (std::vector<std::string>{"b-share", "a-share", "c-share"}))
      << "in the lobby the last project's record decides";
}

TEST_F(SarnMediaSpaces, LeavingAProjectRecordsTheSpacesOfItsShotsMostUsedFirst)
{
   sarn_.addMediaSpace(kBeta, "B", "b-share");
   sarn_.addMediaSpace(kAlpha, "A", "a-share");
   signIn();
   // No project is open, and the record saved in that state is the one of this cookie.
   const std::string usage = narrow(ZbSarn::MediaSpacePriority::getUsageFilename(Cookie('I', 0)));
   std::filesystem::create_directories(std::filesystem::path(usage).parent_path());
   // A record left from before would let the first check pass without anything having been saved.
   std::filesystem::remove(usage);

   // Shots whose media lie in the given spaces ("" for none), linked to their files or not.
   // Items of another log type are added beside the former ones without clearing the cache.
   auto shots = [this](const std::vector<const char*>& spaces, eLogType type = eLogClip, bool linked = true) {
      if (type == eLogClip)
         Render::StillsCache::instance()->clear();
      for (const char* space : spaces) {
         const Cookie shot = EditManager::newEditCookie();
         const EditModifier made = EditManager::makeNewClip(1, 2, 10, Zb::FrameRate(25), shot);
         ASSERT_TRUE(made);
         made->setLogType(type);
         Render::StillsCache::instance()->addItem(shot);
         SystemCache::instance()->setEntry(convertCookie(shot, 'V', 255),
                                           Zb::Ptr<FsysDirectoryEntry>(new FsysDirectoryEntry(
                                              wide(root_ + "/" + (*space ? space : "none") + "/clip.mov"), *space != 0 && linked)));
      }
   };

   // Three shots in A against one in B, so A leads although B's shot was made first and B was
   // added to the server first.
   shots({kBeta, kAlpha, kAlpha, kAlpha});
   ZbSarn::MediaSpacePriority::saveProjectUsage();
   EXPECT_EQ(readFile(usage), std::string(kAlpha) + "\n" + kBeta + "\n");

   shots({kBeta, kAlpha});
   ZbSarn::MediaSpacePriority::saveProjectUsage();
   EXPECT_EQ(readFile(usage), std::string(kAlpha) + "\n" + kBeta + "\n") << "equal counts in ascending uuid order";

   // If the other log types counted, A would have four uses against one for B and would lead the
   // record; instead it must be absent.
   shots({kBeta});
   shots({kAlpha, kAlpha}, eLogSubclip);
   shots({kAlpha, kAlpha}, eLogSequence);
   ZbSarn::MediaSpacePriority::saveProjectUsage();
   EXPECT_EQ(readFile(usage), std::string(kBeta) + "\n") << "subclips and sequences are not shots";

   // The first pass has shots outside any space, the second has shots in A whose files are not
   // found. Either way there is nothing to count, and the old record must not be replaced by an
   // empty one.
   for (const bool inASpace : {false, true}) {
      if (inASpace)
         shots({kAlpha, kAlpha}, eLogClip, false);
      else
         shots({"", ""});
      writeFile(usage, "former\n");
      ZbSarn::MediaSpacePriority::saveProjectUsage();
      EXPECT_EQ(readFile(usage), "former\n") << "no linked media, even in a space: the former record stays";
   }
   // The cache is shared by the process, so shots left in it would be counted by later tests.
   Render::StillsCache::instance()->clear();
}
