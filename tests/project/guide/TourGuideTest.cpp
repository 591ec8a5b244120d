/*
 * Checks a guided tour that leads the user from widget to widget with a panel beside each, and the
 * dialogues that offer such tours. The direct tests hand stages and a finish code to the shared
 * TourGuide, click or key through its panel, and compare the panel as one line of text together
 * with the codes recorded. The offer tests record an action code through GlobManager, answer the
 * dialogue it raises, and look at the tour, hint or finish code that follows. Calls queued by a
 * click must be run before the result is read.
 */
#include "outside/editing/EditManager.h"
#include "outside/editing/Vob.h"
#include "outside/toolkit/Button.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/toolkit/TabbedDialogue.h"
#include "outside/toolkit/TextBox.h"
#include "outside/toolkit/TrackButton.h"
#include "project/guide/TourGuide.h"

#include "HintTestSupport.h"
#include "support/Keys.h"
#include "support/ActionRecorder.h"
#include "support/TestProject.h"
#include "support/Text.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kFinish = 0x7E57; // an action no rule answers

// The codes of the actions recorded.
std::vector<uint32_t> codesOf(const ZbTest::ActionRecorder& recorder)
{
   // Recorded order is kept and duplicates stay, so comparing with a one-element vector also
   // proves that the finish was recorded once and nothing else was.
   std::vector<uint32_t> codes;
   for (const auto& heard : recorder.actions)
      codes.push_back(uint32_t(heard.action));
   return codes;
}

TourStage stageAt(const char* name, const wchar_t* text)
{
   // The locator gets only a name, so a stage can be built for a widget that does not exist;
   // several tests rely on this to make stages that cannot be shown.
   return TourStage(Zb::Ptr<iWidgetLocator>(new WidgetLocator(name)), UIString(text), eRightOf);
}

TourPanel* panel()
{
   // The lookup is repeated on each call and nothing is cached, because the panel goes when the
   // tour ends. The result is null then, and also if the widget found is of another type.
   return dynamic_cast<TourPanel*>(ZbTest::findWidget("TourPanel"));
}

// The panel's title and buttons as one text: "2/3 Close Back Next".
std::string shown()
{
   // The word returned without a panel lets a test check for the end of a tour with the same
   // string comparison it uses for a stage.
   TourPanel* p = panel();
   if (!p)
      return "none";
   // The stage's text stands between the counter and the buttons, so the second of three stages
   // reads "2/3 Second Close Back Next".
   std::string text = ZbTest::narrow(p->getTitle().getString()) + " " + ZbTest::narrow(p->getStageText().getString());
   // A button the stage does not offer is null and adds nothing, which is how the first stage
   // comes out without Back. The forward button is named by its idstring, "Next" or, on the last
   // stage, "OK".
   for (Button* button : {p->getCloseButton(), p->getBackButton(), p->getForwardButton()})
      if (button)
         text += " " + std::string(button->idstring().c_str());
   return text;
}

// Clicks the panel's button with that idstring and lets the effects happen. A failed ASSERT leaves
// only this function: the calling test carries on, and its next check of shown() tells what state
// the tour was left in.
void press(const char* button)
{
   TourPanel* p = panel();
   ASSERT_NE(p, nullptr);
   Glob* found = p->find(button);
   ASSERT_NE(found, nullptr) << button;
   ZbTest::click(found);
   // The click's work is partly queued. The second run gives a turn to calls that were queued
   // during the first.
   Glib::runPendingCalls();
   Glib::runPendingCalls();
}

} // namespace

// Ends any tour a test leaves running, since the TourGuide is one shared instance and a tour would
// otherwise reach into the next test.
class TourGuideTest : public HintFixture
{
protected:
   void TearDown() override
   {
      // An empty list would not do here, as it leaves a running tour untouched. A stage without a
      // widget replaces the running tour and then ends for want of anything to show.
      TourGuide::instance()->start({stageAt("nothing", L"end")}, kFinish); // ends at once
      Glib::runPendingCalls();
      HintFixture::TearDown();
   }
};

TEST_F(TourGuideTest, ATourOfThreeStagesGoesForwardAndBackThenOKRecordsTheFinish)
{
   for (const char* name : {"a", "b", "c"})
      widget(name);
   // The recorder has to exist before the step whose actions it should hear; here that is the
   // whole tour.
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
   // Checked just before OK, so that the code found afterwards can only come from finishing and
   // not from moving between stages.
   EXPECT_TRUE(actions.actions.empty());
   press("OK");
   EXPECT_EQ(shown(), "none");
   EXPECT_EQ(codesOf(actions), std::vector<uint32_t>{kFinish});
   EXPECT_FALSE(TourGuide::instance()->isRunning());
}

// A single stage has neither Close nor Back, so the Close half of the test needs a second tour
// with two stages.
TEST_F(TourGuideTest, OneStageOffersOKAloneAndCloseEndsLikeOK)
{
   widget("a");
   ZbTest::ActionRecorder actions;
   TourGuide::instance()->start({stageAt("a", L"Only")}, kFinish);
   EXPECT_EQ(shown(), "1/1 Only OK");
   press("OK");
   EXPECT_EQ(codesOf(actions), std::vector<uint32_t>{kFinish});

   widget("b");
   // The finish code differs by one from the first tour's, because the same recorder hears both
   // and the final comparison has to tell them apart.
   TourGuide::instance()->start({stageAt("a", L"First"), stageAt("b", L"Second")}, kFinish + 1);
   press("Close");
   EXPECT_EQ(shown(), "none");
   EXPECT_EQ(codesOf(actions), (std::vector<uint32_t>{kFinish, kFinish + 1}));
}

