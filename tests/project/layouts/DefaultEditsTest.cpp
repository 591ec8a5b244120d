// The edits the fixed layout's machines fall back on: the project's initial sequence and
// the hidden placeholder clip.
#include "misc/ResourceStrings.h"
#include "outside/editing/CurrentProject.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/EditingEngine.h"
#include "outside/editing/LogAttribute.h"
#include "outside/editing/LogAttributeMap.h"
#include "outside/editing/ProjectFilterManager.h"
#include "outside/editing/ProjectPaths.h"
#include "project/layouts/FixedLayoutComponents.h"
#include "project/layouts/FixedLayoutProjectView.h"

#include "support/TestProject.h"
#include "support/ToolkitFixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Opens a project named after the running test, so that each test works on its own edits.
class DefaultEditsTest : public ZbTest::ToolkitFixture
{
protected:
   void SetUp() override
   {
      ToolkitFixture::SetUp();
      const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
      ASSERT_FALSE(ZbTest::openTestProject("layouts-edits", name).isNull());
   }
   void TearDown() override
   {
      // The toolkit comes down while the test's project is still current. Only then does the lobby
      // become current, which also covers tests that opened further projects on the way.
      ToolkitFixture::TearDown();
      EditManager::setCurrentProject(EditManager::lobbyCookie(), 0);
   }

   // A sequence of that length whose ordering attribute (type 3) reads `key`.
   static Cookie makeSequence(double length, const char* key)
   {
      // EXPECT is used because gtest's ASSERT macros work only in functions returning void, and
      // this one returns the cookie.
      EditModifier made = createEmptyEdit(Cookie(), L"Sequence", 1, 2, length, Zb::eFrameRateNone);
      EXPECT_TRUE(made);
      LogAttributeMap attributes;
      attributes.add(LogAttribute(LogAttribute::eType(3)), key);
      made->addAttributes(attributes);
      return made->getCookie();
   }
   // Lists what the sequence bin holds, in the order the bin gives it. A null filter result yields
   // an empty list instead of a failure.
   static std::vector<Cookie> sequencesOfProject()
   {
      std::vector<Cookie> all;
      const Zb::Ptr<BinData> bin = ProjectFilterManager::instance()->getFilterResults(LogsFilter::getBinID(eLogSequence));
      for (uint32_t n = 0; bin && n < bin->numItems(0); ++n)
         all.push_back(bin->getItem(n).cookie);
      return all;
   }
};

// The project's sequences, each (length, ordering key), and which of them (by index) is the
// initial sequence. The order is by the key, largest first.
struct InitialSequenceRow
{
   // Doubles as the trace text and as the name of the project opened for the row.
   const char* name;
   std::vector<std::pair<double, const char*>> sequences;
   // Index into sequences as written in the row, which is the order of creation and not that of
   // the bin.
   int expected;
};

TEST_F(DefaultEditsTest, TheInitialSequenceIsTheFirstNonEmptySequenceInTheBinsOrderElseTheLast)
{
   // In the second row the keys sort as c, b, a, which gives lengths 7, 0, 5. The first non-empty
   // one is c, written at index 1. In the third row all are empty, so the last in the order, a, is
   // taken, again at index 1.
   const InitialSequenceRow rows[] = {
      {"one non-empty among empty ones, wherever it stands", {{0, "c"}, {0, "b"}, {12, "a"}}, 2},
      {"the first non-empty one in the order", {{5, "a"}, {7, "c"}, {0, "b"}}, 1},
      {"all empty: the last in the order", {{0, "b"}, {0, "a"}, {0, "c"}}, 1},
      {"a single empty sequence", {{0, "x"}}, 0},
   };
   for (const InitialSequenceRow& row : rows) {
      SCOPED_TRACE(row.name);
      // A project for each row keeps the sequences of earlier rows out of the search and out of
      // the count below.
      ASSERT_FALSE(ZbTest::openTestProject("layouts-edits-rows", row.name).isNull());
      std::vector<Cookie> made;
      for (const auto& [length, key] : row.sequences)
         made.push_back(makeSequence(length, key));
      const EditPtr initial = FixedLayoutProjectView::getInitialSequence();
      ASSERT_TRUE(initial);
      EXPECT_EQ(initial->getCookie(), made[size_t(row.expected)]);
      EXPECT_EQ(sequencesOfProject().size(), made.size()) << "nothing new is made while a sequence exists";
   }
}

TEST_F(DefaultEditsTest, AProjectWithoutSequencesOrWithOnlyTheClipboardGetsANewEmptySequence)
{
   // A clip is no candidate.
   ASSERT_TRUE(EditManager::makeNewClip(1, 2, 10, Zb::eFrameRateNone, Cookie()));
   const EditPtr first = FixedLayoutProjectView::getInitialSequence();
   ASSERT_TRUE(first);
   EXPECT_EQ(first->getLogType(), eLogSequence);
   EXPECT_TRUE(first->isEmpty(1));
   // Comparing the whole list shows two things at once: the new sequence is registered in the
   // project's bin, and the clip made above is not listed as a sequence.
   EXPECT_EQ(sequencesOfProject(), std::vector<Cookie>{first->getCookie()});

   // The clipboard, even as a sequence, is never the record sequence.
   ASSERT_FALSE(ZbTest::openTestProject("layouts-edits-clipboard", "clipboard").isNull());
   const Cookie clipboard = get_clipboard_cookie(true);
   ASSERT_FALSE(clipboard.isNull());
   // Retyping the clipboard puts it among the project's sequences, where a search by type alone
   // would pick it up. The count of 2 at the end confirms that it is listed there.
   EditManager::openEdit(clipboard)->setLogType(eLogSequence);
   const EditPtr a = FixedLayoutProjectView::getInitialSequence();
   ASSERT_TRUE(a);
   EXPECT_NE(a->getCookie(), clipboard);
   EXPECT_TRUE(a->isEmpty(1));
   EXPECT_EQ(sequencesOfProject().size(), 2u) << "the clipboard and the new sequence";
}

TEST_F(DefaultEditsTest, EveryPlaceholderClipIsANewHiddenReadOnlyTemporaryClip)
{
   // Empty on the first pass, when there is no earlier placeholder to compare with. The second
   // pass checks that the clip is made anew and not handed out again.
   std::optional<Cookie> previous;
   for (int i = 0; i < 2; ++i) {
      const EditModifier clip = createEmptyClip();
      ASSERT_TRUE(clip);
      EXPECT_TRUE(clip->isHidden());
      EXPECT_TRUE(clip->isReadOnly());
      EXPECT_TRUE(clip->isTemporary());
      // The expected name is read from the string resource, so the check does not depend on the
      // wording of the text.
      EXPECT_EQ(clip->getName(), resourceStrW(13442));
      EXPECT_EQ(clip->getLogType(), eLogClip);
      EXPECT_EQ(clip->getNumVideoTracks(), 1);
      EXPECT_EQ(clip->getNumAudioTracks(), 4);
      // Kept with the edit: read back from its file.
      const Zb::Ptr<Edit> stored =
         EditManager::load(clip->getCookie(), Zb::CurrentProject::getFolder() + clip->getCookie().asWString() + getEditFilenameExt(false));
      ASSERT_TRUE(stored);
      EXPECT_TRUE(stored->isReadOnly());
      if (previous) {
         EXPECT_NE(*previous, clip->getCookie()) << "two placeholders in a row are two clips";
      }
      previous = clip->getCookie();
   }
}

} // namespace
