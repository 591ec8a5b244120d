/*
 * Exercises how marker and comment notices change the cues of clips and sequences. The fixture
 * gives two clips and a sequence the same markers, while the fake server holds newer comment data.
 * A test delivers a notice, then reads the cues, and often the modification records, back from the
 * edits. Capture notices must reach both clips but not the sequence, and sequence notices the
 * reverse. The last test needs no project or server: it applies the source filter directly to a
 * cue list.
 */
#include "NoticesFixture.h"

#include "outside/editorpanels/ReviewPopup.h"

using namespace ZbTest;
using ZbSarn::MediaRepository;

namespace {

// Two clips of one recording (capture 7) and a sequence (server id 8), each with the QC
// marker 300 and the user marker 301 of the server; marker 300 carries comment 900.
class NoticesMarkersTest : public NoticesTest
{
protected:
   // The base set-up comes first, since the clips are made in the project it prepares. Its
   // listeners and held queue are then ready before a notice is delivered.
   void SetUp() override
   {
      NoticesTest::SetUp();
      clips_ = {makeClip("id=5|capture=7|asset=50"), makeClip("id=6|capture=7|asset=60")};
      sequence_ = makeClip("id=8|asset=80", 2, "Cut");
      for (const Cookie& item : {clips_[0], clips_[1], sequence_}) {
         Cue qc = serverCue("300", "Dropout", 1.0, Cue::eMarker | Cue::eSourceQC);
         Cue::Comment comment;
         comment.text = L"Seen";
         comment.user = L"bob";
         comment.commentId = "900";
         qc.addComment(comment);
         // The popup test depends on this: a comment on a marker whose review user is jane is what
         // opens the popup.
         qc.setReviewUser(L"jane");
         addCue(item, qc);
         addCue(item, serverCue("301", "Note", 2.0));
      }
      sarn_.addMarker(false, 7, 300, R"({"capture_id":7,"name":"Dropout","in_time":"10:00:01:00:25/1"})");
      // The text differs from the local "Seen", so an update that really copies the server's
      // comment can be told from one that does nothing. Comment 901 exists only on the server
      // until a notice brings it in.
      sarn_.addMarkerComment(300, R"({"comment_id":900,"comment":"Seen twice","user":"bob","created":"2026-01-02T03:04:05Z"})");
      sarn_.addMarkerComment(300, R"({"comment_id":901,"comment":"Fixed","user":"ann","created":"2026-01-02T04:00:00Z","replying_to":900})");
   }

   static std::vector<std::string> names(const Cookie& item)
   {
      std::vector<std::string> out;
      for (const Cue& cue : cuesOf(item))
         out.push_back(narrow(cue.getName()));
      return out;
   }

   // Codes each change of the newest modification record as kind * 100 + sub-type, so 1703 is kind
   // 17, sub-type 3. The result is empty when the edit has no records.
   static std::vector<int32_t> lastChange(const Cookie& item)
   {
      const std::vector<EditModifications> records = EditManager::openEdit(item)->getModificationRecords();
      std::vector<int32_t> out;
      if (!records.empty())
         for (const EditModification& change : records.back().getChanges())
            out.push_back(change.getKind() * 100 + change.getSubType());
      return out;
   }

   static std::size_t changes(const Cookie& item) { return EditManager::openEdit(item)->getModificationRecords().size(); }

   std::vector<Cookie> clips_;
   Cookie sequence_;
};

} // namespace

