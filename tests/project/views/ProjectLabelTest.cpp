// The project label: the settings button's text, width and progress bar, the card it drops
// down, the lobby button, and the notices it follows from other threads.
#include "../rooms/RootCanvasFixture.h"
#include "misc/ResourceStrings.h"
#include "outside/editing/ConvertCookie.h"
#include "outside/editing/EditModification.h"
#include "outside/editing/EditModifier.h"
#include "outside/editing/ProjectListener.h"
#include "outside/editing/ProjectPaths.h"
#include "outside/media/PlayStateServer.h"
#include "outside/media/TransitStatus.h"
#include "outside/toolkit/GlobHandle.h"
#include "outside/toolkit/GlobMessages.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/CommandMap.h"
#include "project/card/BackgroundTasksObserver.h"
#include "project/card/ProjectCard.h"
#include "project/views/ProjectLabel.h"

#include "support/Files.h"
#include "support/RecordingRenderer.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <thread>

using namespace ZbTest;

namespace {

// Each test opens a project through the fixture, makes a free-standing label and drives it
// directly. What other threads or closing cards leave queued happens only when the test calls
// Glib::runPendingCalls, so a check before that call and one after it show which side of the queue
// a change falls on.
class ProjectLabelTest : public RootCanvasFixture
{
protected:
   void TearDown() override
   {
      // The transit manager outlasts a test, and the last case of the stop test leaves its state
      // at 1, so it goes back to 0 here. The pending calls run after the base class has torn down,
      // so that nothing queued by then spills into the next test.
      TransitStatus::manager()->setState(0);
      RootCanvasFixture::TearDown();
      Glib::runPendingCalls();
   }

   // The label's width follows the current project's name, so openProject has to come before this
   // call. The caller owns the label and decides when it goes.
   static std::unique_ptr<ProjectLabel> makeLabel()
   {
      const XY<int> size = ProjectLabel::calcSize();
      return std::make_unique<ProjectLabel>(StandardPanel::InitArgs(size.x, size.y));
   }

   // The rectangles of the button's progress bar, in the button's top-down coordinates.
   static std::vector<Zb::Rectangle<int>> barParts(ProjectSettingsButton* button)
   {
      // Painting goes to a recorder instead of a screen, and the bar is then picked out of the
      // recorded rectangles by its colour, the palette's first selection colour.
      Zb::Ptr<RecordingRenderer> renderer(new RecordingRenderer);
      button->paint(renderer, button->height());
      const Palette palette = UifStd::getColourScheme();
      // Recorded bounds are in surface coordinates. Taking off the button's own corner makes them
      // relative to it: with the button at x 30, a rectangle from 46 to 130 becomes 16 to 100.
      const Zb::Rectangle<int> at = button->surfaceRect(button->height());
      std::vector<Zb::Rectangle<int>> parts;
      for (const RectDescription& r : renderer->rects)
         if (r.colour == palette.selectionColour(0))
            parts.emplace_back(r.bounds.x0 - at.x0, r.bounds.y0 - at.y0, r.bounds.x1 - at.x0, r.bounds.y1 - at.y0);
      return parts;
   }
};

} // namespace

TEST_F(ProjectLabelTest, TheButtonShowsTheNameAfterTheWordUnlessTheNameHoldsIt)
{
   // The search for the word ignores case and word boundaries: "PROJECT" counts, and so does the
   // start of "Projector". An empty name gives the bare word with no trailing space.
   const struct
   {
      const wchar_t* name;
      const char* shown;
   } cases[] = {
      {L"Coast film", "Project Coast film"},
      {L"The PROJECT files", "The PROJECT files"},
      {L"my project", "my project"},
      {L"Projector tests", "Projector tests"},
      {L"", "Project"},
   };
   for (const auto& c : cases) {
      openProject(c.name);
      EXPECT_EQ(narrow(ProjectSettingsButton::getDisplayText()), c.shown) << narrow(c.name);
      // A new label for each case, so this checks the text a button gets when it is made, not a
      // later update.
      std::unique_ptr<ProjectLabel> label = makeLabel();
      EXPECT_EQ(narrow(label->getSettingsButton()->getLabel().getString()), c.shown) << "the button's own text";
   }
}

