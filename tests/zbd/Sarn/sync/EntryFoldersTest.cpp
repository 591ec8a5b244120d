/*
 * Checks how the server's folder tree is turned into local bins. Each test gives the scripted
 * server a project tree and per-folder clip listings, runs the folder synchronisation, then looks
 * bins up by folder id and compares their items in order. The fixture signs in and prepares two
 * clips tied to server records, so a test mostly needs to set its tree before synchronising. Bad
 * replies, very deep trees and multicam folders are covered as well as the normal case.
 */
#include "EntryFixture.h"

#include "outside/editing/BinUtils.h"
#include "outside/utility/UUIDText.h"

using namespace ZbTest;
using ZbSarn::MediaRepository;

namespace {

// The folder tree of project 42: "Rushes" (10) with "Day 1" (11) below it, or "Day 1" at
// the root beside it.
const char kNested[] = R"({"children":[{"folder":{"project_folder_id":10,"name":"Rushes"},"parent_folder_id":null,
   "children":[{"folder":{"project_folder_id":11,"name":"Day 1"},"parent_folder_id":10,"children":[]}]}]})";
// Keeps the ids and names of the nested tree and changes only the parent of folder 11, so a
// difference after switching trees comes from the move alone.
const char kFlat[] = R"({"children":[{"folder":{"project_folder_id":10,"name":"Rushes"},"parent_folder_id":null,"children":[]},
   {"folder":{"project_folder_id":11,"name":"Day 1"},"parent_folder_id":null,"children":[]}]})";

class EntryFoldersTest : public SyncTest
{
protected:
   void SetUp() override
   {
      SyncTest::SetUp();
      signInToProject();
      a_ = makeClip("id=1|asset=10");
      b_ = makeClip("id=2|asset=20");
      sarn_.setFolderContents(10, R"([{"clip_id":1}])");
      // No local item is tied to clip 99, so this listing must yield b_ alone.
      sarn_.setFolderContents(11, R"([{"clip_id":2},{"clip_id":99}])");
   }

   // Runs the folder step by itself, so these tests need no project contents listing.
   void synchronise() { repository_->entry().synchroniseFolders(Zb::Ptr<iTaskLog>()); }

   Cookie a_;
   Cookie b_;
};

} // namespace

TEST_F(EntryFoldersTest, TheFolderTreeBecomesBinsThatFollowItsChanges)
{
   const Cookie localOnly = makeClip(nullptr, 1, "Local");
   // Neither tree names folder 50. The bin holds one clip with a server id and one without, to
   // show that only the latter is moved to the root bin.
   const Cookie gone = makeBin(50, "Gone on the server", {a_, localOnly});
   const Cookie own = makeBin(-1, "Never published");
   sarn_.setProjectTree(kProject, kNested);
   synchronise();

   ASSERT_TRUE(binOf(10));
   ASSERT_TRUE(binOf(11));
   EXPECT_EQ(narrow(binOf(10)->getName()), "Rushes");
   EXPECT_TRUE(binOf(10)->isPermanent());
   EXPECT_EQ(binOf(10)->getRemoteID(), ZbSarn::MediaRepository::makeExtID(L"fid", L"10"));
   EXPECT_EQ(itemsOf(binOf(10)), (std::vector<Cookie>{a_, binOf(11)->getID()})) << "its clip, then its sub-folder";
   EXPECT_EQ(itemsOf(binOf(11)), std::vector<Cookie>{b_}) << "clip 99 is not in the project";

   EXPECT_FALSE(BinManager::instance()->getData(gone)) << "the server no longer has folder 50";
   const Zb::Ptr<BinData> root = BinManager::instance()->getData(BinUtils::getDefaultBin());
   ASSERT_TRUE(root);
   EXPECT_EQ(itemsOf(root), std::vector<Cookie>{localOnly}) << "its local-only item kept in the root bin";
   EXPECT_TRUE(BinManager::instance()->getData(own)) << "a bin never published is the user's own";

   // Taken before the second synchronisation, to tell a moved bin from one deleted and made again.
   const Cookie day1 = binOf(11)->getID();
   sarn_.setProjectTree(kProject, kFlat);
   synchronise();
   EXPECT_EQ(itemsOf(binOf(10)), std::vector<Cookie>{a_}) << "Day 1 moved to the root";
   EXPECT_EQ(binOf(11)->getID(), day1) << "the same bin, found by its folder";
}