TEST_F(NoticesMarkersTest, ClipMarkerNoticesReachEveryClipOfTheCapture)
{
   struct Row
   {
      const char* key;
      const char* value;
      std::vector<std::string> cues; // of each clip afterwards
      std::vector<int32_t> change;    // the last modification recorded, kind * 100 + sub-type
   } rows[] = {
      {"capture:logging:updated", R"({"capture_id":7,"log_entry_id":301,"field_name":"THUMBNAIL_frame","field_value":"9"})",
       {"Dropout", "Note"}, {}},
      {"capture:logging:updated", R"({"capture_id":7,"log_entry_id":301,"field_name":"thumbnail","field_value":"9"})",
       {"Dropout", "Note"}, {1703}},
      {"capture:deleted_all_log_entries", R"({"capture_id":7,"sources":["bogus"]})", {"Dropout", "Note"}, {1703}},
      {"capture:logging:deleted", R"({"capture_id":7,"log_entry_id":301})", {"Dropout"}, {1702}},
      {"capture:deleted_all_log_entries", R"({"capture_id":7,"sources":["qc","user"]})", {}, {1702}},
   };
   // The rows run in order on the same clips, and each expectation includes what earlier rows
   // left. The unknown source "bogus" removes nothing, so 1703 there is still the record of the
   // thumbnail row before it. By the last row marker 301 is already gone, and "qc" takes the
   // remaining one.
   for (const Row& row : rows) {
      deliver(row.key, row.value);
      for (const Cookie& clip : clips_) {
         EXPECT_EQ(names(clip), row.cues) << row.key << " " << row.value;
         EXPECT_EQ(lastChange(clip), row.change) << row.key << " " << row.value;
      }
   }
   EXPECT_EQ(names(sequence_), (std::vector<std::string>{"Dropout", "Note"})) << "the sequence is not of the capture";
}

TEST_F(NoticesMarkersTest, CommentNoticesAddCopyAndRemoveOneComment)
{
   auto comments = [](const Cookie& item) {
      std::vector<std::string> out;
      // The named vector keeps the cues alive for the whole loop, whether getComments returns a
      // reference or a copy. Index 0 is Dropout, the marker that carries the comments.
      const std::vector<Cue> cues = cuesOf(item);
      for (const Cue::Comment& comment : cues.at(0).getComments())
         out.push_back(std::string(comment.commentId.c_str()) + ":" + narrow(comment.text));
      return out;
   };
   // Apart from the capture id this is the same notice as the next one, so the missing comment 901
   // can only be due to capture 0.
   deliver("capture:logging_comments:created", R"({"capture_id":0,"log_entry_id":300,"comment_id":901})");
   EXPECT_EQ(comments(clips_[0]), std::vector<std::string>{"900:Seen"}) << "capture 0 names no clip";

   deliver("capture:logging_comments:created", R"({"capture_id":7,"log_entry_id":300,"comment_id":901})");
   for (const Cookie& clip : clips_) {
      EXPECT_EQ(comments(clip), (std::vector<std::string>{"900:Seen", "901:Fixed"}));
      const std::vector<Cue::Comment> thread = cuesOf(clip).at(0).getComments();
      EXPECT_EQ(thread.at(1).replyTo, thread.at(0).id()) << "the reply points at the local comment it answers";
      EXPECT_EQ(lastChange(clip), std::vector<int32_t>{1703});
   }
   deliver("capture:logging_comments:updated", R"({"capture_id":7,"log_entry_id":300,"comment_id":900})");
   EXPECT_EQ(comments(clips_[1]), (std::vector<std::string>{"900:Seen twice", "901:Fixed"}));
   deliver("capture:logging_comments:deleted", R"({"capture_id":7,"log_entry_id":300,"comment_id":900})");
   EXPECT_EQ(comments(clips_[1]), std::vector<std::string>{"901:Fixed"});
   deliver("capture:logging_comments:deleted", R"({"capture_id":7,"log_entry_id":300,"comment_id":404})");
   EXPECT_EQ(comments(clips_[1]), std::vector<std::string>{"901:Fixed"}) << "an unknown comment changes nothing";
}