// Two numberings are in play: the log counts places in the list passed to start, while the panel
// counts only the stages that can be shown. Here stage 4 of 6, "Third", appears on the panel as
// 2/3.
TEST_F(TourGuideTest, StagesThatCannotBeShownAreLeftOutSoTheCounterAndBackFollowTheStagesShown)
{
   widget("a");
   widget("hidden")->setVisible(false);
   widget("c");
   const Glob* root = canvas_to_glob(glib_rootcanvas());
   // Placed 100 beyond the root's width and height, so it exists and is visible yet lies wholly
   // outside the screen, whatever the screen's size.
   widget("off", nullptr, root->width() + 100, root->height() + 100);
   widget("d");
   // The log goes to standard output, and stages are left out during start, so capturing must
   // begin before that call.
   testing::internal::CaptureStdout();
   TourGuide::instance()->start({stageAt("a", L"First"), stageAt("b", L"Missing"), stageAt("hidden", L"Hidden"), stageAt("c", L"Third"),
                                 stageAt("off", L"Off"), stageAt("d", L"Last")},
                                kFinish);
   const std::string log = testing::internal::GetCapturedStdout();
   for (const char* line : {"stage 2 of 6 (\"Missing\") is left out: its widget is missing",
                            "stage 3 of 6 (\"Hidden\") is left out: its widget is hidden",
                            "stage 5 of 6 (\"Off\") is left out: its widget is off the screen"})
      EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
   const std::vector<std::string> walk = {"1/3 First Close Next", "2/3 Third Close Back Next", "3/3 Last Close Back OK"};
   for (size_t i = 0; i < walk.size(); ++i) {
      EXPECT_EQ(shown(), walk[i]);
      if (i + 1 < walk.size())
         press("Next");
   }
   // The test compares before it decrements: with three entries i becomes 2, then 1, giving two
   // presses of Back that are checked against walk[1] and walk[0]. An unsigned index counted down
   // this way does not wrap below zero.
   for (size_t i = walk.size(); i-- > 1;) {
      press("Back");
      EXPECT_EQ(shown(), walk[i - 1]) << "back to the stage shown before";
   }
}

// Being shown at the start is no guarantee for later: the widget is looked at again when its stage
// is reached. A widget merely hidden ends the tour with its finish code, whereas a deleted one
// ends it without.
TEST_F(TourGuideTest, AStageWhoseWidgetGoesOutOfSightEndsTheTourAtNextAndTheLogSaysWhy)
{
   widget("a");
   Glob* b = widget("b");
   ZbTest::ActionRecorder actions;
   TourGuide::instance()->start({stageAt("a", L"First"), stageAt("b", L"Second")}, kFinish);
   EXPECT_EQ(shown(), "1/2 First Close Next");
   // Hidden only after the start, when the stage has already been counted; hiding it earlier would
   // have left it out and made this a tour of one.
   b->setVisible(false);
   testing::internal::CaptureStdout();
   press("Next");
   const std::string log = testing::internal::GetCapturedStdout();
   EXPECT_EQ(shown(), "none") << "no empty panel, no stage out of turn";
   EXPECT_NE(log.find("ended before its last stage, stage 2 can no longer be shown: its widget is hidden"), std::string::npos) << log;
   EXPECT_EQ(codesOf(actions), std::vector<uint32_t>{kFinish});
}

// One stage has no widget and the other a hidden one, so both reasons count towards "none". The
// finish code is still recorded, which lets whatever waits for the end of the tour go on.
TEST_F(TourGuideTest, ATourWithNothingToShowEndsAtOnceAndSaysSo)
{
   widget("hidden")->setVisible(false);
   ZbTest::ActionRecorder actions;
   testing::internal::CaptureStdout();
   TourGuide::instance()->start({stageAt("gone", L"First"), stageAt("hidden", L"Second")}, kFinish);
   const std::string log = testing::internal::GetCapturedStdout();
   EXPECT_EQ(shown(), "none");
   EXPECT_FALSE(TourGuide::instance()->isRunning());
   EXPECT_NE(log.find("ended at once, none of its 2 stages can be shown"), std::string::npos) << log;
   EXPECT_EQ(codesOf(actions), std::vector<uint32_t>{kFinish});
}

// The guide notices deletions through queued calls, so each delete is followed by a run of them
// before the panel is read.
TEST_F(TourGuideTest, DeletingAStageWidgetEndsTheTourWithoutItsFinish)
{
   widget("a");
   Glob* b = widget("b");
   Glob* other = widget("other");
   ZbTest::ActionRecorder actions;
   TourGuide::instance()->start({stageAt("a", L"First"), stageAt("b", L"Second")}, kFinish);
   // The control case: deleting a widget that belongs to no stage must not end the tour, which
   // shows that the later end is due to b itself.
   delete other;
   Glib::runPendingCalls();
   EXPECT_EQ(shown(), "1/2 First Close Next") << "an unrelated widget went";
   delete b;
   Glib::runPendingCalls();
   Glib::runPendingCalls();
   EXPECT_EQ(shown(), "none");
   // The recorder was there from the start, so an empty list means that nothing was recorded at
   // any point in the tour.
   EXPECT_TRUE(actions.actions.empty()) << "no finish action";
   EXPECT_FALSE(TourGuide::instance()->isRunning());
}

