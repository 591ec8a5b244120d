#include "outside/editing/EditManager.h"
#include "outside/editing/Vob.h"
#include "outside/toolkit/Button.h"
#include "outside/toolkit/GlobManager.h"
#include "project/guide/TourGuide.h"

#include "HintTestSupport.h"
#include "support/ActionRecorder.h"
#include "support/TestProject.h"
#include "support/Text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr uint32_t kFinish = 0x7E57; // an action no rule answers

// The codes of the actions recorded.
std::vector<uint32_t> codesOf(const ZbTest::ActionRecorder& recorder)
{
   std::vector<uint32_t> codes;
   for (const auto& heard : recorder.actions)
      codes.push_back(uint32_t(heard.action));
   return codes;
}

TourStage stageAt(const char* name, const wchar_t* text)
{
   return TourStage(Zb::Ptr<iWidgetLocator>(new WidgetLocator(name)), UIString(text), eRightOf);
}

TourPanel* panel()
{
   return dynamic_cast<TourPanel*>(ZbTest::findWidget("TourPanel"));
}

// The panel's title and buttons as one text: "2/3 Close Back Next".
std::string shown()
{
   TourPanel* p = panel();
   if (!p)
      return "none";
   std::string text = ZbTest::narrow(p->getTitle().getString()) + " " + ZbTest::narrow(p->getStageText().getString());
   for (Button* button : {p->getCloseButton(), p->getBackButton(), p->getForwardButton()})
      if (button)
         text += " " + std::string(button->idstring().c_str());
   return text;
}

void press(const char* button)
{
   TourPanel* p = panel();
   ASSERT_NE(p, nullptr);
   Glob* found = p->find(button);
   ASSERT_NE(found, nullptr) << button;
   ZbTest::click(found);
   Glib::runPendingCalls();
   Glib::runPendingCalls();
}

} // namespace

class TourGuideTest : public HintFixture
{
protected:
   void TearDown() override
   {
      TourGuide::instance()->start({stageAt("nothing", L"end")}, kFinish); // ends at once
      Glib::runPendingCalls();
      HintFixture::TearDown();
   }
};

TEST_F(TourGuideTest, ATourOfThreeStagesGoesForwardAndBackThenOKRecordsTheFinish)
{
   for (const char* name : {"a", "b", "c"})
      widget(name);
   ZbTest::ActionRecorder actions;
   TourGuide::instance()->start({stageAt("a", L"First"), stageAt("b", L"Second"), stageAt("c", L"Third")}, kFinish);
   EXPECT_EQ(shown(), "1/3 First Close Next");
   press("Next");
   EXPECT_EQ(shown(), "2/3 Second Close Back Next");
   press("Next");
   EXPECT_EQ(shown(), "3/3 Third Close Back OK");
   press("Back");
   EXPECT_EQ(shown(), "2/3 Second Close Back Next");
   press("Next");
   EXPECT_TRUE(actions.actions.empty());
   press("OK");
   EXPECT_EQ(shown(), "none");
   EXPECT_EQ(codesOf(actions), std::vector<uint32_t>{kFinish});
   EXPECT_FALSE(TourGuide::instance()->isRunning());
}

TEST_F(TourGuideTest, OneStageOffersOKAloneAndCloseEndsLikeOK)
{
   widget("a");
   ZbTest::ActionRecorder actions;
   TourGuide::instance()->start({stageAt("a", L"Only")}, kFinish);
   EXPECT_EQ(shown(), "1/1 Only OK");
   press("OK");
   EXPECT_EQ(codesOf(actions), std::vector<uint32_t>{kFinish});

   widget("b");
   TourGuide::instance()->start({stageAt("a", L"First"), stageAt("b", L"Second")}, kFinish + 1);
   press("Close");
   EXPECT_EQ(shown(), "none");
   EXPECT_EQ(codesOf(actions), (std::vector<uint32_t>{kFinish, kFinish + 1}));
}

TEST_F(TourGuideTest, AMissingStageIsPassedOverUnderTheCounterAskedFor)
{
   widget("a");
   widget("c");
   widget("d");
   TourGuide::instance()->start({stageAt("a", L"First"), stageAt("b", L"Missing"), stageAt("c", L"Third"), stageAt("d", L"Last")},
                                kFinish);
   TourGuide::instance()->reveal(1);
   EXPECT_EQ(shown(), "2/4 Third Close Back Next");
}

TEST_F(TourGuideTest, NextWithNothingFindableAfterEndsTheTourAsOKDoes)
{
   widget("a");
   ZbTest::ActionRecorder actions;
   TourGuide::instance()->start({stageAt("a", L"First"), stageAt("gone", L"Second")}, kFinish);
   press("Next");
   EXPECT_EQ(shown(), "none") << "no empty panel";
   EXPECT_EQ(codesOf(actions), std::vector<uint32_t>{kFinish});
}

TEST_F(TourGuideTest, DeletingAStageWidgetEndsTheTourWithoutItsFinish)
{
   widget("a");
   Glob* b = widget("b");
   Glob* other = widget("other");
   ZbTest::ActionRecorder actions;
   TourGuide::instance()->start({stageAt("a", L"First"), stageAt("b", L"Second")}, kFinish);
   delete other;
   Glib::runPendingCalls();
   EXPECT_EQ(shown(), "1/2 First Close Next") << "an unrelated widget went";
   delete b;
   Glib::runPendingCalls();
   Glib::runPendingCalls();
   EXPECT_EQ(shown(), "none");
   EXPECT_TRUE(actions.actions.empty()) << "no finish action";
   EXPECT_FALSE(TourGuide::instance()->isRunning());
}

