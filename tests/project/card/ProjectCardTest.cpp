/*
 * Drives the project card, a tabbed panel of project settings, by clicking tabs, typing and
 * choosing menu entries, then checks preferences, project options, stored project data and the
 * journal of calls. The fixture makes a fresh project current and deletes a card left open, which
 * it finds through the shared pointer ProjectCard::currentCard_. Dismissals and change notices are
 * deferred, so tests run Glib's pending calls before looking at their effects. Later tests bring
 * the card up from the project label or from background tasks, which wait on the fixture's queue
 * until a test runs them.
 */
#include "outside/editing/CurrentProject.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/ProjectPaths.h"
#include "outside/editing/Vob.h"
#include "outside/media/AudioServices.h"
#include "outside/media/FileReaders.h"
#include "outside/editorpanels/BackgroundTaskPanels.h"
#include "outside/toolkit/Checkbox.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/GlobHandle.h"
#include "outside/toolkit/GlobMessages.h"
#include "outside/toolkit/TabbedDialogue.h"
#include "outside/toolkit/TextBox.h"
#include "outside/toolkit/TextLabel.h"
#include "outside/toolkit/TitleMenuButton.h"
#include "misc/ResourceStrings.h"
#include "outside/toolkit/LUTButton.h"
#include "outside/toolkit/ScrollList.h"
#include "outside/toolkit/UifStd.h"
#include "outside/toolkit/TitledComboBox.h"
#include "outside/toolkit/TitledGlob.h"
#include "outside/utility/BackgroundTaskBase.h"
#include "outside/utility/BackgroundTaskQueueBase.h"
#include "outside/utility/EditorPreferences.h"
#include "outside/utility/GlobalConfig.h"
#include "outside/utility/Journal.h"
#include "project/card/ProjectCard.h"
#include "project/card/ProjectDetailsWidget.h"
#include "project/lobby/LobbyFixture.h"
#include "project/layouts/FixedLayoutProjectView.h"
#include "project/rooms/FloatingLayoutProjectView.h"
#include "project/rooms/RoomChooserButton.h"
#include "project/rooms/RoomLabel.h"
#include "ZbResourcesBase/ChoiceParam.h"
#include "project/views/ProjectLabel.h"
#include "project/views/ProjectViewBase.h"

#include "support/Files.h"
#include "support/FreshProcess.h"
#include "support/JournalMatchers.h"
#include "support/Layout.h"
#include "support/RootWindow.h"
#include "support/ScriptedTask.h"
#include "support/Text.h"
#include "support/WaitFor.h"
#include "support/Widgets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using ZbTest::click;
using ZbTest::narrow;
using ZbTest::pumpUntil;

// Narrow copies let a whole list of titles be compared with plain string literals, and a failure
// then prints readable text.
std::vector<std::string> texts(const std::vector<UIString>& titles)
{
   std::vector<std::string> out;
   for (const UIString& title : titles)
      out.push_back(narrow(title.getString()));
   return out;
}

// Does for wide strings, as tab bars and the LUT list give them, what texts() does for UIString
// titles.
std::vector<std::string> names(const std::vector<LightweightString<wchar_t>>& titles)
{
   std::vector<std::string> out;
   for (const auto& title : titles)
      out.push_back(narrow(title));
   return out;
}

// The first widget of class T under `from` (depth first) whose title or label reads `text`.
template <class T>
T* findTitled(Glob* from, const std::string& text)
{
   // A child is tested before its own children are searched, so an outer match wins over one
   // nested inside it. `from` itself is not tested, and nullptr means that nothing below it
   // matched.
   for (Glob* child : from->children()) {
      if (auto* widget = dynamic_cast<T*>(child)) {
         std::string shown;
         // The choice is made at compile time for each T: a widget type with getTitle() is matched
         // by its title, and another type must offer getLabel().
         if constexpr (requires { widget->getTitle(); })
            shown = narrow(widget->getTitle().getString());
         else
            shown = narrow(widget->getLabel().getString());
         if (shown == text)
            return widget;
      }
      if (T* found = findTitled<T>(child, text))
         return found;
   }
   return nullptr;
}

// The user picks a tab of a tab set.
void chooseTab(TabbedDialogue* tabs, const std::string& name)
{
   // This is a real click and not a setPage() call, because the card treats a tab turned by the
   // user differently from a page turned by the program. A name that no tab bears clicks nothing,
   // so a misspelt name shows up only in the caller's later checks.
   for (Tab* tab : tabs->getTabs())
      if (narrow(tab->getLabel().getString()) == name)
         click(tab);
}

// Gives each test a current project named Harbour, default card preferences, an empty journal and
// a task queue of its own.
class ProjectCardTest : public ZbTest::LobbyFixture
{
protected:
   void SetUp() override
   {
      LobbyFixture::SetUp();
      // A closing card stores the tabs it showed, and other tests set the behaviour switches.
      // Without this clearing, what one test left would decide which pages the next one's card has
      // and which opens first.
      for (const char* key : {"ProjectCard tab", "ProjectCard VTab", "ProjectCard MTab", "Behaviour : Advanced Audio Setup",
                              "Behaviour : Stereoscopic 3D", "Behaviour : Advanced Video", "Proxy playback level"})
         prefs().removePreference(key);
      Zb::ProjectSummary summary;
      summary.name_ = L"Harbour";
      // The summary goes in holding a name and comes back holding the new project's cookie, which
      // is how the project is selected and looked up from here on.
      ASSERT_TRUE(EditManager::createProject(summary, {}));
      project_ = summary.cookie_;
      ASSERT_EQ(EditManager::setCurrentProject(project_, 0), 0);
      // As the launcher makes it when it opens a project: the floating view's room goes there.
      std::filesystem::create_directories(narrow(getRoomsDir(project_)));
      // Emptied last, so that calls made while setting up do not count in a test's expectations.
      Journal::clear();
   }

   void TearDown() override
   {
      // An ASSERT that fails leaves the test early with its card still open. Closing a card sets
      // the pointer to null, so after a test that tidied up this deletes nothing.
      delete ProjectCard::currentCard_;
      // Calls left pending by the card's end are run before the machines are cleared and the base
      // fixture is torn down.
      Glib::runPendingCalls();
      // The fixed layout sets up the machines for its page.
      Vob::setRecordMachine(Zb::Ptr<Vob>());
      Vob::setSourceMachine(Zb::Ptr<Vob>());
      LobbyFixture::TearDown();
   }

   // Queues a task on the test's user queue, which runs its tasks when the test says.
   Zb::Ptr<iBackgroundTask> queueTask(int lifetime, int importance)
   {
      // With manual running the task stays outstanding until runQueuedTasks(), so a test can
      // examine the card while work is still to be done.
      tasks_.setManualRun(true);
      // The tests use importance 1 for an ordinary task, which does not bring up the card, and 2
      // for one that does.
      Zb::Ptr<iBackgroundTask> task(new ZbTest::ScriptedTask("ProjectTask", L"Relink media", lifetime, importance));
      tasks_.queue(task, false);
      return task;
   }

