/*
 * Checks what the permissions manager lets a user change, create, import and export, how it
 * handles sequence owners, user pictures and locked sequences, and how the update checker judges
 * the server's builds. Tests on SarnSpaceTest run with the current project space switched to a
 * server space and sign in where they need the server. The rights and the current project space
 * belong to the process, so a change there outlives the test unless it is put back. An owner set
 * through the manager is sent to the server and recorded on the edit, and that record decides
 * whether the next change is sent.
 */
#include "SarnFixture.h"
#include "outside/editing/ConvertCookie.h"
#include "outside/editing/CurrentProject.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/EditModifier.h"
#include "outside/editing/ExtIDMgr.h"
#include "outside/editing/Oledb.h"
#include "outside/editing/ProjectPaths.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/importexport/RepositorySyncer.h"
#include "zbd/Sarn/server/PermissionsManager.h"
#include "zbd/Sarn/server/SoftwareUpdateChecker.h"

#include "support/FixedPortTurn.h"
#include "support/OnExit.h"

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

using namespace ZbTest;

namespace {

// A test in the Sarn server space of the fake (server id "srv"), as user jane.
class SarnSpaceTest : public SarnTest
{
protected:
   // The base SetUp comes first because the fake server's port is needed for the address. The
   // server's details are stored and the projects folder is made before the switch, and the space
   // is then recognised as remote from its path alone.
   void SetUp() override
   {
      SarnTest::SetUp();
      former_ = ProjectSpacesManager::getCurrentProjectSpace();
      ServerSpace space;
      space.addresses_.push_back({L"127.0.0.1", uint16_t(sarn_.port())});
      space.serverID_ = L"srv";
      space.folder_ = RepositorySyncer::getServerSpaceLocation(L"Sarn", L"srv");
      ASSERT_TRUE(RepositorySyncer::setServerSpaceDetails(L"Sarn", space));
      const LightweightString<wchar_t> projects = RepositorySyncer::getLocalProjectsLocation(L"Sarn", L"srv", L"jane");
      std::filesystem::create_directories(narrow(projects));
      ASSERT_TRUE(ProjectSpacesManager::setCurrentProjectSpace(projects));
      ASSERT_EQ(ProjectSpacesManager::getCurrentProjectSpaceType(), ProjectSpacesManager::eRemote);
   }

   // The former space comes back after the base fixture has cleaned up, so that cleanup still runs
   // in the space the test used.
   void TearDown() override
   {
      SarnTest::TearDown();
      ProjectSpacesManager::setCurrentProjectSpace(former_);
   }

   // The project space that was current before the test, kept because the setting is shared by the
   // process.
   LightweightString<wchar_t> former_;
};

} // namespace