// Guards against mistaking a stage that had no widget to begin with for one whose widget was
// deleted. Any deletion makes the guide look again, and only the loss of a widget that was found
// at the start may end the tour.
TEST_F(TourGuideTest, AnUnrelatedWidgetGoingLeavesATourWithAMissingStageRunning)
{
   // As when the offer's dialogue goes just after Yes, over a page without every widget.
   widget("a");
   Glob* b = widget("b");
   Glob* dialogue = widget("dialogue");
   TourGuide::instance()->start({stageAt("a", L"First"), stageAt("absent", L"Missing"), stageAt("b", L"Third")}, kFinish);
   delete dialogue;
   Glib::runPendingCalls();
   Glib::runPendingCalls();
   EXPECT_EQ(shown(), "1/2 First Close Next") << "a stage missing from the start is left out, not a reason to end";
   testing::internal::CaptureStdout();
   delete b;
   Glib::runPendingCalls();
   Glib::runPendingCalls();
   const std::string log = testing::internal::GetCapturedStdout();
   EXPECT_EQ(shown(), "none") << "a stage's widget that was there has gone";
   // Here the log counts the stages shown: b was third in the list given, but with "absent" left
   // out it is stage 2 of 2.
   EXPECT_NE(log.find("ended, the widget of stage 2 of 2 has gone"), std::string::npos) << log;
}

// An empty list is ignored altogether: the running tour stays on its stage and the second finish
// code is not taken up. Two stages may also share one widget, as both do here.
TEST_F(TourGuideTest, StartingWithNoStagesChangesNothing)
{
   widget("a");
   TourGuide::instance()->start({stageAt("a", L"First"), stageAt("a", L"Again")}, kFinish);
   TourGuide::instance()->start({}, kFinish + 1);
   EXPECT_EQ(shown(), "1/2 First Close Next");
}

// The offers ------------------------------------------------------------------------------

namespace {

// The widgets of every tour, each known by a path: "name", "parent/child", "parent/#label"
// (a tab), "parent/=text" (a text box) or "parent/~label" (a track button).
class TourWidgets
{
public:
   // Builds the widgets under the names the tours look for. A parent is made the first time it is
   // named, so the groups below can come in any order.
   TourWidgets()
   {
      for (const char* name : {"trash", "RoomChooserButton", "LibraryNavigatorView", "CloudServicesButton", "FiltersTreeView",
                               "BinCreationButton", "FixedViewer", "SimpleFileCard", "FixedRecordViewer", "FixedEditTimeLine",
                               "EffectsBrowser"})
         parent(name);
      for (const char* icon : {"PinButton", "RecordIcon", "ImportIcon", "viewblok", "gallblok", "qcardgen", "vtrblock", "ExportIcon"})
         child("toolbox", icon);
      child("RoomLabel", "DropDownButton");
      child("FixedRecordViewer", "Splitter");
      child("FixedEditTimeLine", "ImageButton");
      child("EffectsBrowser", "TabbedDialogue");
      child("EffectsBrowser", "ExtendedDurationPanel");
      for (const char* name : {"PPM", "AudioPanWidget", "TrackButton"})
         child("FixedAudioMixer", name);
      for (const char* name : {"SegmentGainVariBox", "VariBox"})
         child("TrackSoundPanel", name);
      // The tabs are told apart by label and not by idstring, so the path carries the label's
      // resource number.
      for (ResId tab : {11320, 13560, 10880})
         paths_[parent("CompoundEffectPanel")->createChild<Tab>(GlobCreationInfo(40, 20), nullptr, UIString(tab))] =
            "CompoundEffectPanel/#" + std::to_string(tab);
      paths_[parent("FixedEditTimeLine")->createChild<TrackButton>(GlobCreationInfo(40, 20), nullptr, UIString(L"V1"))] =
         "FixedEditTimeLine/~V1";
   }

   // The text box that shows the record's edit name.
   void nameBox(const LightweightString<wchar_t>& editName)
   {
      // The stage for the edit name finds its box by the text in it, so the name passed must be
      // that of the edit now in the record machine. Call this once that edit exists.
      auto* box = parent("FixedRecordViewer")->createChild<TextBox>(GlobCreationInfo(40, 20), nullptr);
      box->setString(UIString(editName));
      paths_[box] = "FixedRecordViewer/=name";
   }

   // The widget of a path; null for none.
   Glob* at(const std::string& path) const
   {
      // The map is keyed by widget because found() starts from one; going from path to widget
      // therefore means a walk through the entries.
      for (const auto& [glob, known] : paths_)
         if (known == path)
            return glob;
      return nullptr;
   }