TEST_F(ProjectLabelTest, TheButtonIsAtLeastSevenRowsAndAtMostACardWide)
{
   const int row = UifStd::getRowHeight();
   openProject(L"A");
   // "Project A" needs less than seven rows, so the lower limit decides the width; the 400 letters
   // below run into the upper one.
   EXPECT_EQ(ProjectSettingsButton::calcWidth(), 7 * row);
   openProject(std::wstring(400, L'W').c_str());
   EXPECT_EQ(ProjectSettingsButton::calcWidth(), ProjectCard::calcSize().x);
   std::unique_ptr<ProjectLabel> label = makeLabel();
   // The lobby button takes two rows' height of width and the settings button starts where it
   // ends, so the two widths add up with no gap between them.
   EXPECT_EQ(label->width(), 2 * row + ProjectCard::calcSize().x) << "the lobby button and the settings button";
   EXPECT_EQ(label->height(), row + UifStd::getWidgetGap());
   EXPECT_EQ(label->getSettingsButton()->xpos(), label->getLobbyButton()->width());
}

TEST_F(ProjectLabelTest, TheProgressBarFillsItsShareAndHidesWhileTheCardIsOpen)
{
   openProject(L"Bar film");
   std::unique_ptr<ProjectLabel> label = makeLabel();
   ProjectSettingsButton* button = label->getSettingsButton();
   const int indent = UifStd::getIndentWidth();
   const int w = button->width();
   EXPECT_TRUE(barParts(button).empty()) << "no progress, no bar";

   const unsigned before = button->redrawCount();
   button->showProgress(1.0f);
   EXPECT_GT(button->redrawCount(), before);
   std::vector<Zb::Rectangle<int>> parts = barParts(button);
   ASSERT_EQ(parts.size(), 1u);
   EXPECT_EQ(parts[0].x0, 2 * indent);
   EXPECT_EQ(parts[0].x1, w - 2 * indent) << "all of the track";
   EXPECT_EQ(parts[0].height(), indent);

   button->showProgress(0.5f);
   parts = barParts(button);
   ASSERT_EQ(parts.size(), 1u);
   // The track runs from 2 indents to w - 2 indents, so it is w - 4 indents long. With w 200 and
   // indent 8 it spans 16 to 184, 168 long; half is 84, so the bar ends at 100.
   EXPECT_EQ(parts[0].x1, 2 * indent + (w - 4 * indent) / 2);
   const unsigned same = button->redrawCount();
   button->showProgress(0.5f);
   EXPECT_EQ(button->redrawCount(), same) << "an unchanged value draws nothing again";

   // The progress is still 0.5 here, so an empty result can only come from the button being down.
   label->toggleProjectCard();
   ASSERT_NE(ProjectCard::currentCard_, nullptr);
   EXPECT_TRUE(barParts(button).empty()) << "no bar while the button is down";
   label.reset();
   Glib::runPendingCalls();
}

TEST_F(ProjectLabelTest, ToggleOpensTheCardOnItsRememberedPageAndClosesIt)
{
   openProject(L"Toggle film");
   std::unique_ptr<ProjectLabel> label = makeLabel();
   label->createProjectCard(UIString(L"Media"));
   ASSERT_NE(ProjectCard::currentCard_, nullptr);
   EXPECT_EQ(label->getSettingsButton()->getState(), 1) << "the button is down while its card shows";
   EXPECT_TRUE(label->getSettingsButton()->getDropDownInitArgs().page.getString().empty())
      << "the page is for that one opening";
   ProjectCard* card = ProjectCard::currentCard_;
   // Asking for another page while a card is open must keep the same card object, so the pointer
   // is compared and not just tested for null.
   label->createProjectCard(UIString(L"Audio"));
   EXPECT_EQ(ProjectCard::currentCard_, card) << "the open card turns; no second card";

   label->toggleProjectCard();
   // The card is looked for only after the queue has run, since its removal may wait there.
   Glib::runPendingCalls();
   EXPECT_EQ(ProjectCard::currentCard_, nullptr);
   EXPECT_EQ(label->getSettingsButton()->getState(), 0);

   // Dismissed as Escape or its close button dismisses it: the card goes, the label stays.
   const GlobHandle<Glob> alive(label.get());
   label->toggleProjectCard();
   ASSERT_NE(ProjectCard::currentCard_, nullptr);
   sendMsg(ProjectCard::currentCard_, nullptr, "poot");
   Glib::runPendingCalls();
   EXPECT_EQ(ProjectCard::currentCard_, nullptr);
   ASSERT_TRUE(alive.valid()) << "the card's close request is not the label's";
   // Toggling must open a card again, which shows that the label took note of the dismissal and
   // doesn't still count the old card as open.
   label->toggleProjectCard();
   ASSERT_NE(ProjectCard::currentCard_, nullptr);
   label.reset();
   Glib::runPendingCalls();
   EXPECT_EQ(ProjectCard::currentCard_, nullptr) << "the card goes with the label";
}