   static ProjectCard* open(const UIString& page = UIString())
   {
      // Goes round create(), which returns nullptr when a card is already open. The caller has to
      // close the card, by delete or through an owning GlobHandle.
      return new ProjectCard(ProjectCard::InitArgs(page));
   }

   // The project's view of the fixed layout, else of the floating arrangement.
   static std::unique_ptr<Glob> makeView(bool fixed)
   {
      // Either view brings its own project label, which the tests then reach through
      // ProjectLabel::theOne_. The view must therefore be kept for as long as the label is used.
      if (fixed)
         return std::make_unique<FixedLayoutProjectView>(FixedLayoutProjectView::InitArgs());
      return std::make_unique<FloatingLayoutProjectView>(FloatingLayoutProjectView::InitArgs({}));
   }

   Cookie project_;
   // As a member the queue outlives the test body and TearDown(), so a card or label that watches
   // its tasks goes first.
   BackgroundTaskQueueBase tasks_{L"project tasks", iBackgroundTaskQueue::eUserQueue};
};

} // namespace

TEST(ProjectCard, RegisterTypesIsAStartUpHook)
{
   // Starting from an empty journal, the comparison below also shows that the hook makes no other
   // recorded call.
   Journal::clear();
   EXPECT_TRUE(ProjectCard::registerTypes());
   EXPECT_EQ(Journal::lines(), std::vector<std::string>{"ProjectCard::registerTypes"});
}

TEST_F(ProjectCardTest, PagesFollowThePreferencesAndTheExporter)
{
   // Advanced audio decides whether there is an Audio page, and the exporter adds Preferences just
   // before the tasks page. The other pages and their order stay the same in all three rows.
   const struct
   {
      bool advancedAudio;
      bool exporter;
      std::vector<std::string> pages;
   } cases[] = {
      {true, false, {"Details", "Video", "Audio", "Media", "Background tasks"}},
      {false, false, {"Details", "Video", "Media", "Background tasks"}},
      {true, true, {"Details", "Video", "Audio", "Media", "Preferences", "Background tasks"}},
   };
   for (const auto& c : cases) {
      // The fake space is not unloaded within the loop, so the row that needs it has to stay last.
      if (c.exporter)
         loadFakeSpace();
      prefs().setPreference("Behaviour : Advanced Audio Setup", c.advancedAudio);
      const GlobHandle<ProjectCard> card(open(), true);
      EXPECT_EQ(texts(card->getPageList()), c.pages);
      EXPECT_EQ(names(card->getTabBar()->getPageNames()), c.pages) << "a tab per page";
      EXPECT_EQ(narrow(card->getTabBar()->getCurrentTabName()), "Video") << "nothing remembered: the video page";
      // The hidden pages have panels too. Counting the visible ones finds a page left showing
      // behind the selected one, which looking at the current tab alone would miss.
      int visible = 0;
      for (const UIString& page : card->getPageList())
         visible += card->getPagePanel(page)->isVisible() ? 1 : 0;
      EXPECT_EQ(visible, 1) << "only the selected page shows";
   }
}

TEST_F(ProjectCardTest, TheFirstPageIsTheAskedOneElseTheRememberedOneElseDetails)
{
   // An asked page wins over the remembered one, and a remembered page counts only if this card
   // has it. A remembered name without a page gives Details, whereas with nothing remembered at
   // all the card opens on Video, as the test above shows.
   const struct
   {
      const wchar_t* asked;
      const wchar_t* remembered;
      bool advancedAudio;
      const char* shown;
   } cases[] = {
      {L"", L"Media", true, "Media"},
      {L"Audio", L"Media", true, "Audio"},
      {L"", L"Audio", false, "Details"},      // the audio page was switched off
      {L"", L"Preferences", true, "Details"}, // no exporter, no such page
      {L"", L"Vidéo", true, "Details"},       // stored in another language
   };
   for (const auto& c : cases) {
      prefs().setPreference("Behaviour : Advanced Audio Setup", c.advancedAudio);
      // Written anew on each pass, since the card closed at the end of the pass before has stored
      // the tab it was showing.
      prefs().setPreference("ProjectCard tab", c.remembered);
      const GlobHandle<ProjectCard> card(open(UIString(c.asked)), true);
      EXPECT_EQ(narrow(card->getTabBar()->getCurrentTabName()), c.shown) << narrow(c.remembered);
      EXPECT_TRUE(card->getPagePanel(UIString(ZbTest::wide(c.shown)))->isVisible());
   }
}

TEST_F(ProjectCardTest, TheTabsShownWhenTheCardClosesAreRememberedAndReopened)
{
   ProjectCard* card = open();
   // The three tab sets are remembered separately. The Letterbox tab is picked while the Media
   // page is in front, so the test also covers a set whose own page is hidden at the time.
   chooseTab(card->getTabBar(), "Media");
   chooseTab(card->getVideoTabSet(), "Letterbox");
   chooseTab(card->getMediaTabSet(), "Transcoding");
   EXPECT_TRUE(card->getPagePanel(UIString(L"Media"))->isVisible()) << "a click on a tab reveals its page";
   // The tabs are stored as the card closes, so it has to go before the preferences are read.
   delete card;
   EXPECT_EQ(narrow(prefs().getPreference("ProjectCard tab", L"")), "Media");
   EXPECT_EQ(narrow(prefs().getPreference("ProjectCard VTab", L"")), "Letterbox");
   EXPECT_EQ(narrow(prefs().getPreference("ProjectCard MTab", L"")), "Transcoding");

   card = open();
   EXPECT_EQ(narrow(card->getTabBar()->getCurrentTabName()), "Media");
   EXPECT_EQ(narrow(card->getVideoTabSet()->getCurrentTabName()), "Letterbox");
   EXPECT_EQ(narrow(card->getMediaTabSet()->getCurrentTabName()), "Transcoding");
   // The media tabs are Locations, Proxies and Transcoding, so index 2 is the remembered tab.
   // Index 0 is checked as well, to see that the first tab does not stay visible beneath it.
   EXPECT_TRUE(card->getMediaTabSet()->getPage(2)->isVisible());
   EXPECT_FALSE(card->getMediaTabSet()->getPage(0)->isVisible());
}

TEST_F(ProjectCardTest, ProxyTypeFiveLeavesTheProxyTabOut)
{
   // The row with 4 shows that having a proxy type is not what removes the tab; of the values
   // tried, 5 alone does.
   for (const char* proxyType : {"", "4", "5"}) {
      if (*proxyType)
         EditManager::ProjOpts().set("ProxyType", proxyType);
      const GlobHandle<ProjectCard> card(open(), true);
      const std::vector<std::string> expected = std::string(proxyType) == "5"
                                                   ? std::vector<std::string>{"Locations", "Transcoding"}
                                                   : std::vector<std::string>{"Locations", "Proxies", "Transcoding"};
      EXPECT_EQ(names(card->getMediaTabSet()->getPageNames()), expected) << "ProxyType " << proxyType;
   }
}