// The check always asks port 8006, so it gets a fake server of its own there (trusted beside
// the fixture's).
TEST_F(SarnSpaceTest, UpdateCheckComparesTheServersFirstBuildWithThisOne)
{
   const FixedPortTurn turn(8006);
   std::unique_ptr<SarnServer> fixed;
   try {
      // The constructor throws if it can't have the port; the test is then skipped, since a busy
      // port says nothing about the checker.
      fixed = std::make_unique<SarnServer>(8006);
   } catch (const std::runtime_error&) {
      GTEST_SKIP() << "port 8006 is in use on this machine";
   }
   trust(fixed->authorityPem());
   ServerSpace space = RepositorySyncer::getServerSpaceDetails(L"Sarn", L"srv");
   // The stored port is 0, so requests that still arrive show that the checker takes just the host
   // from the server's details.
   space.addresses_ = {{L"127.0.0.1", 0}};
   ASSERT_TRUE(RepositorySyncer::setServerSpaceDetails(L"Sarn", space));
   SarnServer& sarn = *fixed;

   ZbSarn::SoftwareUpdateChecker checker;
   EXPECT_EQ(checker.getResourceType(), 999u);
   struct Case
   {
      const char* builds;
      const char* build;
      bool newer;
   };
   // Only the first entry of the list counts, so the second one in the 132344 case is ignored. The
   // same build as this one is not newer, text that is no number is kept but never newer, and an
   // empty list gives an empty build. "-5" becomes 4294967291 in 32 unsigned bits, which is above
   // 132343.
   const Case cases[] = {
      {R"([{"build":"132343","version":"14.7.3"}])", "132343", false},
      {R"([{"build":"132344","version":"14.7.4"},{"build":"1"}])", "132344", true},
      {R"([{"build":"abc"}])", "abc", false},
      {R"([{"version":"15"}])", "", false},
      {R"([{"build":"-5"}])", "-5", true}, // kept: compared unsigned in 32 bits
      {R"([])", "", false},
   };
   for (const Case& each : cases) {
      SCOPED_TRACE(each.builds);
      sarn.setClientBuilds(each.builds);
      const iSoftwareUpdateChecker::UpdateDetails details = checker.checkForUpdates();
      EXPECT_EQ(narrow(details.build_), each.build);
      EXPECT_EQ(details.updateAvailable_, each.newer);
   }
   sarn.setClientBuilds(R"([{"build":"140000","version":"15.0"}])");
   const iSoftwareUpdateChecker::UpdateDetails details = checker.checkForUpdates();
   EXPECT_EQ(narrow(details.version_), "15.0");
   // The download address is built from the host without a port.
   EXPECT_EQ(narrow(details.downloadURL_), "http://127.0.0.1");
   const std::vector<HTTPTestRequest> asked = sarn.requestsTo("GET admin/clients");
   ASSERT_FALSE(asked.empty());
   EXPECT_NE(asked.back().target.find("product=fable&platform=mac"), std::string::npos) << asked.back().target;

   std::filesystem::create_directories(homeFile("local-space"));
   ASSERT_TRUE(ProjectSpacesManager::setCurrentProjectSpace(wide(homeFile("local-space")), ProjectSpacesManager::eLocal));
   // Counted after the switch to a local space, so any further request must come from the checker.
   const std::size_t before = sarn.requests().size();
   EXPECT_FALSE(checker.isActive());
   EXPECT_FALSE(checker.checkForUpdates().updateAvailable_);
   EXPECT_EQ(sarn.requests().size(), before) << "nothing is sent outside a Sarn space";
}

TEST(SarnPermissions, AttributeChangesFollowTheItemKind)
{
   ZbSarn::PermissionsManager manager;
   struct Case
   {
      char kind;
      int attribute;
      const wchar_t* value;
      bool allowed;
   };
   // Attribute 1 of an 'E' item may be changed but not emptied, while its attribute 7 may be
   // empty. For a 'D' item attribute 1 is refused even with a value. The empty value that 'E'
   // refuses is allowed for 'P', so the rule depends on the cookie's kind.
   const Case cases[] = {
      {'E', 1, L"", false},  {'E', 1, L"new name", true}, {'E', 7, L"", true},
      {'D', 1, L"x", false}, {'D', 7, L"x", true},        {'P', 1, L"", true},
   };
   for (const Case& each : cases)
      EXPECT_EQ(
         manager.isModificationAllowed(Cookie(each.kind, 5), LogAttribute(LogAttribute::eType(each.attribute)), each.value),
         each.allowed)
         << each.kind << " " << each.attribute;
   EXPECT_FALSE(manager.canTranferOwnership());
   EXPECT_FALSE(manager.isCustomMetadataDefinitionAllowed());
   EXPECT_TRUE(manager.canImport(1) && manager.canImport(3) && !manager.canImport(2));
}