TEST_F(EntryFoldersTest, AListingThatIsNotOneRemovesNoItemAndDestroysNoBin)
{
   sarn_.setProjectTree(kProject, kNested);
   synchronise();
   // Made after the good synchronisation, which would otherwise have removed it already.
   const Cookie gone = makeBin(50, "Gone on the server", {a_});
   struct Row
   {
      const char* name;
      int status;
      const char* tree;
      const char* contents10;
      bool treeListed; // then folder 50 really is gone
   } rows[] = {
      {"tree refused", 500, kFlat, R"([{"clip_id":1}])", false},
      {"tree not an object", 200, R"([])", R"([{"clip_id":1}])", false},
      {"tree without children", 200, R"({"error":"busy"})", R"([{"clip_id":1}])", false},
      {"folder contents an error object", 200, kNested, R"({"error":"busy"})", true},
   };
   // Order matters: the last row has a valid tree and so removes bin 50, which the earlier rows
   // expect to find.
   for (const Row& row : rows) {
      sarn_.setProjectTree(kProject, row.tree);
      sarn_.setFolderContents(10, row.contents10);
      // The refused reply carries the flat tree as its body. If that body were used despite the
      // status, Day 1 would leave bin 10 and the item check would fail.
      if (row.status != 200)
         sarn_.failNext("GET database/projects/42", replyOf(row.status, row.tree));
      synchronise();
      EXPECT_EQ(bool(BinManager::instance()->getData(gone)), !row.treeListed) << row.name;
      ASSERT_TRUE(binOf(10)) << row.name;
      EXPECT_EQ(itemsOf(binOf(10)), (std::vector<Cookie>{a_, binOf(11)->getID()})) << row.name;
   }
}

TEST_F(EntryFoldersTest, TheTreeIsWalkedSixtyFourFoldersDeep)
{
   std::string tree = "[]";
   // Builds from the inside out: folder 70 gets the empty list, and each pass wraps the result in
   // its parent, ending with folder 1 outermost. A folder's id is therefore also its depth.
   for (int id = 70; id >= 1; --id)
      tree = R"([{"folder":{"project_folder_id":)" + std::to_string(id) + R"(,"name":"F"},"parent_folder_id":)" +
             std::to_string(id - 1) + R"(,"children":)" + tree + "}]";
   sarn_.setProjectTree(kProject, R"({"children":)" + tree + "}");
   // Every folder has a valid listing, so a missing bin 65 can only come from the depth limit.
   for (int id = 1; id <= 70; ++id)
      sarn_.setFolderContents(id, "[]");
   synchronise();
   EXPECT_TRUE(binOf(64));
   EXPECT_FALSE(binOf(65)) << "deeper folders are left out";
   ASSERT_TRUE(binOf(63));
   EXPECT_EQ(itemsOf(binOf(63)), std::vector<Cookie>{binOf(64)->getID()});
   EXPECT_TRUE(itemsOf(binOf(64)).empty());
}

// A multicam folder met for the first time becomes a sync group, whose items sit at the times
// the folder's timecodes give under their UUIDs.
TEST_F(EntryFoldersTest, AMulticamFolderMetFirstBecomesASyncGroupWithItsItemsSyncTimes)
{
   // Makes a clip with a chosen UUID, because the multicam metadata is keyed by UUID while the
   // folder listing uses clip ids. It checks with EXPECT because ASSERT cannot be used in a
   // function that returns a value.
   const auto clipOf = [](const wchar_t* uuidText, const char* ids) {
      Zb::UUID uuid;
      EXPECT_TRUE(Zb::UUIDFromString(uuidText, uuid));
      const EditModifier made = createEmptyEdit(Cookie(Cookie::eEdit, uuid, 0), L"Angle", 1, 2, 10, Zb::eFrameRate25);
      EXPECT_TRUE(made);
      if (!made)
         return Cookie();
      made->setLogType(eLogType(1));
      EXPECT_TRUE(ExtIDMgr::associate(made->getCookie(), L"Sarn", wide(ids)));
      return made->getCookie();
   };
   const Cookie wide1 = clipOf(L"5a2e0000-0000-4000-8000-000000000031", "id=31|asset=310");
   const Cookie close1 = clipOf(L"5a2e0000-0000-4000-8000-000000000032", "id=32|asset=320");
   // One valid and one invalid timecode under the two clips' UUIDs. The valid one reads as 2
   // seconds and 0 frames at 25/1: 2 * 25 + 0 = 50 frames, and 50 / 25 = 2.0.
   sarn_.setProjectTree(kProject, R"({"children":[{"folder":{"project_folder_id":30,"name":"Interview cameras",
      "json_metadata":{"multicam":{"5a2e0000-0000-4000-8000-000000000031":"00:00:02:00:25/1",
                                   "5a2e0000-0000-4000-8000-000000000032":"not a timecode"}}},
      "parent_folder_id":null,"children":[]}]})");
   sarn_.setFolderContents(30, R"([{"clip_id":31},{"clip_id":32}])");
   synchronise();

   const Zb::Ptr<BinData> group = binOf(30);
   ASSERT_TRUE(group) << "the folder has its bin";
   EXPECT_EQ(group->getID().kind(), Cookie::eSyncGroup) << "a sync group, not a plain bin";
   // Stops the test on a mismatch, since the checks below index items 0 and 1.
   ASSERT_EQ(itemsOf(group), (std::vector<Cookie>{wide1, close1}));
   EXPECT_DOUBLE_EQ(group->getItem(0).time, 2.0) << "50 frames at 25 fps";
   EXPECT_DOUBLE_EQ(group->getItem(1).time, 0.0) << "no valid timecode: the time as it was";
}
