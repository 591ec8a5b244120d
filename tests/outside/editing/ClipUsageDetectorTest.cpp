/*
 * Checks which parts of which clips a sequence uses, with each part widened by a handle and cut
 * back to the clip's own length. The fixture makes edits of a given type and length, a test lays
 * segments of them on the tracks of a sequence, and the detector reads that sequence by its
 * cookie. The region arithmetic is then tested alone.
 */
#include "outside/editing/ClipUsageDetector.h"

#include "outside/editing/CurrentProject.h"
#include "outside/editing/DeepCelIterator.h"
#include "outside/editing/Edit.h"
#include "outside/editing/EditContent.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/EditModifier.h"

#include "support/CurrentProjectGuard.h"
#include "support/Files.h"
#include "support/Text.h"

#include <gtest/gtest.h>

namespace {

class ClipUsageDetectorTest : public testing::Test
{
protected:
   void SetUp() override
   {
      ASSERT_TRUE(Zb::CurrentProject::setFolder(ZbTest::wide(ZbTest::homeFile("usage"))));
   }

   // Makes an edit with video tracks only. The handle ends with this function, so callers keep the
   // cookie and open the edit again to change it.
   static Cookie makeEdit(eLogType type, double length, int32_t tracks = 1)
   {
      const EditModifier edit = EditManager::makeNewClip(tracks, 0, length, Zb::eFrameRate25, Cookie());
      EXPECT_TRUE(edit);
      edit->setLogType(type);
      return edit->getCookie();
   }

   // The source range is stored as given, so a start greater than the end describes a segment that
   // runs backwards.
   static EditContent::Segment segment(const Cookie& material, double start, double end, double sourceStart, double sourceEnd,
                                       bool active = true)
   {
      EditContent::Segment made;
      made.material = material;
      made.start = start;
      made.end = end;
      made.sourceStart = sourceStart;
      made.sourceEnd = sourceEnd;
      made.active = active;
      return made;
   }

   ZbTest::CurrentProjectGuard project_;
};

TEST_F(ClipUsageDetectorTest, ListsEachClipSegmentWidenedAndKeptInsideItsClip)
{
   const Cookie a = makeEdit(eLogClip, 20);
   const Cookie b = makeEdit(eLogDocument, 6); // a clip section counts as a clip
   const Cookie nested = makeEdit(eLogSequence, 5);
   const Cookie sequence = makeEdit(eLogSequence, 10, 2);
   {
      const EditPtr edit = EditManager::openEdit(sequence);
      ASSERT_TRUE(edit);
      edit->content().setSegments(0, {segment(a, 0, 2, 10, 12), segment(VUtr::fillerCookie(2), 2, 3, 0, 1),
                                      segment(b, 3, 4, 5, 4), segment(a, 4, 5, 0, 1)});
      edit->content().setSegments(1, {segment(a, 0, 5, 15, 20, false), segment(nested, 5, 10, 0, 5)});
   }

   const ClipUsageDetector detector(sequence, 2, 1);
   const struct
   {
      // The handle is 2. The first use, 10 to 12, becomes 8 to 14. The backwards one, 5 to 4, is
      // ordered to 4 to 5, widened to 2 to 7 and cut to 6, the length of b. The last, 0 to 1,
      // becomes -2 to 3 and is cut to 0.
      Cookie clip;
      double in, out;
   } expected[] = {{a, 8, 14}, {b, 2, 6}, {a, 0, 3}};
   const std::vector<AssetReference>& found = detector.getReferences();
   ASSERT_EQ(found.size(), std::size(expected)) << "filler, the inactive segment and the sequence are left out";
   for (size_t i = 0; i < found.size(); ++i) {
      EXPECT_EQ(found[i].cookie, expected[i].clip) << i;
      EXPECT_DOUBLE_EQ(found[i].range.start, expected[i].in) << i;
      EXPECT_DOUBLE_EQ(found[i].range.end, expected[i].out) << i;
   }
   EXPECT_TRUE(ClipUsageDetector(EditManager::newEditCookie(), 2, 1).getReferences().empty()) << "no such sequence";
}

TEST_F(ClipUsageDetectorTest, SafeRegionsAreOrderedWidenedAndInsideTheClip)
{
   const Cookie clip = makeEdit(eLogClip, 10);
   const struct
   {
      const char* what;
      Cookie clip;
      // For "past both ends", 0.5 - 2 and 9.5 + 2 give -1.5 to 11.5, cut to 0 and 10. A range of
      // 1e99 at both ends asks for the whole clip. An unknown clip has no length to cut to, so -1
      // stays.
      double in, out, handle, safeIn, safeOut;
   } rows[] = {
      {"inside", clip, 2, 4, 1, 1, 5},
      {"reversed", clip, 4, 2, 1, 1, 5},
      {"past both ends", clip, 0.5, 9.5, 2, 0, 10},
      {"whole clip", clip, 1e99, 1e99, 2, 0, 10},
      {"no such clip: only widened", EditManager::newEditCookie(), 1, 2, 2, -1, 4},
   };
   for (const auto& row : rows) {
      const auto safe = ClipUsageDetector::getSafeClipRegion(row.clip, {row.in, row.out}, row.handle);
      EXPECT_DOUBLE_EQ(safe.first, row.safeIn) << row.what;
      EXPECT_DOUBLE_EQ(safe.second, row.safeOut) << row.what;
   }
}

} // namespace