TEST_F(ProjectCardTest, OnlyOneCardExistsAndASavedConfigurationReshowsIt)
{
   // create() takes the page from the saved configuration. It returns the card when it makes one,
   // but with a card already open it turns that card and returns nullptr, so a caller must not
   // read nullptr as a failure.
   GlobCreationInfo saved;
   saved.config.set("page", "Media");
   ProjectCard* card = ProjectCard::create(&saved);
   ASSERT_NE(card, nullptr);
   EXPECT_EQ(ProjectCard::currentCard_, card);
   EXPECT_EQ(narrow(card->getTabBar()->getCurrentTabName()), "Media");

   // The rows depend on their order: the first turns the card from Media to Audio, and the second
   // names a page that does not exist, so Audio has to stay.
   for (const auto& [page, shown] : std::vector<std::pair<const char*, const char*>>{{"Audio", "Audio"}, {"Nowhere", "Audio"}}) {
      GlobCreationInfo again;
      again.config.set("page", page);
      EXPECT_EQ(ProjectCard::create(&again), nullptr) << "the card shown is re-shown";
      EXPECT_EQ(narrow(card->getTabBar()->getCurrentTabName()), shown);
      EXPECT_TRUE(card->getPagePanel(UIString(ZbTest::wide(shown)))->isVisible());
   }
   // No exporter is loaded in this test, so the card has no Preferences page to turn to.
   card->setPage(UIString(L"Preferences"));
   EXPECT_TRUE(card->getPagePanel(UIString(L"Audio"))->isVisible()) << "no such page: nothing changes";
   delete card;
   EXPECT_EQ(ProjectCard::currentCard_, nullptr);
}

TEST_F(ProjectCardTest, DetailsTypedReachTheProjectsFiles)
{
   ProjectCard* card = open(UIString(L"Details"));
   ProjectDetailsWidget* form = card->getDetailsForm();
   ASSERT_NE(form, nullptr);
   // Seven backspaces remove the seven letters of Harbour, then Quay is typed and Return enters
   // it.
   form->getNameBox()->getTextBox()->type(L"\b\b\b\b\b\b\bQuay\r");
   Glib::runPendingCalls();
   EXPECT_EQ(narrow(EditManager::getProjectSummary(project_, {}).name_), "Quay") << "Return stores the details";
   const EditPtr record = EditManager::getProjectEdit();
   ASSERT_TRUE(record);
   // Only the newest record is examined, so the renaming has to be the latest change made to the
   // project's edit.
   const std::vector<EditModifications> changes = record->getModificationRecords();
   ASSERT_FALSE(changes.empty()) << "the new name is a change of the project's record, which its listeners hear";
   EXPECT_TRUE(changes.back().includes(EditModification::eLogAttributeChange));

   // No Return follows, so the notes are typed but not entered. The stored note has to stay empty
   // until the card closes.
   form->getNotesBox()->type(L"Night shoot");
   EXPECT_EQ(narrow(EditManager::getProjectSummary(project_, {}).note_), "");
   delete card;
   EXPECT_EQ(narrow(EditManager::getProjectSummary(project_, {}).note_), "Night shoot")
      << "closing the card on the details page stores the form";

}

// What a person typed on a page and did not enter is kept however the page is left: another
// tab, the project label turning the page, or the card going.
TEST_F(ProjectCardTest, WhatIsTypedOnAPageIsKeptWhenThePageIsLeft)
{
   // The pointer is passed by reference because the last way deletes the card and must set the
   // caller's pointer to null. The delete after leave() then does nothing, while after the other
   // two ways it closes the card that is still open.
   const std::vector<std::pair<const char*, std::function<void(ProjectCard*&)>>> ways{
      {"another tab", [](ProjectCard*& card) { chooseTab(card->getTabBar(), "Video"); }},
      {"the label turns the page", [](ProjectCard*& card) { card->setPage(UIString(L"Media")); }},
      {"the card goes", [](ProjectCard*& card) {
          delete card;
          card = nullptr;
       }},
   };
   int n = 0;
   for (const auto& [way, leave] : ways) {
      SCOPED_TRACE(way);
      // Each pass has its own number, giving "Local note 1" with "Quay 1", then 2, then 3. A value
      // stored by an earlier way therefore cannot pass for one stored by this way.
      const std::string note = "Local note " + std::to_string(++n);
      const std::string name = "Quay " + std::to_string(n);
      ProjectCard* card = open(UIString(L"Details"));
      ProjectDetailsWidget* form = card->getDetailsForm();
      ASSERT_NE(form, nullptr);
      // From the second pass on the boxes open with what the previous pass stored, so both are
      // emptied before typing. Neither text ends in Return, which leaves the storing to the way
      // the page is left.
      form->getNotesBox()->setString(UIString());
      form->getNotesBox()->type(ZbTest::wide(note));
      form->getNameBox()->getTextBox()->setString(UIString());
      form->getNameBox()->getTextBox()->type(ZbTest::wide(name));
      leave(card);
      delete card;
      const Zb::ProjectSummary stored = EditManager::getProjectSummary(project_, {});
      EXPECT_EQ(narrow(stored.note_), note);
      EXPECT_EQ(narrow(stored.name_), name);
      card = open(UIString(L"Details"));
      EXPECT_EQ(narrow(card->getDetailsForm()->getNotesBox()->getString()), note) << "the card shows it again";
      delete card;
   }

   // A soft-cut duration typed on the audio page, the same; text that is no number keeps the
   // stored duration.
   EditManager::setSoftCutDuration(5);
   // The rows build on each other. The box opens with 5, \b removes it and 8 is stored; next it
   // opens with 8, is left holding x, and the stored 8 has to survive.
   for (const auto& [typed, kept] : {std::pair{L"\b8", 8.0}, std::pair{L"\bx", 8.0}}) {
      ProjectCard* card = open(UIString(L"Audio"));
      auto* softCut = findTitled<TitledComboBox>(card->getPagePanel(UIString(L"Audio")), "Soft cut");
      ASSERT_NE(softCut, nullptr);
      softCut->getTextBox()->type(typed);
      chooseTab(card->getTabBar(), "Details");
      EXPECT_EQ(EditManager::getSoftCutDuration(), kept) << (typed[1] == L'x' ? "no number typed" : "a number typed");
      delete card;
   }
}

TEST_F(ProjectCardTest, ABackupButtonOnlyOutsideARemoteSpace)
{
   ProjectCard* card = open(UIString(L"Details"));
   StandardPanel* details = card->getPagePanel(UIString(L"Details"));
   Button* backup = findTitled<Button>(details, "Back up...");
   ASSERT_NE(backup, nullptr);
   EXPECT_LT(card->getDetailsForm()->height(), details->getUserArea().height()) << "the form stops above the button";
   backup->activate();
   // The second turn gives calls that were queued during the first their chance to run before the
   // checks.
   Glib::runPendingCalls();
   Glib::runPendingCalls();
   EXPECT_EQ(Journal::count("ProjectBackupPanel::make"), 1u);
   EXPECT_EQ(ProjectCard::currentCard_, nullptr) << "the card dismisses itself";
}