   // The path of what a stage's locator finds; "none" for nothing.
   std::string found(const TourStage& stage) const
   {
      // A stage without a locator and a locator that finds nothing both give null, which is never
      // a key and so comes out as "none". A widget that was not made by this class does too.
      const auto it = paths_.find(stage.getLocator() ? stage.getLocator()->locate().glob : nullptr);
      return it == paths_.end() ? "none" : it->second;
   }

private:
   Glob* parent(const char* name)
   {
      // An existing parent is reused, so that for example FixedEditTimeLine holds its image button
      // and its track button in one widget.
      for (const auto& [glob, path] : paths_)
         if (path == name)
            return glob;
      auto* glob = new Glob(40, 20);
      glob->setIdString(name);
      paths_[glob] = name;
      return glob;
   }
   // The idstring is the bare name while the path includes the parent, so two parents may have
   // children of the same name and still be told apart here.
   void child(const char* parentName, const char* name)
   {
      auto* glob = new Glob(40, 20, parent(parentName));
      glob->setIdString(name);
      paths_[glob] = std::string(parentName) + "/" + name;
   }

   std::map<Glob*, std::string> paths_;
};

// "path text side" per stage, the text as its resource number.
std::vector<std::string> describe(const TourWidgets& widgets, const std::vector<TourStage>& stages)
{
   std::vector<std::string> lines;
   for (const TourStage& stage : stages) {
      std::string text = "?";
      // Turns the text back into its number by comparing it with each resource string from 14450
      // to 14510, a range that takes in the numbers expected below, 14456 to 14507. A text that
      // matches none stays "?" and fails the comparison visibly.
      for (int id = 14450; id <= 14510; ++id)
         if (stage.getText().getString() == resourceStrW(id))
            text = std::to_string(id);
      lines.push_back(widgets.found(stage) + " " + text + " " + std::to_string(int(stage.getRelativity())));
   }
   return lines;
}

} // namespace


// Adds an open project and the means to answer an offer. The record machine is shared by the
// tests, so it is emptied again on teardown, before the tour and hint teardown of the base
// classes.
class TourOffers : public TourGuideTest
{
protected:
   void SetUp() override
   {
      TourGuideTest::SetUp();
      const auto* test = testing::UnitTest::GetInstance()->current_test_info();
      // Named after the running test, so that each test opens a project of its own.
      ASSERT_FALSE(ZbTest::openTestProject(std::string("offers-") + test->name(), "Offers").isNull());
   }
   void TearDown() override
   {
      Vob::setRecordMachine(Zb::Ptr<Vob>());
      TourGuideTest::TearDown();
   }

   static Glob* dialogue() { return ZbTest::findWidget("HelpDialogue"); }

   // Clicks a button of the offer and runs the queued calls through. The dialogue may be gone
   // afterwards, so tests ask dialogue() again and keep no pointer across this call.
   static void answer(const char* button)
   {
      Glob* d = dialogue();
      ASSERT_NE(d, nullptr);
      // The button is looked up by its idstring, "Yes" or "No".
      ZbTest::click(d->find(button));
      Glib::runPendingCalls();
      Glib::runPendingCalls();
      Glib::runPendingCalls();
   }
};

// Action 35 can raise two things in turn, the tour offer marked under PCFX and the import-icon
// hint marked under 35. The steps use up the first, then the second, and end by showing that the
// same action now raises neither.
TEST_F(TourOffers, TheFloatingTourIsOfferedOnceThenTheImportIconHint)
{
   widget("ImportIcon", widget("toolbox", nullptr, 0, 0, 200, 40));
   widget("ProjectCard");
   GlobManager::instance()->recordAction(35, WidgetPosition());
   ASSERT_NE(dialogue(), nullptr);
   EXPECT_EQ(dynamic_cast<MessageBase*>(dialogue())->getText().getString(), resourceStrW(14496));
   GlobManager::instance()->recordAction(10, WidgetPosition());
   EXPECT_EQ(shownHint(), nullptr) << "actions are ignored while the offer is on screen";

   answer("No");
   // The issued mark belongs to the id and not to the object, so a temporary Hint with an empty
   // text is enough to read it.
   EXPECT_TRUE(Hint(UIString(), fourCC("PCFX")).hasBeenIssued());
   HintWindow* hint = shownHint();
   ASSERT_NE(hint, nullptr) << "declining records FMTC, which shows the import-icon hint";
   EXPECT_EQ(hint->getHint().getId(), 35u);

   // Takes the hint off the screen first; otherwise the null check below could not tell an old
   // hint from a new one.
   HintWindow::shutdown();
   GlobManager::instance()->recordAction(35, WidgetPosition());
   EXPECT_EQ(dialogue(), nullptr) << "offered once";
   EXPECT_EQ(shownHint(), nullptr) << "the import-icon hint was shown already";
}

