/*
 * Exercises how folder and entry notices reshape the project's bins. Each test ties bins and clips
 * to server ids, delivers notices through the held task queue, then looks the bins up again by
 * folder id to compare names or items. Some notices carry all the data needed, while others give
 * little more than ids, so the matching record is put on the fake server before delivery.
 * Deliveries within a test build on the bins left by the earlier ones, so their order matters.
 */
#include "NoticesFixture.h"

#include "outside/editing/BinUtils.h"
#include "outside/editing/DocumentManager.h"
#include "outside/utility/UUIDText.h"

using namespace ZbTest;
using ZbSarn::MediaRepository;

namespace {

class NoticesFoldersTest : public NoticesTest
{
};

} // namespace

TEST_F(NoticesFoldersTest, FolderNoticesRenameMakeMoveAndDestroyBins)
{
   const Cookie clip = makeClip("id=5|asset=50");
   // Without server ids this clip exists only in the project, so removing folder 11 must not lose
   // it; the clip beside it is known to the server and is not expected in the root bin.
   const Cookie localOnly = makeClip(nullptr, 1, "Local");
   makeBin(10, "Rushes");
   makeBin(11, "Day 1", {clip, localOnly});
   makeBin(12, "Selects");

   deliver("project:folder:renamed", R"({"project_id":42,"project_folder_id":10,"name":"Dailies"})");
   EXPECT_EQ(narrow(binOf(10)->getName()), "Dailies");

   deliver("project:folder:added", R"({"project_id":42,"project_folder_id":20,"name":"New","parent_folder_id":10})");
   ASSERT_TRUE(binOf(20)) << "a bin for the new folder";
   EXPECT_EQ(narrow(binOf(20)->getName()), "New");
   EXPECT_TRUE(binOf(20)->isPermanent());
   EXPECT_TRUE(binOf(10)->contains(binOf(20)->getID(), false)) << "listed by its parent's bin";

   deliver("project:folder:moved",
           R"({"project_id":42,"project_folder_id":20,"parent_folder_id":12,"original_parent_folder_id":10})");
   EXPECT_FALSE(binOf(10)->contains(binOf(20)->getID(), false));
   EXPECT_TRUE(binOf(12)->contains(binOf(20)->getID(), false));

   // The cookie is taken while folder 11 still has a bin, because the check after the removal asks
   // for the bin by its own id and not by the folder's.
   const Cookie day1 = binOf(11)->getID();
   deliver("project:folder:removed", R"({"project_id":42,"project_folder_id":11})");
   EXPECT_FALSE(BinManager::instance()->getData(day1)) << "destroyed, though no rack holds it";
   const Zb::Ptr<BinData> root = BinManager::instance()->getData(BinUtils::getDefaultBin());
   ASSERT_TRUE(root) << "the local-only item went to the project's root bin first";
   EXPECT_EQ(itemsOf(root), std::vector<Cookie>{localOnly});
}

TEST_F(NoticesFoldersTest, FolderNoticesOfAnotherProjectChangeNothingButStamp)
{
   makeBin(10, "Rushes");
   // These notices reuse folder id 10 of the open project, so ignoring the project id would rename
   // or destroy Rushes. Since deliver clears the last sync time before each notice, the stamp
   // checked at the end comes from the last one.
   for (const char* key : {"project:folder:renamed", "project:folder:removed", "project:folder:added"})
      deliver(key, R"({"project_id":7,"project_folder_id":10,"name":"Other"})");
   ASSERT_TRUE(binOf(10));
   EXPECT_EQ(narrow(binOf(10)->getName()), "Rushes");
   EXPECT_EQ(BinManager::instance()->getAllBins().size(), 1u) << "Rushes, nothing made";
   EXPECT_TRUE(stamped());
}

TEST_F(NoticesFoldersTest, AMulticamFolderBecomesASyncGroupOfTheClipsTheProjectHolds)
{
   const char* uuids[] = {"1a000000-0000-4000-8000-000000000001", "1a000000-0000-4000-8000-000000000002",
                          "1a000000-0000-4000-8000-000000000003"};
   std::vector<Cookie> clips;
   // Only the first two ids get an edit; the third stays absent so that the group has a member to
   // leave out.
   for (int i = 0; i < 2; ++i) {
      Zb::UUID uuid;
      ASSERT_TRUE(Zb::UUIDFromString(wide(uuids[i]), uuid));
      const EditModifier made = createEmptyEdit(Cookie('E', uuid, 0), L"Angle", 1, 2, 600, Zb::eFrameRate25);
      ASSERT_TRUE(made);
      clips.push_back(made->getCookie());
   }
   // The folder's metadata maps each clip's UUID to a timecode label. The notice below carries no
   // metadata, so the record must be in place before it is delivered.
   sarn_.setFolderRecord(30, std::string(R"({"project_folder_id":30,"name":"Multicam","json_metadata":{"multicam":{)") + "\"" +
                                uuids[0] + R"(":"00:00:02:00:25/1",")" + uuids[1] + R"(":"not a timecode",")" + uuids[2] +
                                R"(":"00:00:01:00:25/1"}}})");
   deliver("project:folder:added", R"({"project_id":42,"project_folder_id":30,"name":"Multicam","parent_folder_id":0})");
   const Zb::Ptr<BinData> group = binOf(30);
   ASSERT_TRUE(group);
   EXPECT_EQ(group->getID().kind(), 'M');
   // An assertion, not an expectation, since the checks below index items 0 and 1. The label
   // 00:00:02:00 at 25/1 gives 50 frames, hence 2.0 seconds for item 0.
   ASSERT_EQ(itemsOf(group), clips) << "the third clip is not in the project";
   EXPECT_DOUBLE_EQ(group->getItem(0).time, 2.0) << "50 frames of 1/25 s";
   EXPECT_DOUBLE_EQ(group->getItem(1).time, 0.0) << "no valid label: no sync time";
   for (const Zb::Ptr<BinData>& bin : BinManager::instance()->getAllBins())
      EXPECT_FALSE(bin->getID() != group->getID() && bin->contains(group->getID(), false)) << "a top-level bin";
}