TEST_F(ProjectCardTest, ACardOpenedOnTheTasksPageClosesWhenTheTasksComplete)
{
   const LightweightString<char> complete = "BackgroundTasksMonitorPanel::tasksComplete";
   // Opening the card on the tasks page makes it close on completion, and the user's click on a
   // tab cancels that. The message is taken and answered with 1 in both cases; the difference is
   // whether the card is gone afterwards.
   for (bool userChangedTab : {false, true}) {
      ProjectCard* card = open(UIString(L"Background tasks"));
      EXPECT_TRUE(card->closesOnCompletion());
      if (userChangedTab)
         chooseTab(card->getTabBar(), "Media");
      EXPECT_EQ(sendMsg(card, nullptr, complete), 1);
      Glib::runPendingCalls();
      EXPECT_EQ(ProjectCard::currentCard_ == nullptr, !userChangedTab) << "tab changed: " << userChangedTab;
   }
   ProjectCard* card = open(UIString(L"Background tasks"));
   // This turns the page as a click on a tab would, but from the program, so the card must still
   // close when the tasks complete.
   card->setPage(UIString(L"Video"));
   EXPECT_TRUE(card->closesOnCompletion()) << "only the user's tab change clears it";
}

TEST_F(ProjectCardTest, MessagesAreTakenOnlyWhenKnown)
{
   ProjectCard* card = open();
   // Cleared once the card is up, so that a line in the journal could only come from the three
   // messages.
   Journal::clear();
   // The result says whether a message is of a kind the card knows, not whether it had an effect.
   // The last two are known kinds, so they give 1 although there is no sender to act on.
   EXPECT_EQ(card->handleMessageEvent("something else", nullptr), 0);
   EXPECT_EQ(card->handleMessageEvent("Checkbox from nowhere TICKED", nullptr), 1);
   EXPECT_EQ(card->handleMessageEvent(DropDownMenuButton::dropDownMenuButtonMsg, nullptr), 1);
   EXPECT_TRUE(Journal::lines().empty()) << "no control sent them: no effect";
}

// A new project's video page shows a choice in each drop-down: the ARC presets of a project
// that has not chosen (letterboxing) and a LUT button that says it holds no LUT.
TEST_F(ProjectCardTest, ANewProjectsVideoDropDownsShowAChoice)
{
   ProjectCard* card = open();
   StandardPanel* format = card->getVideoTabSet()->getPage(0);
   // The expected entry is read from the resource strings instead of being spelled out, so the
   // check does not depend on its wording.
   for (const char* title : {"Second ARC", "First ARC"}) {
      TitleMenuButton* arc = findTitled<TitleMenuButton>(format, title);
      ASSERT_NE(arc, nullptr) << title;
      EXPECT_EQ(narrow(arc->getBtn()->getSelectedItemNameW()), narrow(resourceStrW(13311))) << title;
   }
   LUTButton* lut = findTitled<LUTButton>(format, "No LUT");
   ASSERT_NE(lut, nullptr) << "the LUT button's face names no LUT";
   EXPECT_TRUE(lut->getLUTName().empty());
   // The face follows the LUT's name, so from here on the button can no longer be found by "No
   // LUT".
   lut->setLUTName(L"Warm.cube");
   EXPECT_EQ(narrow(lut->getLabel().getString()), "Warm.cube");

   // The letterbox page says what it holds here rather than showing nothing.
   auto* note = dynamic_cast<TextLabel*>(card->getVideoTabSet()->getPage(1)->find("Note"));
   ASSERT_NE(note, nullptr) << "the letterbox page's note";
   EXPECT_FALSE(note->getText().getString().empty());
}

TEST_F(ProjectCardTest, VideoControlsReachTheProjectInOrder)
{
   ProjectCard* card = open();
   StandardPanel* format = card->getVideoTabSet()->getPage(0);

   TitleMenuButton* proxy = findTitled<TitleMenuButton>(format, "Proxy playback");
   ASSERT_NE(proxy, nullptr);
   // Entries count from 0 and the index itself is stored as the level, so entry 2 gives level 2.
   // The play files have to be closed before the project announces its new output quality.
   proxy->chooseItem(2);
   EXPECT_EQ(prefs().getPreference("Proxy playback level", 0), 2);
   EXPECT_THAT(Journal::lines(), ZbTest::CallsInOrder({"PlayFileCache::closeAll", "Zb::CurrentProject::outputQualityChange"}));

   TitleMenuButton* second = findTitled<TitleMenuButton>(format, "Second ARC");
   TitleMenuButton* first = findTitled<TitleMenuButton>(format, "First ARC");
   ASSERT_TRUE(second && first);
   // The stored ARC settings are one more than the menu index: entry 2 gives 3 and entry 0 gives
   // 1. The second menu is set first, so a mix-up of the two would show in the values.
   second->chooseItem(2);
   first->chooseItem(0);
   EXPECT_EQ(Zb::CurrentProject::getARCSettings().second_, 3);
   EXPECT_EQ(Zb::CurrentProject::getARCSettings().first_, 1);

   Journal::clear();
   TitleMenuButton* gpu = findTitled<TitleMenuButton>(format, "GPU image format");
   ASSERT_NE(gpu, nullptr);
   // The order matters: play stops, then the format changes, and the image cache is flushed only
   // once the new format is set.
   gpu->chooseItem(1);
   EXPECT_THAT(Journal::lines(), ZbTest::CallsInOrder({"TransitStatus::stop", "Zb::CurrentProject::setIntermediateImageFormat(1, true)",
                                                       "ZbImage::Cache::flush"}));
   EXPECT_EQ(card->getSelectedGPUFormat(), 1u);

   Checkbox* fullFrame = findTitled<Checkbox>(format, "Full-frame SD");
   ASSERT_NE(fullFrame, nullptr);
   // Cleared again so that the calls matched below come from this click and not from the GPU
   // format step.
   Journal::clear();
   click(fullFrame);
   EXPECT_TRUE(Zb::DigitalVideoFormats::getFullFrameSD());
   EXPECT_THAT(Journal::lines(),
               ZbTest::CallsInOrder({"Zb::DigitalVideoFormats::setFullFrameSD(true)", "Zb::CurrentProject::outputQualityChange"}));

   Checkbox* vfr = findTitled<Checkbox>(format, "Apply VFR correction");
   ASSERT_NE(vfr, nullptr);
   EXPECT_TRUE(vfr->getState()) << "a project without the option corrects";
   // The box starts ticked because a missing option counts as correcting. Unticking it has to
   // write an explicit "false", since leaving the option out would mean the opposite.
   click(vfr);
   EXPECT_EQ(EditManager::ProjOpts().read<LightweightString<char>>("Apply VFR Correction"), LightweightString<char>("false"));
}