TEST_F(TourOffers, DecliningTheLogTourShowsTheLocalFilesHint)
{
   // The value 1 selects the fixed arrangement and 0 the floating one, and this decides whether
   // opening a project offers a tour.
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
   TourWidgets widgets;
   // A clip of length 10.0 gives the record material, and the one of length 0.0 further down gives
   // an empty record.
   const EditModifier full = EditManager::makeNewClip(1, 0, 10.0, Zb::eFrameRate25, Cookie());
   Vob::setRecordMachine(Zb::Ptr<Vob>(new Vob(full.getEdit())));
   GlobManager::instance()->recordAction(19, WidgetPosition());
   EXPECT_EQ(dialogue(), nullptr) << "the record holds material";
   // An offer held back must not be marked as issued, or the attempt with the empty record below
   // would bring no dialogue.
   EXPECT_FALSE(Hint(UIString(), 19).hasBeenIssued());

   const EditModifier empty = EditManager::makeNewClip(1, 0, 0.0, Zb::eFrameRate25, Cookie());
   Vob::setRecordMachine(Zb::Ptr<Vob>(new Vob(empty.getEdit())));
   widgets.nameBox(empty.getEdit()->getName());
   GlobManager::instance()->recordAction(19, WidgetPosition());
   ASSERT_NE(dialogue(), nullptr);
   answer("Yes");
   EXPECT_TRUE(TourGuide::instance()->isRunning());
   EXPECT_EQ(TourGuide::instance()->numStages(), 10u) << "the default page is Edit: four Log stages first";
   EXPECT_EQ(shown().substr(0, 5), "1/10 ");
}

// Removes the record between offer and answer. The name box is still there, but without a record
// there is no edit name to find it by, so the ten stages become nine.
TEST_F(TourOffers, AcceptingTheEditTourAfterTheRecordHasGoneLeavesOutTheNameStage)
{
   prefs().setPreference("UI : Window Arrangement", 1);
   TourWidgets widgets;
   const EditModifier empty = EditManager::makeNewClip(1, 0, 0.0, Zb::eFrameRate25, Cookie());
   Vob::setRecordMachine(Zb::Ptr<Vob>(new Vob(empty.getEdit())));
   widgets.nameBox(empty.getEdit()->getName());
   GlobManager::instance()->recordAction(19, WidgetPosition());
   ASSERT_NE(dialogue(), nullptr);
   // Has to come after the offer, so that the stages are seen to follow the state at the time of
   // the answer.
   Vob::setRecordMachine(Zb::Ptr<Vob>());
   answer("Yes");
   EXPECT_EQ(TourGuide::instance()->numStages(), 9u);
}

// Walks one tour through three states: no widget, a hidden widget, a visible widget. Only the last
// brings the offer, and the refusals leave it unissued.
TEST_F(TourOffers, ATourIsOfferedOnlyWhereOneOfItsStagesCanBeShown)
{
   prefs().setPreference("UI : Window Arrangement", 1);
   GlobManager::instance()->recordAction(20, WidgetPosition());
   EXPECT_EQ(dialogue(), nullptr) << "nothing of the VFX tour is on screen";
   Glob* browser = widget("EffectsBrowser");
   browser->setVisible(false);
   GlobManager::instance()->recordAction(20, WidgetPosition());
   EXPECT_EQ(dialogue(), nullptr) << "its widget hidden";
   EXPECT_FALSE(Hint(UIString(), 20).hasBeenIssued()) << "so it can be offered later";
   browser->setVisible(true);
   GlobManager::instance()->recordAction(20, WidgetPosition());
   ASSERT_NE(dialogue(), nullptr);
   answer("Yes");
   // EffectsBrowser is the only widget of this tour on screen, so its other stages are left out
   // and one stage with OK alone remains.
   EXPECT_EQ(shown(), "1/1 " + ZbTest::narrow(resourceStrW(14472)) + " OK");

   // The floating tour likewise, on opening an empty project.
   prefs().setPreference("UI : Window Arrangement", 0);
   GlobManager::instance()->recordAction(35, WidgetPosition());
   EXPECT_EQ(dialogue(), nullptr);
   EXPECT_FALSE(Hint(UIString(), fourCC("PCFX")).hasBeenIssued());
   // One widget among the floating tour's stages is enough to bring its offer.
   widget("RoomChooserButton");
   GlobManager::instance()->recordAction(35, WidgetPosition());
   EXPECT_NE(dialogue(), nullptr);
}

TEST_F(TourGuideTest, ThePanelGoesOnTheStagesSideOfItsWidget)
{
   // In the middle of the screen, with room on every side.
   const Glob* root = canvas_to_glob(glib_rootcanvas());
   // Half the widget's size of 80 by 40 is taken off the centre point, which puts the widget's
   // middle on the middle of the screen.
   Glob* target = widget("target", nullptr, root->width() / 2 - 40, root->height() / 2 - 20, 80, 40);
   struct Row
   {
      eWidgetRelativity side;
      const char* what;
   };
   const Row rows[] = {{eLeftOf, "left of"}, {eRightOf, "right of"}, {eAbove, "above"}, {eBelow, "below"}};
   for (const Row& row : rows) {
      SCOPED_TRACE(row.what);
      // Each row starts a new tour over the one still running, and the panel is fetched again
      // because the earlier one may have gone.
      TourGuide::instance()->start({TourStage(Zb::Ptr<iWidgetLocator>(new WidgetLocator("target")), UIString(L"Here"), row.side)},
                                   kFinish);
      TourPanel* p = panel();
      ASSERT_NE(p, nullptr);
      // The position is the lower left corner, so the top is ypos plus the height. The comparisons
      // allow the panel to touch the widget but not to overlap it on the side asked for.
      const int left = p->xpos(), right = p->xpos() + p->width(), bottom = p->ypos(), top = p->ypos() + p->height();
      const int tLeft = target->xpos(), tRight = target->xpos() + target->width();
      const int tBottom = target->ypos(), tTop = target->ypos() + target->height();
      switch (row.side) {
      case eLeftOf:
         EXPECT_LE(right, tLeft);
         break;
      case eRightOf:
         EXPECT_GE(left, tRight);
         break;
      case eAbove:
         EXPECT_GE(bottom, tTop) << "y grows upwards";
         break;
      default:
         EXPECT_LE(top, tBottom);
         break;
      }
   }
}