TEST(SarnPermissions, RightsTellListenersOnlyWhenTheyChange)
{
   ZbSarn::PermissionsManager manager;
   struct Counter
   {
      int told = 0;
      int heard(const NotifyMsg&) { return ++told; }
   } counter;
   const int& told = counter.told;
   // The callback holds a plain pointer to counter, so counter is declared before guard and
   // outlives it.
   const Zb::Ptr<Zb::Guard> guard = manager.addListener(
      Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new MethodCallback<Counter, NotifyMsg, int>(&counter, &Counter::heard)));
   // The rights are the process's: the tests after this one find them as they were.
   const ZbTest::OnExit rightsBack([] {
      ZbSarn::PermissionsManager::setLocalExportAllowed(false);
      ZbSarn::PermissionsManager::setMetadataWriteAccess(true);
   });
   // Whether this call sends a notice depends on the state that earlier tests left, so the count
   // is read only after it. From then on the state is known to be true.
   ZbSarn::PermissionsManager::setMetadataWriteAccess(true);
   const int before = told;
   ZbSarn::PermissionsManager::setMetadataWriteAccess(true);
   EXPECT_EQ(told, before) << "unchanged";
   ZbSarn::PermissionsManager::setMetadataWriteAccess(false);
   EXPECT_EQ(told, before + 1);
   ZbSarn::PermissionsManager::setLocalExportAllowed(true);
   EXPECT_EQ(told, before + 1) << "local export is stored without a notice";
   // Even with local export allowed the format still matters: MOV and type 3 pass, WMV and type 2
   // do not.
   EXPECT_TRUE(manager.canExport(LightweightString<char>("MOV")));
   EXPECT_FALSE(manager.canExport(LightweightString<char>("WMV")));
   EXPECT_TRUE(manager.canExport(3) && !manager.canExport(2));
}

TEST_F(SarnSpaceTest, TheEditingCapabilityNeedsTheFableApplication)
{
   ZbSarn::PermissionsManager manager;
   // joe is given just "browse", so the bit of value 8 must be missing from his capabilities.
   sarn_.addUser({"joe", "pw", {"browse"}, {}, true, false});
   signIn("joe", "pw");
   EXPECT_EQ(manager.getCaps() & 8u, 0u);
   // The first user is signed out and disconnected before the second signs in, so the same manager
   // has to answer from the new session and not from what it knew of joe.
   connection()->signOut();
   connection()->disconnect();
   signIn();
   EXPECT_EQ(manager.getCaps() & 8u, 8u);
   EXPECT_EQ(narrow(manager.getCurrentUser().userName_), "jane");
}

TEST_F(SarnSpaceTest, UserPicturesAreStoredOnlyUnderPlainNames)
{
   ZbSarn::PermissionsManager manager;
   // The picture is stored under the user's name, not the server's file name: "jane-face.png"
   // becomes "jane.png". The next two users carry "../" in the user name and in the picture's
   // name, and the last has no picture.
   sarn_.addListedUser("jane", "Jane Doe", "jane-face.png", "PNG bytes");
   sarn_.addListedUser("../joe", "Joe", "joe.png", "joe bytes");
   sarn_.addListedUser("ann", "Ann", "../../ann.png", "ann bytes");
   sarn_.addListedUser("bob", "Bob", "", "");
   signIn();
   const std::vector<iPermissionsManager::User> users = manager.getUserList();
   // Users whose picture is refused or absent still appear in the list; they just have an empty
   // picture path.
   ASSERT_EQ(users.size(), 4u);
   EXPECT_EQ(narrow(users[0].fullName_), "Jane Doe");
   EXPECT_EQ(narrow(users[0].picture_), narrow(getProjectSpaceResourcesDir()) + "jane.png");
   EXPECT_EQ(readFile(narrow(users[0].picture_)), "PNG bytes");
   for (unsigned i = 1; i < 4; ++i)
      EXPECT_TRUE(users[i].picture_.empty()) << narrow(users[i].userName_);

   sarn_.addListedUser("zed", "Zed", "", "");
   EXPECT_EQ(manager.getUserList().size(), 4u) << "kept until the next sign-in";
}