TEST_F(ProjectCardTest, PickingALUTInTheChooserSwitchesTheViewLUTOnAndTheBoxFollowsTheProject)
{
   // The file names are appended directly, so the folder name has to end in a separator.
   const std::string luts = narrow(LUTChooser::getLUTFolder());
   for (const char* name : {"rec709.lut", "Film look.lut", ".hidden", "Alexa.lut"})
      ZbTest::writeFile(luts + name, "lut");
   ProjectCard* card = open();
   StandardPanel* format = card->getVideoTabSet()->getPage(0);
   // This box and the LUT button are looked for among the page's direct children, the box by its
   // id and the button inside its title wrapper, so neither lookup depends on the text shown.
   Checkbox* viewLUT = nullptr;
   for (Glob* child : format->children())
      if (child->idstring() == "ViewLUT")
         viewLUT = dynamic_cast<Checkbox*>(child);
   ASSERT_NE(viewLUT, nullptr);
   EXPECT_FALSE(viewLUT->getState());

   LUTButton* button = nullptr;
   for (Glob* child : format->children())
      if (auto* titled = dynamic_cast<TitledGlob<LUTButton>*>(child))
         button = titled->getWidget();
   ASSERT_NE(button, nullptr);
   click(button);
   LUTChooser* chooser = button->getDropDown();
   ASSERT_NE(chooser, nullptr) << "a press drops the chooser down";
   EXPECT_EQ(chooser->width(), button->width());
   EXPECT_EQ(chooser->height(), 20 * UifStd::getRowHeight());
   const std::vector<LightweightString<wchar_t>>& offered = chooser->getList()->getItems();
   EXPECT_EQ(names(offered), (std::vector<std::string>{"Alexa.lut", "Film look.lut", "rec709.lut"}))
      << "the files of the LUT folder, ignoring letter case, hidden ones left out";

   Journal::clear();
   // Row 2 of the sorted list, counted from 0, is rec709.lut. One pick makes two changes in a
   // fixed order: viewing through a LUT is switched on, then the LUT itself is set.
   chooser->getList()->click(2, false);
   EXPECT_THAT(Journal::lines(), ZbTest::CallsInOrder({"Zb::CurrentProject::setViewLUTEnabled(true, false)",
                                                       "Zb::CurrentProject::setViewLUT(rec709.lut, true)"}));
   EXPECT_TRUE(Zb::CurrentProject::getViewLUTEnabled());
   EXPECT_EQ(narrow(Zb::CurrentProject::getViewLUT()), "rec709.lut");
   EXPECT_EQ(narrow(button->getLUTName()), "rec709.lut") << "the button shows the pick";
   // The pick reaches the button at once, but the checkbox follows the project's change notice,
   // which waits among the pending calls. That is why the box is checked both before and after
   // they run.
   EXPECT_FALSE(viewLUT->getState()) << "not by the LUT's own handler";
   Glib::runPendingCalls();
   EXPECT_TRUE(viewLUT->getState()) << "the project's change notice ticks it";
   EXPECT_EQ(button->getDropDown(), nullptr) << "the chooser goes";
   EXPECT_EQ(button->getState(), 0);
}

TEST_F(ProjectCardTest, ADecodeChangeIsAppliedByApplyOrWhenTheCardCloses)
{
   LightweightVector<Zb::Ptr<GenericParam::iParam>> params;
   params.push_back(Zb::Ptr<GenericParam::iParam>(new GenericParam::ChoiceParam(UIString(L"Quality"), "quality", UIString(), 2, {})));
   // One reader has a decode parameter and the other has none, so only Raw stills should get a
   // sub-page.
   Zb::FileReaderResource reader("Raw stills", params);
   Zb::FileReaderResource none("Plain", LightweightVector<Zb::Ptr<GenericParam::iParam>>());
   Zb::FileReaderInfo::registerFileReader(&none);
   Zb::FileReaderInfo::registerFileReader(&reader);
   // The readers are locals registered by pointer, so they must be unregistered before they go.
   // Declared after them, this guard is destroyed first, and it also works when an ASSERT ends the
   // test early.
   struct Unregister
   {
      ~Unregister()
      {
         Zb::FileReaderInfo::unregisterFileReader(a);
         Zb::FileReaderInfo::unregisterFileReader(b);
      }
      Zb::FileReaderResource* a;
      Zb::FileReaderResource* b;
   } unregister{&reader, &none};

   ProjectCard* card = open();
   EXPECT_EQ(names(card->getVideoTabSet()->getPageNames()),
             (std::vector<std::string>{"Format", "Letterbox", "Raw stills", "Stereoscopic", "Custom formats"}))
      << "a sub-page per reader with decode parameters";
   // Index 2 is the Raw stills tab in the list just checked.
   StandardPanel* page = card->getVideoTabSet()->getPage(2);
   Button* apply = findTitled<Button>(page, "Apply");
   ASSERT_NE(apply, nullptr);
   EXPECT_FALSE(apply->isActive());
   TextBox* quality = nullptr;
   // Finds the box by position: the page's first child, that child's last child, and the last text
   // box in it. Rearranging the page breaks this lookup even when the decode controls still work.
   for (Glob* child : page->children().front()->children().back()->children())
      quality = dynamic_cast<TextBox*>(child) ? dynamic_cast<TextBox*>(child) : quality;
   ASSERT_NE(quality, nullptr);
   // The backspace removes the parameter's initial 2 and 5 takes its place; the 0 typed further
   // down makes it 50. Apply wakes at the first change, but the reader must hear nothing yet.
   quality->type(L"\b5");
   Glib::runPendingCalls();
   EXPECT_TRUE(apply->isActive());
   quality->type(L"0");
   Glib::runPendingCalls();
   EXPECT_EQ(Journal::count("Zb::FileReaderResource::setDecodeOptionValues"), 0u) << "not before Apply";
   apply->activate();
   Glib::runPendingCalls();
   EXPECT_FALSE(apply->isActive());
   // Play is stopped and the play files are closed before the reader gets its new values, and the
   // quality change is announced last. The value is also kept as a project option under the
   // parameter's own key.
   EXPECT_THAT(Journal::lines(), ZbTest::CallsInOrder({"TransitStatus::stop", "PlayFileCache::closeAll",
                                                       "Zb::FileReaderResource::setDecodeOptionValues(Raw stills, quality=50)",
                                                       "Zb::CurrentProject::outputQualityChange"}));
   EXPECT_EQ(EditManager::ProjOpts().read<LightweightString<char>>("quality"), LightweightString<char>("50"));

   // Removing the 0 turns 50 into 5 and leaves a change that has not been applied, which the
   // closing card has to take care of.
   quality->type(L"\b");
   Glib::runPendingCalls();
   // Emptied after the typing, so the one call counted below is the one made by closing the card.
   Journal::clear();
   delete card;
   EXPECT_EQ(Journal::count("Zb::FileReaderResource::setDecodeOptionValues"), 1u) << "closing applies a pending change";
}