TEST_F(NoticesFoldersTest, EntryNoticesPutMoveAndTakeOutItems)
{
   const Cookie clip = makeClip("id=5|asset=50");
   const Cookie other = makeClip("id=6|asset=60");
   makeBin(10, "Rushes", {other});
   makeBin(11, "Selects");
   // An added or moved notice names an entry but no clip; the record supplies it, 700 leading to
   // clip 5 and 701 to clip 6.
   sarn_.setProjectEntry(700, R"({"project_entry_id":700,"clip_id":5,"parent_folder_id":10})");
   sarn_.setProjectEntry(701, R"({"project_entry_id":701,"clip_id":6,"parent_folder_id":10})");

   deliver("project:entry:added", R"({"project_id":42,"project_entry_id":700,"parent_folder_id":10})");
   EXPECT_EQ(itemsOf(binOf(10)), (std::vector<Cookie>{other, clip}));
   deliver("project:entry:added", R"({"project_id":42,"project_entry_id":701,"parent_folder_id":10})");
   EXPECT_EQ(itemsOf(binOf(10)), (std::vector<Cookie>{other, clip})) << "an item already there is not added twice";

   deliver("project:entry:moved", R"({"project_id":42,"project_entry_id":700,"parent_folder_id":11,"original_parent_folder_id":10})");
   EXPECT_EQ(itemsOf(binOf(10)), std::vector<Cookie>{other});
   EXPECT_EQ(itemsOf(binOf(11)), std::vector<Cookie>{clip});
   deliver("project:entry:moved", R"({"project_id":42,"project_entry_id":701,"parent_folder_id":11,"original_parent_folder_id":55})");
   EXPECT_EQ(itemsOf(binOf(11)), (std::vector<Cookie>{clip, other})) << "a former folder without bin: only added";

   // A removed notice brings the entry itself, clip id included, so it doesn't depend on the
   // records set above.
   deliver("project:entry:removed", R"({"project_id":42,"entry":{"clip_id":5,"parent_folder_id":11},"last_reference":false})");
   EXPECT_EQ(itemsOf(binOf(11)), std::vector<Cookie>{other});
   EXPECT_TRUE(EditManager::exists(clip)) << "not the last reference: the clip stays";
   deliver("project:entry:removed", R"({"project_id":42,"entry":{"clip_id":6,"parent_folder_id":11},"last_reference":true})");
   EXPECT_TRUE(itemsOf(binOf(11)).empty());
   EXPECT_TRUE(ExtIDMgr::getAssociatedID(other, L"Sarn").empty()) << "the last reference deletes the clip";
}

TEST_F(NoticesFoldersTest, EntryNoticesOfAnotherProjectOrWithoutAnAssetChangeNothing)
{
   const Cookie clip = makeClip("id=5|asset=50");
   makeBin(10, "Rushes", {clip});
   sarn_.setProjectEntry(700, R"({"project_entry_id":700,"parent_folder_id":10})");
   // The rows cover another project's notice, an entry without a clip id, a record without one,
   // and an entry the server has no record of. They share one bin and clip, so each must leave
   // both as they were for the next row. The removals claim the last reference, so acting on one
   // by mistake would show as a lost server id too.
   struct Row
   {
      const char* key;
      const char* value;
   } rows[] = {
      {"project:entry:removed", R"({"project_id":7,"entry":{"clip_id":5,"parent_folder_id":10},"last_reference":true})"},
      {"project:entry:removed", R"({"project_id":42,"entry":{"parent_folder_id":10},"last_reference":true})"},
      {"project:entry:added", R"({"project_id":42,"project_entry_id":700,"parent_folder_id":10})"},
      {"project:entry:added", R"({"project_id":42,"project_entry_id":404,"parent_folder_id":10})"},
   };
   for (const Row& row : rows) {
      deliver(row.key, row.value);
      EXPECT_EQ(itemsOf(binOf(10)), std::vector<Cookie>{clip}) << row.key << " " << row.value;
      EXPECT_FALSE(ExtIDMgr::getAssociatedID(clip, L"Sarn").empty()) << row.value;
   }
}