TEST_F(NoticesMarkersTest, ACommentOnTheUsersMarkerOpensTheReviewPopupOnTheUserInterfaceThread)
{
   deliver("capture:logging_comments:created", R"({"capture_id":7,"log_entry_id":300,"comment_id":901})");
   // The widget appears on the user interface thread, so it may not exist yet when deliver
   // returns; events are pumped until it does.
   ASSERT_TRUE(pumpUntil([] { return findWidget("ReviewPopup") != nullptr; })) << "jane made the marker";
   const auto* popup = dynamic_cast<ReviewPopup*>(findWidget("ReviewPopup"));
   ASSERT_NE(popup, nullptr);
   ASSERT_FALSE(popup->getRows().empty());
   EXPECT_EQ(narrow(popup->getRows().front()), "Shot : Dropout");
   ASSERT_NE(popup->find("ReviewPopup.cue"), nullptr) << "each marker a row of the panel";
}

TEST_F(NoticesMarkersTest, SequenceNoticesActOnlyWithinTheOpenProject)
{
   // The number of records is compared as well as the names, because a change recorded without any
   // marker being removed would not show in the names.
   const std::size_t before = changes(sequence_);
   deliver("sequence:marker:deleted", R"({"project_id":7,"sequence_id":8,"sequence_marker_id":301})");
   deliver("sequence:deleted_all_markers", R"({"project_id":7,"sequence_id":8,"sources":["qc"]})");
   EXPECT_EQ(names(sequence_), (std::vector<std::string>{"Dropout", "Note"}));
   EXPECT_EQ(changes(sequence_), before);

   deliver("sequence:marker:deleted", R"({"project_id":42,"sequence_id":8,"sequence_marker_id":301})");
   EXPECT_EQ(names(sequence_), std::vector<std::string>{"Dropout"});
   EXPECT_EQ(lastChange(sequence_), std::vector<int32_t>{1702});
   deliver("sequence:deleted_all_markers", R"({"project_id":42,"sequence_id":8,"sources":["qc"]})");
   EXPECT_TRUE(names(sequence_).empty());
   // The clips carry markers with the same server ids, 300 and 301, so this shows that the
   // deletions were confined to the sequence.
   for (const Cookie& clip : clips_)
      EXPECT_EQ(names(clip), (std::vector<std::string>{"Dropout", "Note"}));
}

TEST(NoticesMarkersFilterTest, SourceWordsSelectTheirMarkers)
{
   struct Row
   {
      const char* word;
      // Bit i stands for flags[i] and is set when the word removes that cue. For "user", 0b01110
      // means 0x6, 0x206 and 0x406 go, while the QC cue 0x106 and the hidden 0x16 stay.
      uint32_t passes; // of the flags 0x104 (QC), 0x4 (user), 0x204, 0x404, 0x14 (hidden user)
   } rows[] = {{"qc", 0b00001}, {"user", 0b00010 | 0b00100 | 0b01000}, {"video_metadata", 0b00100},
               {"audio_metadata", 0b01000}, {"other", 0}};
   const uint32_t flags[] = {0x106, 0x6, 0x206, 0x406, 0x16};
   for (const Row& row : rows) {
      // Deleting empties the list bit by bit, so each word starts from a fresh one.
      CueList list;
      for (uint32_t f : flags)
         list.addCue(Cue(L"m", f));
      const bool removed = list.deleteMatchingCues(ZbSarn::ServerNotices::getCueTypeFromString(row.word), -1);
      uint32_t gone = 0;
      // Walks the original flags and the surviving cues side by side: a match moves on to the next
      // survivor, a mismatch marks that flag as gone. This relies on the flags being distinct and
      // the survivors keeping their order. For "audio_metadata" the survivor at index 3 is 0x16,
      // not 0x406, so bit 3 is set, and 0x16 then matches at i = 4.
      for (size_t i = 0, kept = 0; i < std::size(flags); ++i)
         if (kept < size_t(list.getNumCuePoints(0)) && list.getCuePoint(int32_t(kept), 0)->getFlags() == flags[i])
            ++kept;
         else
            gone |= 1u << i;
      EXPECT_EQ(gone, row.passes) << row.word;
      EXPECT_EQ(removed, row.passes != 0) << row.word;
   }
}