TEST_F(SarnSpaceTest, SequenceOwnershipIsAcquiredAndReleasedOnTheServer)
{
   ZbSarn::PermissionsManager manager;
   signIn();
   // The project, the sequence log type and the external id are set before the owner changes, so
   // that the edit stands for a sequence on the server; the id 77 is the one that appears in the
   // request paths.
   connection()->setCurrentProjectID(ZbSarn::DatabaseID{3});
   const Cookie cookie = EditManager::newEditCookie();
   const EditModifier made = EditManager::makeNewClip(1, 2, 10, Zb::FrameRate(25), cookie);
   ASSERT_TRUE(made);
   made->content().setLogType(eLogSequence);
   ExtIDMgr::associate(cookie, L"Sarn", L"type=2|id=77");

   // A name as owner sends acquire, and kNoOwner sends release and leaves the edit with an empty
   // owner.
   manager.setOwner(cookie, L"jane", 0, false);
   manager.setOwner(cookie, iPermissionsManager::kNoOwner, 0, false);
   const std::vector<HTTPTestRequest> puts = sarn_.requestsTo("PUT database/sequences/77/");
   ASSERT_EQ(puts.size(), 2u);
   EXPECT_NE(puts[0].target.find("/77/acquire"), std::string::npos);
   EXPECT_NE(puts[1].target.find("/77/release"), std::string::npos);
   EXPECT_TRUE(EditManager::openEdit(cookie)->getOwner().empty());

   // The edit's owner is already empty after the release, so the manager finds no change and the
   // request count stays at two.
   manager.setOwner(cookie, iPermissionsManager::kNoOwner, 0, false);
   EXPECT_EQ(sarn_.requestsTo("PUT database/sequences/77/").size(), 2u) << "the owner already recorded: nothing sent";
}

TEST_F(SarnSpaceTest, EachChangeOfASequencesOwnerIsLoggedOnceWithBothOwners)
{
   ZbSarn::PermissionsManager manager;
   signIn();
   connection()->setCurrentProjectID(ZbSarn::DatabaseID{3});
   const Cookie cookie = EditManager::newEditCookie();
   const EditModifier made = EditManager::makeNewClip(1, 2, 10, Zb::FrameRate(25), cookie);
   ASSERT_TRUE(made);
   made->content().setLogType(eLogSequence);
   made->setName(L"Trailer", false);
   ExtIDMgr::associate(cookie, L"Sarn", L"type=2|id=78");

   // Capture starts after the setup, so that it holds what the owner changes print.
   testing::internal::CaptureStderr();
   manager.setOwner(cookie, L"bob", 0, false);
   // bob is the recorded owner by now, so this call logs nothing: four calls make three lines.
   manager.setOwner(cookie, L"bob", 0, false);
   // This change bypasses setOwner, yet must be logged in the same form and leave jane recorded,
   // as the "from jane" of the last line shows.
   ZbSarn::PermissionsManager::sarnSetOwner(EditManager::openEdit(cookie), L"jane");
   manager.setOwner(cookie, iPermissionsManager::kNoOwner, 0, false);
   std::istringstream console(testing::internal::GetCapturedStderr());
   std::vector<std::string> lines;
   // Other messages may reach the same stream, so only lines about owners are kept.
   for (std::string line; std::getline(console, line);)
      if (line.find("owner of") != std::string::npos)
         lines.push_back(line);
   // The first line has no "from" part because the sequence had no owner before.
   EXPECT_EQ(lines, (std::vector<std::string>{"Sarn Set owner of Trailer to bob", "Sarn Set owner of Trailer from bob to jane",
                                              "Sarn Set owner of Trailer from jane to nobody"}))
      << "no placeholder, nothing for an owner already recorded, one line per change";
}