TEST_F(TourOffers, EachPageOfferIsMadeOnceWhateverTheAnswer)
{
   prefs().setPreference("UI : Window Arrangement", 1);
   TourWidgets widgets;
   struct Row
   {
      uint32_t code;
      ResId text;
      const char* answer;
      uint32_t finish; // recorded on No; 0 when Yes starts the tour
   };
   // The order matters: the Log row needs the project still empty, and the next row ends that by
   // making an edit.
   const Row rows[] = {
      {fourCC("LOG "), 14462, "Yes", 0},
      {19, 14463, "No", fourCC("EDTC")},
      {20, 14470, "No", fourCC("VFXT")},
      {21, 14471, "Yes", 0},
   };
   for (const Row& row : rows) {
      SCOPED_TRACE(row.code);
      if (row.code == 19) {
         // After the Log page's row: a new edit makes the project no longer empty.
         const EditModifier empty = EditManager::makeNewClip(1, 0, 0.0, Zb::eFrameRate25, Cookie());
         Vob::setRecordMachine(Zb::Ptr<Vob>(new Vob(empty.getEdit())));
      }
      // Listening starts before the row's action is recorded, so the list may hold more than the
      // finish; that is why only its last code is compared below.
      ZbTest::ActionRecorder actions;
      GlobManager::instance()->recordAction(int32_t(row.code), WidgetPosition());
      ASSERT_NE(dialogue(), nullptr);
      EXPECT_EQ(dynamic_cast<MessageBase*>(dialogue())->getText().getString(), resourceStrW(row.text));
      EXPECT_FALSE(Hint(UIString(), row.code).hasBeenIssued()) << "not before the answer";
      answer(row.answer);
      EXPECT_EQ(dialogue(), nullptr);
      EXPECT_TRUE(Hint(UIString(), row.code).hasBeenIssued());
      // A finish of 0 marks the rows answered with Yes, so this one comparison covers both
      // answers.
      EXPECT_EQ(TourGuide::instance()->isRunning(), row.finish == 0);
      if (row.finish) {
         EXPECT_EQ(codesOf(actions).back(), row.finish);
      }
      // Clears away the accepted tour, and the line after next any hint a refusal brought up, so
      // that the second attempt and the next row start with neither.
      TourGuide::instance()->start({stageAt("nothing", L"end")}, kFinish); // ends at once
      Glib::runPendingCalls();
      HintWindow::shutdown();

      GlobManager::instance()->recordAction(int32_t(row.code), WidgetPosition());
      EXPECT_EQ(dialogue(), nullptr) << "offered once";
   }
}

// The single widget is the first stage of both tours, so it is enough for either offer.
TEST_F(TourOffers, DecliningTheVFXOrAudioTourShowsNothing)
{
   widget("EffectsBrowser");
   for (const auto& [code, finish] : {std::pair<uint32_t, uint32_t>{20, fourCC("VFXT")}, {21, fourCC("AUDT")}}) {
      SCOPED_TRACE(code);
      GlobManager::instance()->recordAction(int32_t(code), WidgetPosition());
      ASSERT_NE(dialogue(), nullptr) << "offered whatever the project holds";
      // Made after the offer has come up, so the list holds just what the answer causes and can be
      // compared whole.
      ZbTest::ActionRecorder actions;
      answer("No");
      EXPECT_EQ(codesOf(actions), std::vector<uint32_t>{finish});
      EXPECT_EQ(shownHint(), nullptr);
      EXPECT_FALSE(TourGuide::instance()->isRunning());
   }
}