TEST_F(ProjectCardTest, AudioControlsShowAndStoreTheirSettings)
{
   // The second argument of a rate shows up as a suffix in the menu: 256 reads PD and 128 reads
   // PU, while a rate given without it has neither.
   Aud::Caps::setSupportedProjectHardwareSampleRates(
      {Aud::SampleRate(Aud::eRate48000), Aud::SampleRate(Aud::eRate48000, 256), Aud::SampleRate(Aud::eRate44100, 128)});
   Aud::IO::setProjectHardwareSampleRate(Aud::SampleRate(Aud::eRate48000, 256));
   // The box shows whole numbers, with halves rounded away from zero: 12.5 becomes 13 and -2.5
   // becomes -3, while 0.4 becomes 0.
   const struct
   {
      double stored;
      const char* shown;
   } rounding[] = {{12.5, "13"}, {-2.5, "-3"}, {0.4, "0"}, {7, "7"}};
   for (const auto& r : rounding) {
      EditManager::setSoftCutDuration(r.stored);
      const GlobHandle<ProjectCard> card(open(UIString(L"Audio")), true);
      StandardPanel* page = card->getPagePanel(UIString(L"Audio"));
      auto* softCut = findTitled<TitledComboBox>(page, "Soft cut");
      ASSERT_NE(softCut, nullptr);
      EXPECT_EQ(narrow(softCut->getString()), r.shown) << r.stored;
   }

   // Delay entries are numbered by the delay itself, so 12 selects entry 12 and choosing entry 3
   // further down stores 3.
   Aud::Manager::instance()->setMonitorOutputDelay(12);
   ProjectCard* card = open(UIString(L"Audio"));
   StandardPanel* page = card->getPagePanel(UIString(L"Audio"));
   TitleMenuButton* rate = findTitled<TitleMenuButton>(page, "Sample rate");
   TitleMenuButton* delay = findTitled<TitleMenuButton>(page, "Monitor delay");
   auto* softCut = findTitled<TitledComboBox>(page, "Soft cut");
   ASSERT_TRUE(rate && delay && softCut);
   EXPECT_EQ(narrow(rate->getBtn()->getMenuData().getItem(1).getText().getString()), "48 kHz PD");
   EXPECT_EQ(narrow(rate->getBtn()->getMenuData().getItem(2).getText().getString()), "44.1 kHz PU");
   // The hardware was set above to the second rate in the supported list, which is entry 1.
   EXPECT_EQ(rate->getSelectedItem(), 1);
   EXPECT_FALSE(rate->isActive()) << "shown, not chosen";
   EXPECT_EQ(delay->getSelectedItem(), 12) << "the last entry";
   EXPECT_EQ(findTitled<TitleMenuButton>(page, "Sample-rate conversion"), nullptr) << "not asked for";

   Journal::clear();
   delay->chooseItem(3);
   EXPECT_EQ(Aud::Manager::instance()->getMonitorOutputDelay(), 3);
   // The last rounding row left 7 in the box. The first backspace removes it, the second finds
   // nothing to remove, and 9 with Return is what gets stored, after play has stopped.
   softCut->getTextBox()->type(L"\b\b9\r");
   EXPECT_EQ(EditManager::getSoftCutDuration(), 9.0);
   EXPECT_EQ(narrow(softCut->getString()), "9") << "the stored value shown back";
   EXPECT_THAT(Journal::lines(), ZbTest::CallsInOrder({"Aud::Manager::setMonitorOutputDelay(3)", "TransitStatus::stop",
                                                       "EditManager::setSoftCutDuration(9.000000)"}));
   delete card;

   // A rate that is not offered shows the default rate's entry...
   Aud::IO::setProjectHardwareSampleRate(Aud::SampleRate(Aud::eRate96000));
   card = open(UIString(L"Audio"));
   rate = findTitled<TitleMenuButton>(card->getPagePanel(UIString(L"Audio")), "Sample rate");
   EXPECT_EQ(rate->getSelectedItem(), 0) << "48 kHz, the default";
   delete card;
   // ... and one that neither the hardware nor the default names selects no entry.
   Aud::Caps::setDefaultProjectHardwareSampleRate(Aud::SampleRate(Aud::eRate32000));
   card = open(UIString(L"Audio"));
   rate = findTitled<TitleMenuButton>(card->getPagePanel(UIString(L"Audio")), "Sample rate");
   EXPECT_EQ(rate->getSelectedItem(), MenuData::kNoItem);
   delete card;
   // The audio capabilities and the hardware rate outlive this test, so they are put back for the
   // tests that follow.
   Aud::Caps::setDefaultProjectHardwareSampleRate(Aud::SampleRate(Aud::eRate48000));
   Aud::Caps::setSupportedProjectHardwareSampleRates({Aud::SampleRate(Aud::eRate48000), Aud::SampleRate(Aud::eRate44100)});
   Aud::IO::setProjectHardwareSampleRate(Aud::SampleRate(Aud::eRate48000));
}

TEST_F(ProjectCardTest, TheSRCMenuIsThereOnlyWhenAskedForAndShowsNoLevelOutOfRange)
{
   // Runs in a process of its own, so that the global setting made here does not stay in force in
   // the process that runs the other tests.
   ZbTest::inFreshProcess([] {
      GlobalConfig().setValue("", "ShowSRCSetting", 1);
      // Levels start at 1 and entries at 0, so level 1 selects entry 0 and level 2 entry 1. Level
      // 0 lies below the menu's range and must select no entry instead of wrapping round to some
      // other one.
      const struct
      {
         int level;
         unsigned short selected;
      } cases[] = {{1, 0}, {2, 1}, {0, MenuData::kNoItem}};
      for (const auto& c : cases) {
         Aud::Manager::instance()->setSRCLevel(Aud::Render::RenderingParameters::eSRC_Type(c.level));
         const GlobHandle<ProjectCard> card(open(UIString(L"Audio")), true);
         TitleMenuButton* src = findTitled<TitleMenuButton>(card->getPagePanel(UIString(L"Audio")), "Sample-rate conversion");
         ASSERT_NE(src, nullptr);
         EXPECT_EQ(src->getSelectedItem(), c.selected) << "level " << c.level;
         // The same mapping the other way round: entry 1 stores level 2, even when no entry was
         // selected before.
         src->chooseItem(1);
         EXPECT_EQ(int(Aud::Manager::instance()->getSRCLevel()), 2);
      }
   });
}

TEST_F(ProjectCardTest, TheSRCMenuNeedsShowSRCSettingToBeExactlyOne)
{
   ZbTest::inFreshProcess([] {
      // The value 2 tells an exact comparison with 1 from a mere test for not being zero.
      GlobalConfig().setValue("", "ShowSRCSetting", 2);
      ProjectCard* card = open(UIString(L"Audio"));
      EXPECT_EQ(findTitled<TitleMenuButton>(card->getPagePanel(UIString(L"Audio")), "Sample-rate conversion"), nullptr);
      delete card;
   });
}