TEST_F(ProjectLabelTest, TheLobbyButtonRunsBackToLobbyWhenTheCommandExists)
{
   openProject(L"Lobby film");
   std::unique_ptr<ProjectLabel> label = makeLabel();
   EXPECT_EQ(narrow(label->getLobbyButton()->contextString(0, 0)), "Lobby: Back to lobby") << "what it is, what it does";
   // The command map lives as long as the process: the launcher's command comes back after.
   CommandMapRec launchers;
   const bool hadOne = CommandMap::instance()->findCommand("BackToLobby", launchers);
   // The unary plus turns the lambda into a plain function pointer, which rules out captures, so
   // the counter has to be static. It is set to 0 separately because a static keeps its value when
   // the test is repeated in one process.
   static int runs = 0;
   runs = 0;
   CommandMap::instance()->registerCommand(CommandMapRec("BackToLobby", Cmd::Function(+[](const Cmd::Context&) { ++runs; })));
   label->getLobbyButton()->activate();
   Glib::runPendingCalls();
   EXPECT_EQ(runs, 1);
   // Only a command that was found beforehand can be put back.
   if (hadOne)
      CommandMap::instance()->registerCommand(launchers);
}

TEST_F(ProjectLabelTest, AStopWhileTheTransportRunsClosesTheCard)
{
   openProject(L"Play film");
   std::unique_ptr<ProjectLabel> label = makeLabel();
   // State 0 closes the card only when the transit state is 1; neither value is enough alone. The
   // closing case comes last, so the first two leave their card open and createProjectCard meets
   // it again.
   const struct
   {
      int transit;
      int state;
      bool cardStays;
   } cases[] = {{0, 0, true}, {1, 2, true}, {1, 0, false}};
   for (const auto& c : cases) {
      label->createProjectCard(UIString());
      ASSERT_NE(ProjectCard::currentCard_, nullptr);
      TransitStatus::manager()->setState(c.transit);
      // From the play engine's own thread.
      std::thread([&] { PlayStateServer::thePlayStateServer()->issueState(c.state); }).join();
      EXPECT_NE(ProjectCard::currentCard_, nullptr) << "nothing changes off the user-interface thread";
      // The first run delivers the notice; whatever handling it queues in turn, such as the card's
      // removal, gets the second.
      Glib::runPendingCalls();
      Glib::runPendingCalls();
      EXPECT_EQ(ProjectCard::currentCard_ != nullptr, c.cardStays) << "transit " << c.transit << " state " << c.state;
   }
   label.reset();
   Glib::runPendingCalls();
}

TEST_F(ProjectLabelTest, NoticesForALabelThatHasGoneAreDropped)
{
   openProject(L"Gone film");
   std::unique_ptr<ProjectLabel> label = makeLabel();
   std::thread([] {
      PlayStateServer::thePlayStateServer()->issueState(0);
      BackgroundTasksObserver::instance()->issueNotification(
         NotifyMsg(Zb::Ptr<iObject>(new BackgroundTasksObserver::TaskProgressEvent(0.5f))),
         BackgroundTasksObserver::kTaskProgressMsg);
   }).join();
   // Both notices are already queued when the label goes, so the run below meets calls meant for a
   // label that no longer exists.
   label.reset();
   EXPECT_NO_FATAL_FAILURE(Glib::runPendingCalls());
   EXPECT_EQ(ProjectLabel::theOne_, nullptr);
}

TEST_F(ProjectLabelTest, TaskProgressFromAnotherThreadReachesTheBar)
{
   openProject(L"Progress film");
   std::unique_ptr<ProjectLabel> label = makeLabel();
   std::thread([] {
      BackgroundTasksObserver::instance()->issueNotification(
         NotifyMsg(Zb::Ptr<iObject>(new BackgroundTasksObserver::TaskProgressEvent(0.25f))),
         BackgroundTasksObserver::kTaskProgressMsg);
   }).join();
   EXPECT_EQ(label->getSettingsButton()->getProgress(), 0.0f);
   Glib::runPendingCalls();
   // 0.25 has an exact binary form, so comparing floats for equality holds here.
   EXPECT_EQ(label->getSettingsButton()->getProgress(), 0.25f);
}