TEST_F(TourGuideTest, StartingWithNoStagesChangesNothing)
{
   widget("a");
   TourGuide::instance()->start({stageAt("a", L"First"), stageAt("a", L"Again")}, kFinish);
   TourGuide::instance()->start({}, kFinish + 1);
   EXPECT_EQ(shown(), "1/2 First Close Next");
}

// The offers ------------------------------------------------------------------------------

class TourOffers : public TourGuideTest
{
protected:
   void SetUp() override
   {
      TourGuideTest::SetUp();
      const auto* test = testing::UnitTest::GetInstance()->current_test_info();
      ASSERT_FALSE(ZbTest::openTestProject(std::string("offers-") + test->name(), "Offers").isNull());
   }
   void TearDown() override
   {
      Vob::setRecordMachine(Zb::Ptr<Vob>());
      TourGuideTest::TearDown();
   }

   static Glob* dialogue() { return ZbTest::findWidget("HelpDialogue"); }

   static void answer(const char* button)
   {
      Glob* d = dialogue();
      ASSERT_NE(d, nullptr);
      ZbTest::click(d->find(button));
      Glib::runPendingCalls();
      Glib::runPendingCalls();
      Glib::runPendingCalls();
   }
};

TEST_F(TourOffers, TheFloatingTourIsOfferedOnceThenTheImportIconHint)
{
   widget("ImportIcon");
   widget("ProjectCard");
   GlobManager::instance()->recordAction(35, WidgetPosition());
   ASSERT_NE(dialogue(), nullptr);
   EXPECT_EQ(dynamic_cast<MessageBase*>(dialogue())->getText().getString(), resourceStrW(14496));
   GlobManager::instance()->recordAction(10, WidgetPosition());
   EXPECT_EQ(shownHint(), nullptr) << "actions are ignored while the offer is on screen";

   answer("No");
   EXPECT_TRUE(Hint(UIString(), fourCC("PCFX")).hasBeenIssued());
   HintWindow* hint = shownHint();
   ASSERT_NE(hint, nullptr) << "declining records FMTC, which shows the import-icon hint";
   EXPECT_EQ(hint->getHint().getId(), 35u);

   HintWindow::shutdown();
   GlobManager::instance()->recordAction(35, WidgetPosition());
   EXPECT_EQ(dialogue(), nullptr) << "offered once";
   EXPECT_EQ(shownHint(), nullptr) << "the import-icon hint was shown already";
}

TEST_F(TourOffers, DecliningTheLogTourShowsTheLocalFilesHint)
{
   prefs().setPreference("UI : Window Arrangement", 1);
   new Parted("LibraryNavigatorView", L"LocalFiles");
   GlobManager::instance()->recordAction(35, WidgetPosition());
   EXPECT_EQ(dialogue(), nullptr) << "nothing on opening in the fixed arrangement";
   GlobManager::instance()->recordAction(int32_t(fourCC("LOG ")), WidgetPosition());
   ASSERT_NE(dialogue(), nullptr);
   answer("No");
   EXPECT_EQ(dialogue(), nullptr);
   EXPECT_TRUE(Hint(UIString(), fourCC("LOG ")).hasBeenIssued());
   HintWindow* hint = shownHint();
   ASSERT_NE(hint, nullptr) << "LGTC shows the local-files hint";
   EXPECT_EQ(hint->getHint().getId(), fourCC("LOCF"));
}

TEST_F(TourOffers, TheEditTourIsOfferedOverAnEmptyRecordAndKeepsItsTenStages)
{
   prefs().setPreference("UI : Window Arrangement", 1);
   const EditModifier full = EditManager::makeNewClip(1, 0, 10.0, Zb::eFrameRate25, Cookie());
   Vob::setRecordMachine(Zb::Ptr<Vob>(new Vob(full.getEdit())));
   GlobManager::instance()->recordAction(19, WidgetPosition());
   EXPECT_EQ(dialogue(), nullptr) << "the record holds material";
   EXPECT_FALSE(Hint(UIString(), 19).hasBeenIssued());

   const EditModifier empty = EditManager::makeNewClip(1, 0, 0.0, Zb::eFrameRate25, Cookie());
   Vob::setRecordMachine(Zb::Ptr<Vob>(new Vob(empty.getEdit())));
   widget("LibraryNavigatorView");
   GlobManager::instance()->recordAction(19, WidgetPosition());
   ASSERT_NE(dialogue(), nullptr);
   answer("Yes");
   EXPECT_TRUE(TourGuide::instance()->isRunning());
   EXPECT_EQ(TourGuide::instance()->numStages(), 10u) << "the default page is Edit: four Log stages first";
   EXPECT_EQ(shown().substr(0, 5), "1/10 ");
}

TEST_F(TourOffers, AcceptingTheEditTourAfterTheRecordHasGoneLeavesOutTheNameStage)
{
   prefs().setPreference("UI : Window Arrangement", 1);
   const EditModifier empty = EditManager::makeNewClip(1, 0, 0.0, Zb::eFrameRate25, Cookie());
   Vob::setRecordMachine(Zb::Ptr<Vob>(new Vob(empty.getEdit())));
   widget("FixedRecordViewer");
   GlobManager::instance()->recordAction(19, WidgetPosition());
   ASSERT_NE(dialogue(), nullptr);
   Vob::setRecordMachine(Zb::Ptr<Vob>());
   answer("Yes");
   EXPECT_EQ(TourGuide::instance()->numStages(), 9u);
}