TEST_F(ProjectCardTest, TheProjectLabelDropsTheCardDownAndTurnsItsPage)
{
   auto label = std::make_unique<ProjectLabel>(StandardPanel::InitArgs(320, 24));
   EXPECT_EQ(ProjectLabel::theOne_, label.get());
   // The first call finds no card and makes one on the Media page; the next finds that card and
   // turns it.
   label->createProjectCard(UIString(L"Media"));
   ASSERT_NE(ProjectCard::currentCard_, nullptr);
   EXPECT_EQ(narrow(ProjectCard::currentCard_->getTabBar()->getCurrentTabName()), "Media");
   label->createProjectCard(UIString(L"Audio"));
   EXPECT_TRUE(ProjectCard::currentCard_->getPagePanel(UIString(L"Audio"))->isVisible()) << "the open card turns";

   // The button toggles: with a card open a press takes it away, and with none open it brings one
   // up. Both happen in deferred calls, so pending calls are run after each press.
   label->getSettingsButton()->press();
   Glib::runPendingCalls();
   Glib::runPendingCalls();
   EXPECT_EQ(ProjectCard::currentCard_, nullptr) << "a second press takes it away";
   label->getSettingsButton()->press();
   Glib::runPendingCalls();
   EXPECT_NE(ProjectCard::currentCard_, nullptr);
   // The card does not go within the label's own destruction but in a pending call, so the check
   // has to wait for one more turn.
   label.reset();
   Glib::runPendingCalls();
   EXPECT_EQ(ProjectCard::currentCard_, nullptr) << "the card goes with the label";
   EXPECT_EQ(ProjectLabel::theOne_, nullptr);
}

// Rectangles on the screen, y up: whether two widgets share any pixel.
bool overlap(const Glob* a, const Glob* b)
{
   // The comparisons are strict, so widgets that merely touch do not overlap. With a at x 0 and 10
   // wide and b starting at x 10, the test 10 < 10 fails and the result is false.
   return a->getX() < b->getX() + b->width() && b->getX() < a->getX() + a->width() && a->getY() < b->getY() + b->height() &&
          b->getY() < a->getY() + a->height();
}

TEST_F(ProjectCardTest, TheCardDropsDownBelowTheLabelAndTheLobbyButtonAndCanBeClosed)
{
   const Zb::Ptr<iRootWindow> root = ZbTest::openRootWindow(1280, 800, false);
   ASSERT_TRUE(root);
   for (const bool fixed : {true, false}) {
      std::unique_ptr<Glob> view = makeView(fixed);
      ProjectLabel* label = ProjectLabel::theOne_;
      ASSERT_NE(label, nullptr);
      EXPECT_EQ(label == RoomLabel::instance_, !fixed) << "the floating view's label is the room label";
      Glob* back = label->getLobbyButton();
      // The fixed layout's label at the left of its tab strip; the room label in the very corner.
      EXPECT_EQ(label->getY() + label->height(), glib_getRootWindowHeight())
         << "along the top of the screen (fixed " << fixed << ")";
      EXPECT_EQ(label->getX(), 0);

      label->getSettingsButton()->press();
      Glib::runPendingCalls();
      ProjectCard* card = ProjectCard::currentCard_;
      ASSERT_NE(card, nullptr);
      EXPECT_FALSE(overlap(card, back)) << "the way back to the lobby stays in reach (fixed " << fixed << ")";
      EXPECT_FALSE(overlap(card, label->getSettingsButton())) << "so does the button that closes it";
      EXPECT_GE(card->getX(), 0);
      // When the root window reports no width, the root canvas supplies it.
      const int screenWidth = glib_getRootWindowWidth() > 0 ? glib_getRootWindowWidth() : canvas_to_glob(glib_rootcanvas())->width();
      EXPECT_LE(card->getX() + card->width(), screenWidth);

      // Dismissed as the toolkit dismisses a panel (Escape, its close button).
      EXPECT_TRUE(card->canBeDestroyed(0));
      sendMsg(card, nullptr, "poot");
      Glib::runPendingCalls();
      EXPECT_EQ(ProjectCard::currentCard_, nullptr) << "fixed " << fixed;
      // The view goes at the end of each pass and takes its label with it, so the next view's
      // label can become ProjectLabel::theOne_.
      view.reset();
      Glib::runPendingCalls();
   }
   // The canvas lets go of the window before `root` gives it up at the end of the test.
   glib_rootcanvas()->setWindow(nullptr);
}

// True when the widget and every parent below `top` are visible.
static bool shownInside(Glob* widget, Glob* top)
{
   // A widget can be marked visible while the page that holds it is hidden, so its parents have to
   // be asked as well. `top` itself is not asked.
   for (Glob* g = widget; g && g != top; g = g->parent())
      if (!g->isVisible())
         return false;
   return true;
}

TEST_F(ProjectCardTest, EveryPageAndEveryTabLiesInsideTheCardApartFromTheOthers)
{
   ProjectCard* card = open();
   for (const UIString& title : card->getPageList()) {
      card->setPage(title);
      // Collects the tab sets that can be seen on the page just turned to. Those on hidden pages
      // are left for the turn of their own page.
      std::vector<TabbedDialogue*> inner;
      for (TabbedDialogue* tabs : {card->getVideoTabSet(), card->getMediaTabSet(), card->getTasksTabSet()})
         if (tabs && shownInside(tabs, card))
            inner.push_back(tabs);
      // A page without a tab set gets a single null entry, so the loop below still runs once and
      // checks its layout.
      if (inner.empty())
         inner.push_back(nullptr);
      for (TabbedDialogue* tabs : inner)
         for (unsigned short i = 0; i < (tabs ? tabs->getTabs().size() : 1u); ++i) {
            if (tabs)
               tabs->selectPage(i, false, false);
            // Comparing with an empty list, instead of testing for emptiness, makes a failure
            // print the faults themselves.
            EXPECT_EQ(ZbTest::layoutFaults(card), std::vector<std::string>{})
               << ZbTest::narrow(title.getString()) << (tabs ? " " + ZbTest::narrow(tabs->getCurrentTabName()) : "");
         }
   }
   delete card;
}

TEST_F(ProjectCardTest, TheProjectLabelHoldsTheLobbyButtonBesideTheSettingsButton)
{
   for (const bool fixed : {true, false}) {
      std::unique_ptr<Glob> view = makeView(fixed);
      SCOPED_TRACE(fixed ? "fixed layout" : "floating view");
      ProjectLabel* label = ProjectLabel::theOne_;
      ASSERT_NE(label, nullptr);
      Button* back = label->getLobbyButton();
      ASSERT_EQ(back, label->find("BackToLobby"));
      EXPECT_FALSE(ZbTest::overlap(back, label->getSettingsButton()));
      EXPECT_EQ(label->height(), UifStd::getRowHeight() + UifStd::getWidgetGap());
      EXPECT_EQ(back->height(), label->height()) << "one band along the top";
      EXPECT_EQ(label->getSettingsButton()->height(), label->height());
      EXPECT_EQ(ZbTest::layoutFaults(label), std::vector<std::string>{});
      // The checks after this branch concern the room label, which the floating view alone has.
      if (fixed) {
         EXPECT_EQ(label->width(), ProjectLabel::calcSize().x);
         continue;
      }
      // The room label: the room chooser on the right, after the settings button.
      ASSERT_EQ(label, RoomLabel::instance_);
      Glob* chooser = RoomLabel::instance_->getRoomChooser();
      EXPECT_EQ(label->width(), RoomLabel::calcSize().x);
      // The chooser begins exactly where the settings button ends and ends where the label ends,
      // so the two equalities rule out both a gap and an overlap.
      EXPECT_EQ(chooser->getX(), label->getSettingsButton()->getX() + label->getSettingsButton()->width());
      EXPECT_EQ(chooser->getX() + chooser->width(), label->getX() + label->width());
   }
}

