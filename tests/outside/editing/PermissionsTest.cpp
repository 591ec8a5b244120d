/*
 * Tests who decides what a user may do with edits and projects. PlainManager shows the answers the
 * iPermissionsManager interface gives by itself; the built-in manager named Local is met when no
 * plug-in is loaded, and a plug-in's manager takes its place while the device driver manager has
 * it loaded. The last test is about convertCookie(), which gives a cookie another kind.
 */
#include "outside/editing/ConvertCookie.h"
#include "outside/editing/iPermissionsManager.h"
#include "outside/plugins/FindPluginResource.h"

#include "support/Files.h"
#include "support/Text.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Overrides only what the interface leaves open, to show the interface's own answers.
class PlainManager : public iPermissionsManager
{
public:
   PlainManager() : iPermissionsManager("Plain") {}
   User getCurrentUser() override { return {}; }
   // The one source of full names here, so finding Ann Example below shows that findUser() goes
   // through this list.
   std::vector<User> getUserList() override
   {
      User ann;
      ann.userName_ = L"ann";
      ann.fullName_ = L"Ann Example";
      return {ann};
   }
   void addUser(const User&) override {}
   bool isDirtiable(const Cookie&) override { return false; }
   bool isModificationAllowed(const Cookie&, const EditModification&) override { return false; }
   bool isModificationAllowed(const Cookie&, const LogAttribute&, const LightweightString<wchar_t>&) override { return false; }
   void setOwner(const Cookie&, const LightweightString<wchar_t>&, int32_t, bool) override {}
   void flushOnProjectChange() override {}
   bool canManageCurrentProjectSpace() override { return false; }
   bool canTranferOwnership() override { return false; }
   bool canModifyProject(Zb::ProjectSummary) override { return false; }
   bool canDeleteProject(Zb::ProjectSummary) override { return false; }
   std::vector<LockedSequence> getLockedSequences(const Zb::ProjectSummary&) override { return {}; }
   bool isCustomMetadataDefinitionAllowed() override { return false; }
   bool canCreateProjects() override { return false; }
   bool canCreate(const Cookie&, eLogType) override { return false; }
   bool canImport(int32_t) override { return false; }
   bool canExport(int32_t) override { return false; }
   bool canExport(const LightweightString<char>&) override { return false; }
   bool isFormatAllowed(uint32_t, const LightweightString<wchar_t>&, int32_t) override { return false; }
   Zb::Ptr<Zb::Guard> addListener(const Zb::Ptr<iCallbackBase<int, NotifyMsg>>&) override { return {}; }
};

} // namespace

TEST(Permissions, TheInterfaceAllowsEditingAndOnlyCuesOfNoSource)
{
   PlainManager manager;
   EXPECT_EQ(manager.getCaps(), 8u);
   // The default isAllowed() looks at the cue's flags: colour and approval do no harm, while one
   // source flag is enough to refuse. The last row has a source flag beside a colour flag and is
   // still refused.
   const struct
   {
      uint32_t flags;
      bool allowed;
   } cases[] = {{0, true},
                {Cue::eColourSet | Cue::eApproved, true},
                {Cue::eSourceQC, false},
                {Cue::eSourceVideoMetadata, false},
                {Cue::eSourceAudioMetadata, false},
                {Cue::eSourceReview | Cue::eColourSet, false}};
   for (const auto& c : cases)
      EXPECT_EQ(manager.isAllowed(Cue(L"m", c.flags), eLogClip), c.allowed) << "flags " << c.flags;
}

TEST(Permissions, FindUserPrefersTheListedUser)
{
   PlainManager manager;
   EXPECT_EQ(ZbTest::narrow(manager.findUser(L"ann").fullName_), "Ann Example");
   // A name not in the list is no error: the result is a user made from the name asked for, with
   // the full name left empty.
   const iPermissionsManager::User stranger = manager.findUser(L"bob");
   EXPECT_EQ(ZbTest::narrow(stranger.userName_), "bob");
   EXPECT_TRUE(stranger.fullName_.empty());
}

TEST(Permissions, WithoutAPluginTheLocalUserMayDoEverything)
{
   iPermissionsManager* manager = iPermissionsManager::instance();
   ASSERT_NE(manager, nullptr);
   EXPECT_EQ(manager, iPermissionsManager::instance()) << "one built-in manager for the process";
   EXPECT_EQ(manager->getManagerName(), LightweightString<char>("Local"));
   EXPECT_EQ(manager->getCurrentUser().role_, 1);
   const Cookie edit('E', 7);
   EXPECT_TRUE(manager->canCreateProjects());
   EXPECT_TRUE(manager->canModifyProject(Zb::ProjectSummary()));
   EXPECT_TRUE(manager->canDeleteProject(Zb::ProjectSummary(Cookie('U', 1))));
   EXPECT_TRUE(manager->isModificationAllowed(edit, EditModification(EditModification::eMarkerChange)));
   EXPECT_TRUE(manager->isModificationAllowed(edit, LogAttribute(LogAttribute::eType(1)), L""));
   // The interface's default refuses a cue with this flag, as PlainManager shows, so the local
   // manager must answer isAllowed() itself.
   EXPECT_TRUE(manager->isAllowed(Cue(L"qc", Cue::eSourceQC), eLogClip));
   EXPECT_TRUE(manager->canCreate(edit, eLogSequence));
   EXPECT_TRUE(manager->canExport(LightweightString<char>("WMV")));
   EXPECT_TRUE(manager->getLockedSequences(Zb::ProjectSummary()).empty());
}

TEST(Permissions, APluginsManagerReplacesTheLocalOne)
{
   const std::filesystem::path folder = std::filesystem::path(ZbTest::homeFile("permission-plugins"));
   std::filesystem::create_directories(folder);
   // copy_file() throws when the target exists, so the folder has to start without Space.zbd. The
   // copy must be in place before the driver manager is initialised on that folder.
   std::filesystem::copy_file(TEST_SPACE_PLUGIN, folder / "Space.zbd");
   ZbDeviceDriverManager::initialiseDeviceDriverManager(ZbTest::wide(folder.string()), {});

   // instance() is asked anew here and again after closedown(): the manager it gives changes with
   // the plug-in, so a pointer from it must not be kept across either step.
   iPermissionsManager* manager = iPermissionsManager::instance();
   EXPECT_EQ(manager->getManagerName(), LightweightString<char>("TestPermissions"));
   EXPECT_FALSE(manager->canCreateProjects());
   EXPECT_EQ(manager->getCaps(), 8u) << "the plug-in keeps the interface's default";

   ZbDeviceDriverManager::theDeviceDriverManager()->closedown();
   EXPECT_EQ(iPermissionsManager::instance()->getManagerName(), LightweightString<char>("Local"));
}

TEST(Permissions, ConvertCookieKeepsTheNumberAndChangesTheKind)
{
   // The kind is a character code, so 79 gives 'O'. A null cookie stays null when 'U' is asked
   // for, and kind 0 gives the null cookie even from a real one, here 'U' with 3.
   const struct
   {
      Cookie from;
      int kind;
      Cookie to;
   } cases[] = {{Cookie('P', 0x1000), 'U', Cookie('U', 0x1000)},
                {Cookie('U', 0x2a), 'E', Cookie('E', 0x2a)},
                {Cookie('U', 0x2a), 79, Cookie('O', 0x2a)},
                {Cookie(), 'U', Cookie()},
                {Cookie('U', 3), 0, Cookie()}};
   for (const auto& c : cases)
      EXPECT_EQ(convertCookie(c.from, c.kind, 255), c.to) << c.from.asString().c_str() << " to " << c.kind;
}
