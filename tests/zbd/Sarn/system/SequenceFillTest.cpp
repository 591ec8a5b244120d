// The offer to fill sequences with the clip sections a partial restore made.

#include "SarnFixture.h"
#include "outside/editing/Edit.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/EditModifier.h"
#include "outside/toolkit/Button.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/MessageBase.h"
#include "outside/utility/Journal.h"
#include "zbd/Sarn/system/transfer/SequenceFill.h"

#include "support/Widgets.h"

#include <vector>

namespace ZbTest {
namespace {

namespace Fill = ZbSarn::SequenceFill;

// Clears up warnings between tests and offers helpers that make edits, list the open warnings and
// search the journal. Since offers show up only as widgets and journal lines, the tests judge them
// through warnings() and count().
class SequenceFillTest : public SarnTest
{
protected:
   void TearDown() override
   {
      // A warning left open would still be among the top-level widgets, where warnings() would
      // find it, so they are deleted before the base fixture is taken down.
      for (Warn* warn : warnings())
         delete warn;
      SarnTest::TearDown();
   }

   // Makes a clip edit first and then gives it the wanted log type and name. The parent attribute
   // is written only for a non-null parent, so an edit made without one belongs to no clip.
   static Cookie makeEdit(eLogType type, const wchar_t* name = L"", const Cookie& parent = Cookie())
   {
      const EditModifier edit = EditManager::makeNewClip(1, 0, 10, Zb::eFrameRate25, Cookie());
      EXPECT_TRUE(edit);
      edit->setLogType(type);
      edit->setName(name, false);
      if (!parent.isNull()) {
         LogAttributeMap values;
         values.add(Edit::findAttribDefinition("parent"), parent.asString());
         edit->setAttributes(values);
      }
      return edit->getCookie();
   }

   static AssetReference region(const Cookie& clip) { return AssetReference{clip, NumRange(1, 2)}; }

   static std::vector<Warn*> warnings()
   {
      std::vector<Warn*> out;
      for (Glob* top : topLevelWidgets())
         if (auto* warn = dynamic_cast<Warn*>(top))
            out.push_back(warn);
      return out;
   }

   // Counts journal lines that hold both texts, in any order. A line counts once, however often a
   // text occurs in it.
   static size_t count(const char* call, const std::string& containing = "")
   {
      size_t n = 0;
      for (const std::string& line : Journal::lines())
         n += line.find(call) != std::string::npos && line.find(containing) != std::string::npos ? 1 : 0;
      return n;
   }
};

TEST_F(SequenceFillTest, SectionsAreTheRecordsOfTheRegionsClipsEachOnce)
{
   const Cookie a = makeEdit(eLogClip);
   const Cookie b = makeEdit(eLogClip);
   const Cookie a1 = makeEdit(eLogDocument, L"", a);
   const Cookie a2 = makeEdit(eLogDocument, L"", a);
   const Cookie b1 = makeEdit(eLogDocument, L"", b);
   makeEdit(eLogSubclip, L"", a); // not a clip section
   makeEdit(eLogDocument, L"", makeEdit(eLogClip));

   // Region a is passed twice, yet its sections come back once. The subclip is left out for its
   // type, and the last document because its parent clip is in no region.
   EXPECT_EQ(Fill::findSections({region(a), region(b), region(a)}), (std::set<Cookie>{a1, a2, b1}));
   EXPECT_TRUE(Fill::findSections({}).empty());
}

TEST_F(SequenceFillTest, MessagesNameTheOneSequenceOrCountThem)
{
   const Cookie one = makeEdit(eLogSequence, L"Cut <1>");
   const std::string single = narrow(Fill::makeMessage({one}));
   EXPECT_EQ(single.rfind("<p", 0), 0u) << single;
   EXPECT_EQ(single.find("Cut <1>"), std::string::npos) << "the name is shown literally, never as markup";
   EXPECT_TRUE(Fill::makeMessage({EditManager::newEditCookie()}).empty()) << "a sequence that cannot be opened";
   // The same cookie three times counts as 3: the message gives the number of entries, without
   // removing duplicates.
   EXPECT_EQ(narrow(Fill::makeMessage({one, one, one})), narrow(resourceStrW(14319).substitute(L"$NNUM$", L"3")));
}

TEST_F(SequenceFillTest, TheOfferFillsWithTheSectionsOnlyWhenAccepted)
{
   const Cookie clip = makeEdit(eLogClip);
   const Cookie sequence = makeEdit(eLogSequence, L"Reel");
   // count() searches the whole journal, so the checks compare with this starting value.
   const size_t before = count("make_warn");

   Fill::offer({sequence}, {region(makeEdit(eLogClip))});
   Glib::runPendingCalls();
   EXPECT_EQ(count("make_warn"), before) << "no sections: nothing shown";
   Fill::offer({}, {region(clip)});
   Glib::runPendingCalls();
   EXPECT_EQ(count("make_warn"), before) << "no sequences: nothing shown";

   const Cookie section = makeEdit(eLogDocument, L"", clip);
   // Declines first and accepts second. Both rounds make the same offer, so one fill after the
   // loop shows that declining filled nothing.
   for (const size_t button : {size_t(1), size_t(0)}) {
      Fill::offer({sequence}, {region(clip)});
      EXPECT_TRUE(warnings().empty()) << "made on the user-interface thread's next turn";
      Glib::runPendingCalls();
      const std::vector<Warn*> shown = warnings();
      ASSERT_EQ(shown.size(), 1u);
      ASSERT_EQ(shown[0]->getButtons().size(), 2u);
      shown[0]->getButtons()[button]->activate();
      // The next round expects exactly one warning, so this turn must run for the answered one to
      // go away.
      Glib::runTurn();
   }
   EXPECT_EQ(count("FM::fill", std::string(sequence.asString().c_str())), 1u) << "only the first button fills";
   EXPECT_EQ(count("FM::fill", std::string(section.asString().c_str()) + ", 1,2, 001, 2)"), 1u) << "the section, with the rules";
   EXPECT_EQ(count("revealLogsInBinView", std::string(sequence.asString().c_str())), 1u);
}

} // namespace
} // namespace ZbTest