TEST_F(SarnSpaceTest, ImagesAndCustomAttributesHaveRulesOfTheirOwn)
{
   ZbSarn::PermissionsManager manager;
   // With both write rights granted, a refusal below can only come from the rules for the item
   // itself.
   ZbSarn::PermissionsManager::setMetadataWriteAccess(true);
   ZbSarn::PermissionsManager::setLockedMetadataWriteAccess(true);
   // A custom attribute of clips only.
   writeFile(narrow(Zb::CurrentProject::getFolder()) + "CustomAttributes.json",
             R"([{"name":"Mood","internal":"mood","type":10001,"logtypes":1}])");
   // Makes an item marked as imported; the still flag is what turns a clip into an image, so clip
   // and image differ in nothing else.
   auto linked = [](eLogType type, bool still) {
      const EditModifier made = EditManager::makeNewClip(1, 0, 10, Zb::FrameRate(25), Cookie());
      made->setLogType(type);
      made->setStill(still);
      made->setImported(true);
      return made->getCookie();
   };
   const Cookie clip = linked(eLogClip, false);
   const Cookie image = linked(eLogClip, true);
   const Cookie subclip = linked(eLogSubclip, false);
   // kind is the kind of modification: 3 changes the given attribute, 17 changes markers, for
   // which the attribute is left at 0.
   struct Case
   {
      const char* item;
      Cookie cookie;
      int32_t kind;
      int attribute;
      bool allowed;
   };
   // An image refuses its name and scene but takes a comment, so the rule is per attribute. The
   // custom attribute is declared for log type 1, which is why the clip accepts it and the subclip
   // does not.
   const Case cases[] = {
      {"clip comment", clip, 3, 7, true},     {"clip custom", clip, 3, 10001, true}, {"subclip custom", subclip, 3, 10001, false},
      {"image comment", image, 3, 7, true},   {"image name", image, 3, 1, false},    {"image scene", image, 3, 4, false},
      {"image markers", image, 17, 0, false}, {"clip markers", clip, 17, 0, true},
   };
   for (const Case& c : cases)
      EXPECT_EQ(manager.isModificationAllowed(c.cookie, EditModification(c.kind, LogAttribute::eType(c.attribute))), c.allowed)
         << c.item;

   EXPECT_FALSE(manager.canCreate(image, eLogType(16))) << "no subclip of an image";
   EXPECT_TRUE(manager.canCreate(clip, eLogType(16)));
   EXPECT_TRUE(manager.canCreate(image, eLogSequence));
   // Log type 4 is refused even for an ordinary clip, so this refusal has nothing to do with
   // images.
   EXPECT_FALSE(manager.canCreate(clip, eLogType(4)));
   // The definition lies in the current project's folder, where later tests would pick it up.
   std::filesystem::remove(narrow(Zb::CurrentProject::getFolder()) + "CustomAttributes.json");
}

TEST_F(SarnSpaceTest, LockedSequencesAreTheOwnedRecordsOfTheObjectTable)
{
   ZbSarn::PermissionsManager manager;
   Zb::ProjectSummary summary(Cookie('U', 0x51));
   // The folder exists but holds no table yet, so the first query has to cope with a missing file
   // and give an empty list.
   ASSERT_TRUE(makeFolders(getProjectDirectory(summary.cookie_, {})));
   EXPECT_TRUE(manager.getLockedSequences(summary).empty()) << "no table";

   oledb table(getObjectTableFile(summary.cookie_, {}), 2147483647, true);
   const Cookie first = Cookie('E', 1), third = Cookie('E', 3);
   // The values passed to addRecord follow the order in which the fields are added here.
   table.addField("name");
   table.addField("owner");
   table.addField("cookie");
   table.addRecord({"Cut \xc3\xa9", "jane", first.asString()});
   // A record with an empty owner is not locked and must be left out, so three records give two
   // locked sequences.
   table.addRecord({"Free", "", Cookie('E', 2).asString()});
   table.addRecord({"Final", "joe", third.asString()});
   ASSERT_TRUE(table.save());

   const std::vector<iPermissionsManager::LockedSequence> locked = manager.getLockedSequences(summary);
   ASSERT_EQ(locked.size(), 2u);
   // The table holds the name as UTF-8, and the two bytes c3 a9 must come out as the single
   // character U+00E9.
   EXPECT_EQ(locked[0].name_, LightweightString<wchar_t>(L"Cut \u00e9"));
   EXPECT_EQ(locked[0].cookie_, first);
   EXPECT_EQ(std::string(locked[0].owner_.c_str()), "jane");
   // The second result is the third record: the order of the table is kept and the free one leaves
   // no gap.
   EXPECT_EQ(locked[1].cookie_, third);
   // The number is the same as before and only the kind differs, so the kind alone makes the list
   // empty.
   EXPECT_TRUE(manager.getLockedSequences(Zb::ProjectSummary(Cookie('I', 0x51))).empty()) << "kind 'I'";

   // The old table goes first, so that the new one at the same path starts without the owner
   // field.
   std::filesystem::remove(narrow(getObjectTableFile(summary.cookie_, {})));
   oledb ownerless(getObjectTableFile(summary.cookie_, {}), 2147483647, true);
   ownerless.addField("name");
   ownerless.addField("cookie");
   ownerless.addRecord({"Cut", first.asString()});
   ASSERT_TRUE(ownerless.save());
   EXPECT_TRUE(manager.getLockedSequences(summary).empty()) << "no \"owner\" field";
}