TEST_F(ProjectLabelTest, TheSettingsButtonSaysWhatItIsAndWhatItDoes)
{
   openProject(L"Context film");
   std::unique_ptr<ProjectLabel> label = makeLabel();
   // The expected text is built from the string resources, so a change of their wording doesn't
   // break the test.
   EXPECT_EQ(narrow(label->getSettingsButton()->contextString(0, 0)),
             narrow(resourceStrW(12269)) + ": " + narrow(resourceStrW(12265)));
}

TEST_F(ProjectLabelTest, ANameChangeOfTheProjectsOwnRecordShowsWhoeverMadeIt)
{
   const Cookie project = openProject(L"First name");
   std::unique_ptr<ProjectLabel> label = makeLabel();
   // This clip carries the project's cookie converted with 'E', which makes it the project's own
   // record; the other gets an empty cookie and so stands for any unrelated edit.
   const EditModifier own = EditManager::makeNewClip(1, 1, 1.0, Zb::eFrameRate25, convertCookie(project, 'E'));
   const EditModifier other = EditManager::makeNewClip(1, 1, 1.0, Zb::eFrameRate25, Cookie());
   ASSERT_TRUE(own);
   ASSERT_TRUE(other);
   const auto shown = [&] { return narrow(label->getSettingsButton()->getLabel().getString()); };
   // The summary's name changed on disk with no notice, so that only the notices sent below
   // can make the label read it again.
   const std::string summaryFile = narrow(getProjectSummaryFile(project, {}));
   const auto renameQuietly = [&](const std::string& from, const std::string& to) {
      std::string text = ZbTest::readFile(summaryFile);
      const size_t at = text.find(from);
      // A failed assertion leaves only this lambda, not the test. The stream below is a temporary,
      // closed at the end of its statement, so the file is complete before a notice makes the
      // label read it.
      ASSERT_NE(at, std::string::npos) << text;
      std::ofstream(summaryFile, std::ios::binary | std::ios::trunc) << text.replace(at, from.size(), to);
   };
   const EditModification named(EditModification::eLogAttributeChange);
   const EditModification content(EditModification::eContentChange);

   // A rename of the open project through the editing library reaches the label at once.
   Zb::ProjectSummary summary = EditManager::getProjectSummary(project, {});
   summary.name_ = L"Renamed";
   // No notice is sent by the test here: the update itself has to tell the label.
   ASSERT_TRUE(EditManager::updateProject(summary, {}));
   EXPECT_EQ(shown(), "Project Renamed");
   renameQuietly("Renamed", "First name");
   ProjectListener::notifyLogsModification({EditManager::Modification(own.getEdit(), {named})});
   ASSERT_EQ(shown(), "Project First name");

   // Not the project's own record, or not a change of its attributes: the old name stays.
   renameQuietly("First name", "Second name");
   // The file already says "Second name", so if either notice were wrongly accepted, the new name
   // would show.
   ProjectListener::notifyLogsModification({EditManager::Modification(other.getEdit(), {named})});
   ProjectListener::notifyLogsModification({EditManager::Modification(own.getEdit(), {content})});
   EXPECT_EQ(shown(), "Project First name");
   // Only the first change of the project's record counts.
   ProjectListener::notifyLogsModification({EditManager::Modification(other.getEdit(), {named}),
                                            EditManager::Modification(own.getEdit(), {content}),
                                            EditManager::Modification(own.getEdit(), {named})});
   EXPECT_EQ(shown(), "Project First name");

   // The unrelated edit is passed over, and the project's first entry holds both changes. The
   // attribute change counts though it stands second within that entry, and the label picks up the
   // name waiting on disk.
   ProjectListener::notifyLogsModification({EditManager::Modification(other.getEdit(), {content}),
                                            EditManager::Modification(own.getEdit(), {content, named})});
   EXPECT_EQ(shown(), "Project Second name") << "at once on the user-interface thread";

   // From another thread: shown once the user-interface thread runs it.
   renameQuietly("Second name", "Third name");
   std::thread([&] {
      ProjectListener::notifyLogsModification({EditManager::Modification(own.getEdit(), {named})});
   }).join();
   EXPECT_EQ(shown(), "Project Second name");
   Glib::runPendingCalls();
   EXPECT_EQ(shown(), "Project Third name");
}