// Compares the complete stage lists with all widgets in place. Each entry gives the widget's path,
// the text's resource number and the side as its enum value, so a wrong widget, text, side or
// order shows up as a differing line.
TEST_F(TourOffers, TheFiveToursShowTheirStagesInOrder)
{
   TourWidgets widgets;
   const std::vector<std::string> logStages = {
      "LibraryNavigatorView 14456 2", "CloudServicesButton 14457 2", "FiltersTreeView 14458 2",
      "BinCreationButton 14459 2",    "FixedViewer 14460 1",         "SimpleFileCard 14461 1"};
   // The Edit tour opens with the first four Log stages and adds six of its own, which makes its
   // ten.
   std::vector<std::string> editStages(logStages.begin(), logStages.begin() + 4);
   for (const char* line : {"FixedRecordViewer 14464 1", "FixedRecordViewer/=name 14465 4", "FixedRecordViewer/Splitter 14466 4",
                            "FixedEditTimeLine 14467 3", "FixedEditTimeLine/~V1 14468 2", "FixedEditTimeLine/ImageButton 14469 2"})
      editStages.push_back(line);
   struct Row
   {
      uint32_t code;
      int arrangement;
      std::vector<std::string> stages;
   };
   const Row rows[] = {
      {35, 0, {"toolbox/PinButton 14497 2", "toolbox/RecordIcon 14498 2", "toolbox/ImportIcon 14499 2", "toolbox/viewblok 14500 2",
               "toolbox/gallblok 14501 2", "toolbox/qcardgen 14502 2", "toolbox/vtrblock 14503 2", "toolbox/ExportIcon 14504 2",
               "trash 14505 2", "RoomLabel/DropDownButton 14506 4", "RoomChooserButton 14507 4"}},
      {fourCC("LOG "), 1, logStages},
      {19, 1, editStages},
      {20, 1, {"EffectsBrowser 14472 2", "EffectsBrowser/TabbedDialogue 14473 4", "EffectsBrowser/ExtendedDurationPanel 14474 3",
               "CompoundEffectPanel/#11320 14475 4", "CompoundEffectPanel/#13560 14476 4", "CompoundEffectPanel/#10880 14477 4"}},
      {21, 1, {"EffectsBrowser 14472 2", "EffectsBrowser/ExtendedDurationPanel 14474 3", "CompoundEffectPanel/#11320 14475 4",
               "FixedAudioMixer/PPM 14478 1", "FixedAudioMixer/AudioPanWidget 14479 1", "FixedAudioMixer/TrackButton 14480 1",
               "TrackSoundPanel/SegmentGainVariBox 14481 1", "TrackSoundPanel/VariBox 14482 1"}},
   };
   for (const Row& row : rows) {
      SCOPED_TRACE(row.code);
      if (row.code == 19) {
         // The empty project's offers come first: a new edit ends that.
         const EditModifier empty = EditManager::makeNewClip(1, 0, 0.0, Zb::eFrameRate25, Cookie());
         Vob::setRecordMachine(Zb::Ptr<Vob>(new Vob(empty.getEdit())));
         // Possible only now, since the box must carry the name of the edit just made.
         widgets.nameBox(empty.getEdit()->getName());
      }
      prefs().setPreference("UI : Window Arrangement", row.arrangement);
      GlobManager::instance()->recordAction(int32_t(row.code), WidgetPosition());
      ASSERT_NE(dialogue(), nullptr);
      answer("Yes");
      // An ASSERT, because without a running tour the stage list says nothing about this row. The
      // tour is left running and the next row's Yes replaces it.
      ASSERT_TRUE(TourGuide::instance()->isRunning());
      EXPECT_EQ(describe(widgets, TourGuide::instance()->getStages()), row.stages);
   }
}

namespace {

// What the panel shows at stage i of n with that text.
std::string stageShown(size_t i, size_t n, ResId text)
{
   // The index counts from zero and the panel from one: i = 1 of n = 3 gives "2/3", the text, then
   // "Close Back Next". A single stage returns early because it has OK but no Close.
   std::string line = std::to_string(i + 1) + "/" + std::to_string(n) + " " + ZbTest::narrow(resourceStrW(text));
   if (n == 1)
      return line + " OK";
   line += i == 0 ? " Close" : " Close Back";
   return line + (i + 1 < n ? " Next" : " OK");
}

} // namespace

// Hides some widgets per row and walks what is left to the end and back. The floating tour's
// eleven stages become ten without the trash, and hiding TrackSoundPanel takes two from the audio
// tour's eight, since both widgets inside it go out of sight with it.
TEST_F(TourOffers, EveryTourWalksTheStagesItCanShowWithNextAndBack)
{
   TourWidgets widgets;
   struct Row
   {
      uint32_t code;
      int arrangement;
      std::vector<std::string> hidden; // as the page shown leaves them
      std::vector<ResId> texts;        // of the stages shown, in order
   };
   const Row rows[] = {
      {35, 0, {"trash"}, {14497, 14498, 14499, 14500, 14501, 14502, 14503, 14504, 14506, 14507}},
      {fourCC("LOG "), 1, {}, {14456, 14457, 14458, 14459, 14460, 14461}},
      // The Log page's widgets hidden behind the Edit page.
      {19, 1, {"LibraryNavigatorView", "CloudServicesButton", "FiltersTreeView", "BinCreationButton"},
       {14464, 14465, 14466, 14467, 14468, 14469}},
      {20, 1, {"CompoundEffectPanel/#13560"}, {14472, 14473, 14474, 14475, 14477}},
      {21, 1, {"TrackSoundPanel"}, {14472, 14474, 14475, 14478, 14479, 14480}},
   };
   for (const Row& row : rows) {
      SCOPED_TRACE(row.code);
      if (row.code == 19) {
         const EditModifier empty = EditManager::makeNewClip(1, 0, 0.0, Zb::eFrameRate25, Cookie());
         Vob::setRecordMachine(Zb::Ptr<Vob>(new Vob(empty.getEdit())));
         widgets.nameBox(empty.getEdit()->getName());
      }
      // Done before the offer, because stages are left out when the tour starts; hiding a widget
      // later would end the tour on reaching it.
      for (const std::string& path : row.hidden)
         widgets.at(path)->setVisible(false);
      prefs().setPreference("UI : Window Arrangement", row.arrangement);
      GlobManager::instance()->recordAction(int32_t(row.code), WidgetPosition());
      ASSERT_NE(dialogue(), nullptr);
      answer("Yes");
      const size_t n = row.texts.size();
      for (size_t i = 0; i < n; ++i) {
         EXPECT_EQ(shown(), stageShown(i, n, row.texts[i]));
         if (i + 1 < n)
            press("Next");
      }
      // Runs from the last stage to the first: with n = 5 it presses Back four times and checks
      // stages 3, 2, 1 and 0.
      for (size_t i = n; i-- > 1;) {
         press("Back");
         EXPECT_EQ(shown(), stageShown(i - 1, n, row.texts[i - 1]));
      }
      press("Close");
      EXPECT_EQ(shown(), "none");
      // Makes the widgets visible again, so that the next row starts with only its own list
      // hidden.
      for (const std::string& path : row.hidden)
         widgets.at(path)->setVisible(true);
   }
}