TEST_F(ProjectCardTest, TheTasksPageShowsTheRunningAndTheCompletedTasks)
{
   // The task is queued but never run here, so it has to be listed by the monitor on the Running
   // tab while the Completed tab stays empty.
   queueTask(1, 1);
   ProjectCard* card = open(UIString(L"Background tasks"));
   TabbedDialogue* tabs = card->getTasksTabSet();
   ASSERT_NE(tabs, nullptr);
   EXPECT_EQ(names(tabs->getPageNames()), (std::vector<std::string>{"Running", "Completed"}));
   auto* monitor = dynamic_cast<BackgroundTasksMonitorPanel*>(tabs->getPage(0)->find("BackgroundTaskView"));
   auto* completed =
      dynamic_cast<CompletedBackgroundTasksPanel*>(tabs->getPage(1)->find("CompletedBackgroundTasksPanel"));
   ASSERT_TRUE(monitor && completed);
   EXPECT_EQ(monitor->getTasks().size(), 1u);
   EXPECT_EQ(monitor->width(), tabs->getPage(0)->getUserArea().width()) << "each fills its tab";
   EXPECT_TRUE(completed->getRecords().empty());
}

TEST_F(ProjectCardTest, ACardOpenedForTasksGoesWhenItsMonitorSeesThemEndUnlessTheUserTurnedATab)
{
   for (bool userChangedTab : {false, true}) {
      queueTask(1, 1);
      ProjectCard* card = open(UIString(L"Background tasks"));
      if (userChangedTab)
         chooseTab(card->getTabBar(), "Media");
      tasks_.runQueuedTasks();
      // Both passes share one queue, so its completed list grows: 1 after the first task, 2 after
      // the second. The wait also ends when the card goes, which is the outcome wanted in the
      // first pass.
      ASSERT_TRUE(pumpUntil([&] {
         return ProjectCard::currentCard_ == nullptr || tasks_.getCompletedTasks().size() == (userChangedTab ? 2u : 1u);
      }));
      // Extra turns give a card that ought to stay the time to go wrongly before the check.
      Glib::runPendingCalls();
      Glib::runPendingCalls();
      EXPECT_EQ(ProjectCard::currentCard_ == nullptr, !userChangedTab) << "tab changed: " << userChangedTab;
   }
}

TEST_F(ProjectCardTest, DismissingKeepsTheTasksPageWhileTasksRunUnlessATaskViewOfItsOwnShowsThem)
{
   queueTask(1, 1);
   ProjectCard* card = open(UIString(L"Background tasks"));
   // A refusal here means that the "poot" message sent next has no effect, so the card is still
   // current after the pending calls have run.
   EXPECT_FALSE(card->handlePoot()) << "the card's own monitor does not count";
   sendMsg(card, nullptr, "poot");
   Glib::runPendingCalls();
   EXPECT_EQ(ProjectCard::currentCard_, card);

   // A monitor panel outside the card shows the same tasks, so closing the card no longer takes
   // away the only view of running work.
   auto view = std::make_unique<BackgroundTasksMonitorPanel>(StandardPanel::InitArgs(300, 200));
   EXPECT_TRUE(card->handlePoot());
   // The outside view is removed again, so the next permission can come only from the card being
   // on another page.
   view.reset();
   chooseTab(card->getTabBar(), "Media");
   EXPECT_TRUE(card->handlePoot()) << "not on the tasks page";
   // Back on the tasks page with no other view, the card may go only because its task has been
   // run.
   chooseTab(card->getTabBar(), "Background tasks");
   tasks_.runQueuedTasks();
   EXPECT_TRUE(card->handlePoot()) << "no task left";
   sendMsg(card, nullptr, "poot");
   Glib::runPendingCalls();
   EXPECT_EQ(ProjectCard::currentCard_, nullptr);
}

// In a fresh run of the test program: the label hears the program's own observer, which
// earlier tests may have shut down.
TEST_F(ProjectCardTest, TheLabelOpensTheCardOnTheTasksPageForAMemorableTask)
{
   ZbTest::inFreshProcess([this] {
      auto label = std::make_unique<ProjectLabel>(StandardPanel::InitArgs(320, 24));
      queueTask(1, 1);
      // Turns are run before the check, so a card opened in a deferred call would be there to be
      // seen.
      Glib::runPendingCalls();
      Glib::runPendingCalls();
      EXPECT_EQ(ProjectCard::currentCard_, nullptr) << "an ordinary task opens nothing";

      // The ordinary task is still waiting, so the card opens with two tasks outstanding, and both
      // are run before it is expected to go.
      queueTask(1, 2);
      ASSERT_TRUE(pumpUntil([] { return ProjectCard::currentCard_ != nullptr; }));
      ProjectCard* card = ProjectCard::currentCard_;
      EXPECT_EQ(narrow(card->getTabBar()->getCurrentTabName()), "Background tasks");
      EXPECT_TRUE(card->closesOnCompletion());
      tasks_.runQueuedTasks();
      ASSERT_TRUE(pumpUntil([] { return ProjectCard::currentCard_ == nullptr; })) << "and it goes when they are done";
      label.reset();
   });
}

// In a fresh run: the setting is read once per process.
TEST_F(ProjectCardTest, WithAutoShowTasksOffNoTaskOpensTheCard)
{
   ZbTest::inFreshProcess([this] {
      // Set before the label exists, so that nothing in this process reads the setting with its
      // old value first.
      UserConfig().setValue("Configuration", "autoShowTasks", false);
      auto label = std::make_unique<ProjectLabel>(StandardPanel::InitArgs(320, 24));
      queueTask(1, 2);
      tasks_.runQueuedTasks();
      // There is no event to wait for when nothing should happen, so several turns give a deferred
      // opening its chance to show itself.
      for (int turn = 0; turn < 4; ++turn)
         Glib::runPendingCalls();
      EXPECT_EQ(ProjectCard::currentCard_, nullptr);
      // Taken out again so that the setting is not left behind in the user configuration.
      UserConfig().removeValue("Configuration", "autoShowTasks");
      label.reset();
   });
}

TEST_F(ProjectCardTest, LeavingTheProjectWhileItsTasksRunOpensTheTasksPage)
{
   auto label = std::make_unique<ProjectLabel>(StandardPanel::InitArgs(320, 24));
   queueTask(0, 1);
   // Asking has effects as well as an answer. With a task outstanding the result is false, the
   // card opens on its tasks page set to close on completion, and a single message is put up.
   EXPECT_FALSE(ProjectViewBase::isProjectExitAllowed());
   ASSERT_NE(ProjectCard::currentCard_, nullptr);
   EXPECT_EQ(narrow(ProjectCard::currentCard_->getTabBar()->getCurrentTabName()), "Background tasks");
   EXPECT_TRUE(ProjectCard::currentCard_->closesOnCompletion());
   EXPECT_EQ(Journal::count("makeMessage"), 1u);
   // Runs the task so that no work is left outstanding when the project is torn down.
   tasks_.runQueuedTasks();
}