// Keys alone -------------------------------------------------------------------------------

namespace {

constexpr uint32_t kTab = 9, kReturn = 13, kEscape = 27;

// The idstring of the widget holding the keyboard focus; "none" for none.
std::string focused()
{
   Glob* focus = get_kbd_focus();
   return focus ? focus->idstring().c_str() : "none";
}

} // namespace

// Uses the widget returned by pressKey to see where the focus went. Tab moves between the forward
// button and Back and passes over Close, which is reached by Escape instead.
TEST_F(TourGuideTest, ATourIsWalkedForwardAndBackAndClosedByKeysAlone)
{
   for (const char* name : {"a", "b", "c"})
      widget(name);
   ZbTest::ActionRecorder actions;
   TourGuide::instance()->start({stageAt("a", L"First"), stageAt("b", L"Second"), stageAt("c", L"Third")}, kFinish);
   EXPECT_EQ(focused(), "Next");
   EXPECT_EQ(ZbTest::pressKey(kTab)->idstring(), LightweightString<char>("Next")) << "no Back on the first stage";
   ZbTest::pressKey(kReturn);
   EXPECT_EQ(shown(), "2/3 Second Close Back Next");
   EXPECT_EQ(focused(), "Next") << "each stage's forward button has the focus";
   EXPECT_EQ(ZbTest::pressKey(kTab)->idstring(), LightweightString<char>("Back"));
   // Shift with Tab goes the other way round, back to the forward button; the plain Tab that
   // follows returns to Back so that Return can press it.
   EXPECT_EQ(ZbTest::pressKey(kTab, KeyEvent::eShift)->idstring(), LightweightString<char>("Next"));
   ZbTest::pressKey(kTab);
   ZbTest::pressKey(kReturn);
   EXPECT_EQ(shown(), "1/3 First Close Next") << "Return on Back goes back";
   EXPECT_TRUE(actions.actions.empty());

   ZbTest::pressKey(kEscape);
   Glib::runPendingCalls();
   EXPECT_EQ(shown(), "none") << "Escape closes the tour";
   EXPECT_FALSE(TourGuide::instance()->isRunning());
   EXPECT_EQ(codesOf(actions), std::vector<uint32_t>{kFinish}) << "as Close does";
}

TEST_F(TourOffers, TheOfferIsAnsweredByKeys)
{
   widget("EffectsBrowser");
   const struct
   {
      std::vector<uint32_t> keys;
      bool started;
      const char* what;
   } rows[] = {{{kReturn}, true, "Return on the focused Yes accepts"},
               {{kTab, kReturn}, false, "Tab to No, Return declines"},
               {{kTab, kTab, kReturn}, true, "Tab goes round to Yes"},
               {{kEscape}, false, "Escape declines"}};
   for (const auto& row : rows) {
      SCOPED_TRACE(row.what);
      // The row before left the offer marked as issued, and an issued offer is not made again, so
      // the mark is taken off first.
      Hint(UIString(), 20).setIssued(false);
      GlobManager::instance()->recordAction(20, WidgetPosition());
      ASSERT_NE(dialogue(), nullptr);
      EXPECT_EQ(focused(), "Yes") << "the default answer has the focus";
      ZbTest::ActionRecorder actions;
      for (uint32_t key : row.keys)
         ZbTest::pressKey(key);
      Glib::runPendingCalls();
      Glib::runPendingCalls();
      EXPECT_EQ(dialogue(), nullptr) << "answered, it goes";
      EXPECT_TRUE(Hint(UIString(), 20).hasBeenIssued());
      EXPECT_EQ(TourGuide::instance()->isRunning(), row.started);
      // Accepting records nothing yet, because the finish belongs to the end of the tour;
      // declining records it straight away.
      EXPECT_EQ(codesOf(actions), row.started ? std::vector<uint32_t>{} : std::vector<uint32_t>{fourCC("VFXT")});
      // Ends the tour an accepting row began, so that isRunning() in the next row reflects that
      // row's keys alone.
      TourGuide::instance()->start({stageAt("nothing", L"end")}, kFinish); // ends at once
      Glib::runPendingCalls();
   }
}
