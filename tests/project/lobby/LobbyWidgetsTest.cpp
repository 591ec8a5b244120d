/*
 * Tests the widgets around the project browser: the components and commands of each window
 * arrangement, the form for a new project, the simple chooser and the thumbnails stored for
 * projects. Forms and choosers are driven by typed keys, button presses or dispatched events, and
 * what they send is collected by small callback classes. The form has two layouts, tabbed and
 * details, chosen by whether the permissions manager allows custom metadata, and several tests
 * switch this in the fake module's script and run the same checks on both. The thumbnail tests
 * share a fixture that makes edits of distinct sizes, so that the size of a still shows which edit
 * it came from.
 */
#include "LobbyFixture.h"
#include "OS/iHostImage.h"
#include "OS/iImageManager.h"
#include "OS/iMediaServices.h"
#include "OS/iOperatingSystem.h"
#include "outside/editing/CurrentProject.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/ProjectFilterManager.h"
#include "outside/editing/ProjectPaths.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/editing/Vob.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/toolkit/GlobMessages.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/CommandMap.h"
#include "outside/utility/EditorPreferences.h"
#include "outside/utility/Journal.h"
#include "misc/ResourceStrings.h"
#include "outside/utility/StringConversion.h"
#include "project/card/CustomMetadataBuilderPanel.h"
#include "project/card/ProjectDetailsWidget.h"
#include "outside/toolkit/TitleTextBox.h"
#include "project/layouts/FixedLayoutProjectView.h"
#include "project/lobby/FullscreenProjectBrowser.h"
#include "project/lobby/NewProjectDetailsPanel.h"
#include "project/lobby/ProjectChooser.h"
#include "project/lobby/RepositoryAvailabilityCheckTask.h"
#include "project/rooms/FloatingLayoutProjectView.h"
#include "project/views/ProjectSelection.h"
#include "project/views/ProjectThumbManager.h"
#include "project/views/ProjectViewBase.h"
#include "support/Layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

class LobbyWidgetsTest : public ZbTest::LobbyFixture
{
protected:
   // Registrations and the arrangement preference are kept for the whole process, so both are put
   // back here. A creator left registered would otherwise answer in a later test.
   void TearDown() override
   {
      ProjectViewBase::clearRegistrations();
      GlobManager::clearRegistrations();
      prefs().setPreference("UI : Window Arrangement", 0);
      LobbyFixture::TearDown();
   }
};

// The creators and commands below are plain functions with no object to write to, so they record
// their names here in the order in which they run. The test clears it before each arrangement.
std::vector<std::string> made;

// Returns null, since the test is about which creator gets called and needs no real glob.
Glob* makeNamed(const char* name)
{
   made.push_back(name);
   return nullptr;
}

Glob* oldCreator(GlobCreationInfo*)
{
   return makeNamed("old");
}
Glob* fixedCreator(GlobCreationInfo*)
{
   return makeNamed("fixed");
}
Glob* floatingCreator(GlobCreationInfo*)
{
   return makeNamed("floating");
}

void fixedCommand()
{
   made.push_back("fixed command");
}
void floatingCommand()
{
   made.push_back("floating command");
}

// Collects the messages a handler hears.
class Heard : public iCallbackBase<int, NotifyMsg>
{
public:
   // Keeps all names in order but only the last message's summary, so a test that looks at the
   // payload first checks how many messages came.
   int execute(const NotifyMsg& message) override
   {
      names.push_back(message.getMessageName().c_str());
      payload = message.getData<Zb::ProjectSummary>();
      return 0;
   }
   std::vector<std::string> names;
   Zb::Ptr<Zb::ProjectSummary> payload;
};

} // namespace

// With arrangement 1, "Known" goes to the fixed creator, "Late" has none and "Twin" runs the fixed
// command. With arrangement 0, "Known" falls back to the general creator, "Late" is made by the
// floating one and "Twin" runs the floating command.
TEST_F(LobbyWidgetsTest, EachArrangementMakesItsOwnComponentsAndRunsItsOwnCommands)
{
   GlobManager::registerUiComponentType("Known", &oldCreator, true);
   // Registered for the fixed arrangement on top of the general creator of the same name. The
   // general one must stay in place for an arrangement without its own.
   ProjectViewBase::registerUiComponentType(UifStd::eFixed, "Known", &fixedCreator);
   ProjectViewBase::registerUiComponentType(UifStd::eFloating, "Late", &floatingCreator);
   ProjectViewBase::registerKeybindableCommand(UifStd::eFixed, "Twin", Cmd::Function(&fixedCommand),
                                               Cmd::Presentation(UIString(L"Twin")), {MapItem(1, 0, 0)});
   // The same command name for the second arrangement. Both functions have to be kept and the
   // choice made when the command is called, because the preference changes between calls.
   ProjectViewBase::registerKeybindableCommand(UifStd::eFloating, "Twin", Cmd::Function(&floatingCommand),
                                               Cmd::Presentation(UIString(L"Twin")), {MapItem(1, 0, 0)});
   ProjectViewBase::registerKeybindableCommand(UifStd::eFixed, "Quiet", Cmd::Function(&fixedCommand), Cmd::Presentation(),
                                               {MapItem(1, 0, 0)});

   const struct
   {
      int arrangement;
      std::vector<std::string> expected;
   } cases[] = {{1, {"fixed", "fixed command"}}, {0, {"old", "floating", "floating command"}}};
   for (const auto& c : cases) {
      made.clear();
      // Only the preference changes between the cases and nothing is registered again, so the
      // arrangement has to be read at the moment of creation or call.
      prefs().setPreference("UI : Window Arrangement", c.arrangement);
      GlobCreationInfo info;
      GlobManager::create("Known", info);
      GlobManager::create("Late", info);
      CommandMap::instance()->callCommand("Twin", Cmd::Context());
      EXPECT_EQ(made, c.expected) << "arrangement " << c.arrangement;
   }
   CommandMapRec twin, quiet;
   ASSERT_TRUE(CommandMap::instance()->findCommand("Twin", twin));
   ASSERT_TRUE(CommandMap::instance()->findCommand("Quiet", quiet));
   EXPECT_EQ(twin.scope_, 2u);
   EXPECT_EQ(quiet.scope_, 0u) << "no presentation text, no scope";
}

TEST_F(LobbyWidgetsTest, AProbeWithoutARepositoryEndsAtOnceWithNoAnswer)
{
   // With no repository there is nobody to ask. The task must still finish and report an empty
   // server ID, or whoever waits for hasEnded() would wait without end.
   RepositoryAvailabilityCheckTask probe(nullptr, iHTTPServer::ConnectionRequest());
   EXPECT_FALSE(probe.hasEnded()) << "a probe that has not run is not read";
   // Called directly instead of through a task queue, so the result can be checked on the next
   // line.
   probe.execute();
   EXPECT_TRUE(probe.hasEnded());
   EXPECT_TRUE(probe.getAnswer().serverID_.empty());
   EXPECT_EQ(probe.getLifetime(), 1);
   EXPECT_EQ(probe.getImportance(), 0);
   EXPECT_FALSE(probe.isAbortable());
}

// Walks through the tabbed form by keys: the do-it button follows whether the name is empty, Tab
// visits the fields in order, and Return in the name only moves the focus on.
TEST_F(LobbyWidgetsTest, TheNewProjectFormsDoItFollowsTheName)
{
   Zb::Ptr<Heard> heard(new Heard);
   NewProjectDetailsPanel form(NewProjectDetailsPanel::InitArgs(WidgetCallback(heard, "NewProject")));
   ASSERT_NE(form.getNameBox(), nullptr) << "the local manager allows custom metadata: the tabbed form";
   EXPECT_FALSE(form.getDoItButton()->isActive());
   form.getNameBox()->type(L"A");
   EXPECT_TRUE(form.getDoItButton()->isActive());
   // A backspace removes the single letter typed before, which brings the form back to an empty
   // name.
   form.getNameBox()->type(L"\b");
   EXPECT_FALSE(form.getDoItButton()->isActive());
   form.getNameBox()->type(L"Film");
   form.getDescriptionBox()->type(L"About it");
   // The list is compared as a whole, so an extra tab stop would fail as well as a wrong order.
   EXPECT_EQ(form.getTabOrder().getTabStops(),
             (std::vector<Glob*>{form.getNameBox(), form.getDescriptionBox(), form.getDoItButton()}))
      << "name, description, do-it";
   form.getNameBox()->claimKbdFocus();
   // The argument chooses the direction: false is Tab, true is Shift-Tab. From the name, two steps
   // forward reach do-it and one step back returns to the description.
   EXPECT_EQ(ZbTest::pressTab(false), form.getDescriptionBox());
   EXPECT_EQ(ZbTest::pressTab(false), form.getDoItButton());
   EXPECT_EQ(ZbTest::pressTab(true), form.getDescriptionBox());
   form.getNameBox()->claimKbdFocus();
   form.getNameBox()->type(L"\r");
   EXPECT_TRUE(form.getDoItButton()->hasKbdFocus()) << "Return moves to the do-it button";
   EXPECT_TRUE(heard->names.empty()) << "without pressing it";

   // The one press that may send a message. The summary that comes with it has to carry the text
   // of both boxes.
   form.getDoItButton()->activate();
   ASSERT_EQ(heard->names, (std::vector<std::string>{"NewProject"}));
   ASSERT_TRUE(heard->payload);
   EXPECT_EQ(ZbTest::narrow(heard->payload->name_), "Film");
   EXPECT_EQ(ZbTest::narrow(heard->payload->description_), "About it");
}

TEST_F(LobbyWidgetsTest, TheNewProjectFormsNameFieldTakesTheKeyboardInBothLayouts)
{
   FakeRemoteSpaceScript& script = loadFakeSpace();
   callFakeModule("fakeAddPermissions");
   for (const bool tabbed : {true, false}) {
      // The server module's permissions manager allows no custom metadata: the details layout.
      script.customMetadataAllowed = tabbed;
      NewProjectDetailsPanel form{NewProjectDetailsPanel::InitArgs(WidgetCallback())};
      // The cast gives both arms of the conditional one type, as the two layouts keep their name
      // fields in different classes.
      const Glob* name = tabbed ? static_cast<const Glob*>(form.getNameBox()) : form.getDetailsWidget()->getNameBox()->getTextBox();
      ASSERT_NE(name, nullptr) << tabbed;
      EXPECT_TRUE(name->hasKbdFocus()) << (tabbed ? "tabbed" : "details") << " layout";
      if (!tabbed) {
         // The details widget's name field tells the form ("NameTyped"): do-it follows the name.
         EXPECT_FALSE(form.getDoItButton()->isActive());
         form.getDetailsWidget()->getNameBox()->getTextBox()->type(L"Reel");
         // In this layout the name's change reaches the form as a message from the details widget,
         // so the button is looked at only after the pending calls have run.
         Glib::runPendingCalls();
         EXPECT_TRUE(form.getDoItButton()->isActive()) << "a typed name makes do-it active";
         // Four backspaces for the four letters of "Reel" leave the name empty.
         form.getDetailsWidget()->getNameBox()->getTextBox()->type(L"\b\b\b\b");
         Glib::runPendingCalls();
         EXPECT_FALSE(form.getDoItButton()->isActive()) << "an emptied name makes it inactive";
      }
   }
}

TEST_F(LobbyWidgetsTest, ANewProjectInARemoteSpaceCarriesTheSpacesFieldsAndOpenScopes)
{
   FakeRemoteSpaceScript& script = loadFakeSpace();
   callFakeModule("fakeAddPermissions");
   script.customMetadataAllowed = false;
   {
      std::lock_guard<std::mutex> hold(script.lock);
      // The fields the fake server will report for its space. The form has to fetch them by
      // itself, since nothing here hands them over.
      script.customFields = {L"Scene", L"Take"};
   }
   struct Case
   {
      const char* name;
      bool remote;
      std::vector<std::string> fields;
      int scope;
   };
   // The order counts: the remote case changes the current project space and nothing changes it
   // back before the loop ends, so the local case comes first.
   const Case cases[] = {{"a local space", false, {}, 0}, {"a remote space", true, {"Scene", "Take"}, 1}};
   for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      if (c.remote) {
         // The path is made of the repository, the server ID and the user below the repositories
         // root. Lying there is what makes the space a remote one for the form.
         const std::string remote = ZbTest::narrow(ProjectSpacesManager::getRepositoriesRoot()) + "Fake/srv-1/me/";
         std::filesystem::create_directories(remote);
         ProjectSpacesManager::setCurrentProjectSpace(ZbTest::wide(remote));
      }
      NewProjectDetailsPanel form{NewProjectDetailsPanel::InitArgs(WidgetCallback())};
      std::vector<std::string> fields;
      // The summary is read straight after the form is built, with nothing typed: fields and
      // scopes are set on construction from the current space.
      for (const LogAttribute& field : form.getSummary()->assetMetadata_)
         fields.push_back(ZbTest::narrow(field.getDisplayName().getString()));
      EXPECT_EQ(fields, c.fields);
      EXPECT_EQ(form.getSummary()->viewScope_, c.scope);
      EXPECT_EQ(form.getSummary()->editScope_, c.scope);
   }
}

TEST_F(LobbyWidgetsTest, TheNewProjectFormShowsItsTitleAndLaysItsWidgetsApartInBothLayouts)
{
   FakeRemoteSpaceScript& script = loadFakeSpace();
   callFakeModule("fakeAddPermissions");
   for (const bool tabbed : {true, false}) {
      SCOPED_TRACE(tabbed ? "tabbed layout" : "details layout");
      script.customMetadataAllowed = tabbed;
      NewProjectDetailsPanel form{NewProjectDetailsPanel::InitArgs(WidgetCallback())};
      EXPECT_EQ(form.getTitle(), resourceStrW(13621));
      EXPECT_GE(form.titleStripHeight(), 14) << "a strip for the title above every widget";
      // Compares a list of faults with an empty one instead of asking for a yes or no, so a
      // failure prints which widgets are misplaced.
      EXPECT_EQ(ZbTest::layoutFaults(&form, form.titleStripHeight()), std::vector<std::string>{});
      Button* doIt = form.getDoItButton();
      ASSERT_NE(doIt, nullptr);
      EXPECT_EQ(doIt->getLabel().getString(), resourceStrW(10554));
      // Positions grow upwards, so an offset from the form's lower edge that is less than the user
      // area's y0 means that the button lies below the fields.
      EXPECT_LT(doIt->getY() - form.getY(), form.getUserArea().y0) << "under the fields, not beside the name";
      // The name field takes the room its row leaves it.
      const Glob* name = tabbed ? static_cast<const Glob*>(form.getNameBox()) : form.getDetailsWidget()->getNameBox()->getTextBox();
      // Guards against a field squeezed to a sliver beside its label: it must take at least a
      // third of the usable width.
      EXPECT_GE(name->width(), form.getUserArea().width() / 3);
   }
}

TEST_F(LobbyWidgetsTest, TheSimpleChooserOpensTheSelectedProject)
{
   for (const wchar_t* name : {L"One", L"Two"}) {
      Zb::ProjectSummary summary;
      summary.name_ = name;
      ASSERT_TRUE(EditManager::createProject(summary, {}));
   }
   Zb::Ptr<Heard> heard(new Heard);
   // This message name has the text "project_selected", which is what the handler is expected to
   // hear below.
   ProjectChooser chooser(WidgetCallback(heard, ProjectChooser::projectChooserSelectedMsg), 0);
   ASSERT_EQ(chooser.getList()->getRows().size(), 2u);
   EXPECT_FALSE(chooser.getDoItButton()->isActive()) << "nothing selected";
   // A message the chooser does not know has to be accepted quietly with 0, although nothing is
   // selected yet.
   EXPECT_EQ(chooser.handleMessageEvent("anything"), 0);

   Button* row = chooser.getList()->getRows()[1];
   // A first click only selects. It makes the do-it button active but must send nothing to the
   // handler.
   row->activate();
   EXPECT_TRUE(chooser.getDoItButton()->isActive()) << "every message brings the button up to date";
   EXPECT_TRUE(heard->names.empty());
   const std::string selected = ZbTest::narrow(chooser.getSelectedProjectName());
   // A click on the row already selected counts as opening it, so the handler hears one message.
   // The button pressed next sends a second.
   row->activate(); // the second click of a double-click
   EXPECT_EQ(heard->names, (std::vector<std::string>{"project_selected"}));
   chooser.getDoItButton()->activate();
   EXPECT_EQ(heard->names.size(), 2u);
   EXPECT_EQ(selected, ZbTest::narrow(row->getLabel().getString()));

   EXPECT_TRUE(ProjectFrameRateIsAvailable(Zb::eFrameRate25));
   EXPECT_FALSE(ProjectFrameRateIsAvailable(Zb::eFrameRate100));
   std::vector<UIString> standards;
   getProjectStandards(standards);
   // The list of standards needs an entry for each project frame rate, so a rate added to one and
   // not the other shows up here.
   EXPECT_EQ(standards.size(), Zb::getProjectFrameRates().size());
}

TEST_F(LobbyWidgetsTest, TheBrowsersNewProjectButtonMakesAndOpensAUniquelyNamedProject)
{
   Zb::ProjectSummary existing;
   existing.name_ = L"Film";
   ASSERT_TRUE(EditManager::createProject(existing, {}));
   class Selection : public iCallbackBase<int, NotifyMsg>
   {
   public:
      int execute(const NotifyMsg& message) override
      {
         // Looks the name up by cookie in the EditManager instead of taking the message's own
         // copy, so what is recorded is the name the project was really stored under.
         if (const Zb::Ptr<ProjectSelection> selection = message.getData<ProjectSelection>())
            names.push_back(ZbTest::narrow(EditManager::getProjectSummary(selection->summary_.cookie_, {}).name_));
         return 0;
      }
      std::vector<std::string> names;
   };
   Zb::Ptr<Selection> selection(new Selection);
   FullscreenProjectBrowser browser{FullscreenProjectBrowser::InitArgs(selection)};
   browser.getNewProjectButton()->activate();
   auto* form = dynamic_cast<NewProjectDetailsPanel*>(browser.getNewProjectForm());
   ASSERT_NE(form, nullptr);
   // Differs from the existing "Film" only in letter case and still counts as taken, so the new
   // project is stored as "film #2".
   form->getNameBox()->type(L"film");
   form->getDoItButton()->activate();
   Glib::runPendingCalls();

   EXPECT_EQ(selection->names, (std::vector<std::string>{"film #2"}));
   EXPECT_EQ(browser.getNewProjectForm(), nullptr) << "the form goes";
   // The browser's list holds both the old and the new project without being asked to rebuild.
   EXPECT_EQ(browser.getProjects().size(), 2u);
}

TEST_F(LobbyWidgetsTest, KeysAloneMakeANewProjectReturnMovesToCreateAndReturnPressesIt)
{
   class Selection : public iCallbackBase<int, NotifyMsg>
   {
   public:
      int execute(const NotifyMsg& message) override
      {
         if (message.getData<ProjectSelection>())
            ++opened;
         return 0;
      }
      int opened = 0;
   };
   FakeRemoteSpaceScript& script = loadFakeSpace();
   callFakeModule("fakeAddPermissions");
   // Each key goes where the keyboard focus is, as the event loop sends it.
   const auto press = [](uint32_t key) {
      Event event(eKeyPress);
      event.keyboard_.key = key;
      Glob::dispatch(event);
   };
   for (const bool tabbed : {true, false}) {
      SCOPED_TRACE(tabbed ? "tabbed layout" : "details layout");
      // A server module's permissions manager that allows no custom metadata: the details layout.
      script.customMetadataAllowed = tabbed;
      Zb::Ptr<Selection> selection(new Selection);
      FullscreenProjectBrowser browser{FullscreenProjectBrowser::InitArgs(selection)};
      // Counted afresh for each layout, because the project made in the first round is still there
      // in the second.
      const size_t before = browser.getProjects().size();
      browser.getNewProjectButton()->activate();
      auto* form = dynamic_cast<NewProjectDetailsPanel*>(browser.getNewProjectForm());
      ASSERT_NE(form, nullptr);
      for (wchar_t c : std::wstring(L"Keys"))
         press(uint32_t(c));
      // The first Return only moves the focus to the button, so finishing the name does not create
      // a project by accident. The second one, sent to the button, does.
      press(13);
      EXPECT_TRUE(form->getDoItButton()->hasKbdFocus()) << "Return in the name moves to Create";
      EXPECT_EQ(selection->opened, 0) << "without pressing it";
      press(13);
      Glib::runPendingCalls();
      EXPECT_EQ(selection->opened, 1) << "Return on Create makes and opens the project";
      EXPECT_EQ(browser.getProjects().size(), before + 1);
   }
}

TEST_F(LobbyWidgetsTest, OnlyAnEditWithPicturesMakesAThumbnail)
{
   struct Case
   {
      const char* what;
      int32_t videoTracks, audioTracks;
      double length;
      bool suitable;
   };
   const Case cases[] = {{"pictures and sound", 1, 2, 10, true},
                         {"nothing over its extent", 1, 2, 0, false},
                         {"a recording of sound only", 0, 2, 10, false}};
   for (const Case& c : cases) {
      // Each case lacks just one thing: the second has tracks but no length, the third has length
      // and sound but no picture track. Both have to be refused.
      const EditModifier made = EditManager::makeNewClip(c.videoTracks, c.audioTracks, c.length, Zb::eFrameRate25, {});
      ASSERT_TRUE(made) << c.what;
      EXPECT_EQ(ProjectViewBase::hasSuitableThumbnail(made.getEdit()), c.suitable) << c.what;
      // The same edit inside a view must give the same answer, as callers may hold either of the
      // two.
      EXPECT_EQ(ProjectViewBase::hasSuitableThumbnail(Zb::Ptr<Vob>(new Vob(made.getEdit()))), c.suitable) << c.what;
   }
   // Null edits and null views are valid questions with the answer no, so callers need not check
   // before asking.
   EXPECT_FALSE(ProjectViewBase::hasSuitableThumbnail(EditPtr())) << "an edit that did not open";
   EXPECT_FALSE(ProjectViewBase::hasSuitableThumbnail(Zb::Ptr<Vob>())) << "no view";
}

TEST_F(LobbyWidgetsTest, AThumbnailReplacesTheFileBefore)
{
   const std::string path = space_ + "project.png";
   // The old content is not a picture, so the load below can only succeed if the file was really
   // replaced.
   ZbTest::writeFile(path, "an older thumbnail");
   Zb::Image::Surface still;
   ASSERT_TRUE(still.init(4, 2, 0, true, 8, 32, 16));
   static_cast<uint8_t*>(still.getDataRep()->getBuffer())[0] = 0x7f;

   ProjectViewBase::saveProjectThumbnail(still, ZbTest::wide(path));
   const Zb::Ptr<iHostImage> saved = OS()->imageManager()->loadImage(ZbTest::wide(path));
   ASSERT_TRUE(saved);
   EXPECT_EQ(saved->getSize(), XY<int>(4, 2));

   // Saving an empty surface removes the file. Leaving it would go on showing a picture that no
   // longer belongs to the project.
   ProjectViewBase::saveProjectThumbnail(Zb::Image::Surface(), ZbTest::wide(path));
   EXPECT_FALSE(std::filesystem::exists(path)) << "an empty still leaves no thumbnail";
}

// A thumbnail still comes from the first source with a suitable edit: the record machine,
// the source machine, the recent logs, the logs bin. Each suitable edit has a size of its own,
// so the still's size tells which one won.
class ThumbnailStillTest : public LobbyWidgetsTest
{
protected:
   // Says what an edit lacks for a thumbnail: eNone stands for no view at all, eEmpty has tracks
   // but no length, eSoundOnly has length but no picture track, and eSuitable has both.
   enum Kind
   {
      eNone,
      eEmpty,
      eSoundOnly,
      eSuitable
   };

   // Each case has a project of its own, current.
   static void enterNewProject()
   {
      // Each call makes another project with the same name. They are told apart by the cookie,
      // which createProject fills into the summary.
      Zb::ProjectSummary summary;
      summary.name_ = L"stills";
      // A fatal assertion in a helper ends only the helper. The calling test runs on, so a failure
      // here may be followed by others that stem from it.
      ASSERT_TRUE(EditManager::createProject(summary, {}));
      ASSERT_EQ(EditManager::setCurrentProject(summary.cookie_, 0), 0);
      // As the launcher makes it when it opens a project: the floating view's room goes there.
      std::filesystem::create_directories(ZbTest::narrow(getRoomsDir(summary.cookie_)));
   }

   void TearDown() override
   {
      // The machines are static and hold on to views of this test's edits. They are emptied before
      // the base fixture clears up, so no view outlives the project it belongs to.
      Vob::setRecordMachine({});
      Vob::setSourceMachine({});
      Vob::setSourceMachine({});
      LobbyWidgetsTest::TearDown();
   }

   // Makes a clip whose height is half its width, so width 64 gives 64 by 32. Pass no eNone: it
   // would get a picture track and ten seconds like eSuitable. view() filters it out beforehand.
   EditPtr make(Kind kind, uint32_t width)
   {
      const bool pictures = kind != eSoundOnly;
      const EditModifier made =
         EditManager::makeNewClip(pictures ? 1 : 0, 2, kind == eEmpty ? 0 : 10, Zb::eFrameRate25, Cookie());
      EXPECT_TRUE(made);
      VideoMetadata video;
      video.width = width;
      video.height = width / 2;
      made->setVideoMetadata(video, false);
      return made.getEdit();
   }

   Zb::Ptr<Vob> view(Kind kind, uint32_t width, double time)
   {
      // An empty pointer puts nothing into the machine, which is not the same as a view of an
      // empty edit. Both situations occur in the cases.
      if (kind == eNone)
         return {};
      Zb::Ptr<Vob> vob(new Vob(make(kind, width)));
      vob->setCurrentTime(time);
      return vob;
   }

   // Sets when the edit's file was last written, hours from now.
   static void writtenAt(const EditPtr& edit, int hours)
   {
      // The path is built from the current project's folder, so this works only for edits of the
      // project entered last.
      const std::filesystem::path file =
         ZbTest::narrow(Zb::CurrentProject::getFolder() + edit->getCookie().asWString() + getEditFilenameExt(false));
      // Moves the time relative to the one the file has. Right after the edit is made, -1
      // therefore means about an hour ago.
      std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) + std::chrono::hours(hours));
   }

   static uint32_t pixel(const Zb::Image::Surface& still, uint32_t x, uint32_t y)
   {
      // Reads four bytes per pixel and takes the rows to follow each other without padding. Row 0
      // is the top one, so the last row is the bottom of the picture.
      return static_cast<const uint32_t*>(still.getDataRep()->getBuffer())[y * still.getWidth() + x];
   }
};

// Runs down the order of sources, knocking out one source after another. The widths 64, 56, 48 and
// 40 stand for the record machine, the source machine, a recent log and the logs bin, and 0 for no
// still.
TEST_F(ThumbnailStillTest, TheFirstSuitableSourceGivesTheStill)
{
   struct Case
   {
      const char* what;
      Kind record, source;
      bool recentLog, olderLog;
      uint32_t width; // of the still; 0 for none
   };
   const Case cases[] = {
      {"the record machine first", eSuitable, eSuitable, true, true, 64},
      {"an empty record falls through to the source", eEmpty, eSuitable, true, true, 56},
      {"a sound-only source falls through to the recent logs", eEmpty, eSoundOnly, true, true, 48},
      {"no machines: the recent logs", eNone, eNone, true, true, 48},
      {"no suitable recent log: the logs bin", eEmpty, eSoundOnly, false, true, 40},
      {"nothing suitable: no still", eEmpty, eSoundOnly, false, false, 0},
   };
   for (const Case& c : cases) {
      // A project for each case, or the suitable logs of an earlier case would be found in those
      // that expect none.
      enterNewProject();
      // Ten unsuitable logs written an hour ago fill the recent logs; a suitable log written
      // two hours ago is only in the logs bin.
      for (int i = 0; i < int(RecentLogsFilter::kMostRecent); ++i)
         writtenAt(make(eEmpty, 8), -1);
      if (c.olderLog)
         writtenAt(make(eSuitable, 40), -2);
      if (c.recentLog)
         make(eSuitable, 48);
      // The widths differ from those of the logs, so a still taken from a machine cannot be
      // mistaken for one from a log.
      Vob::setRecordMachine(view(c.record, 64, 5));
      Vob::setSourceMachine(view(c.source, 56, 5));

      const Zb::Image::Surface still = ProjectViewBase::grabViewerImage();
      EXPECT_EQ(still.getWidth(), c.width) << c.what;
      if (c.width) {
         ASSERT_TRUE(still.valid()) << c.what;
         EXPECT_EQ(still.getHeight(), c.width / 2) << c.what;
         const uint32_t bottom = still.getHeight() - 1;
         EXPECT_NE(pixel(still, 0, 0), 0xFF000000u) << c.what << ": the picture track shows its material";
         // A machine's time (5 of 10 seconds) is half the bar along the bottom; a log's (0) none.
         const bool machine = c.width >= 56;
         // Checks the two pixels on either side of the middle. At width 64 and 5 of 10 seconds the
         // bar covers x 0 to 31, so 31 is white and 32 is not. For a log at time 0 neither is
         // white.
         EXPECT_EQ(pixel(still, c.width / 2 - 1, bottom) == 0xFFFFFFFFu, machine) << c.what;
         EXPECT_NE(pixel(still, c.width / 2, bottom), 0xFFFFFFFFu) << c.what;
      } else {
         EXPECT_FALSE(still.valid()) << c.what;
      }
   }
}

TEST_F(ThumbnailStillTest, AStillTakenIsSavedAsThePicture)
{
   enterNewProject();
   Vob::setRecordMachine(view(eSuitable, 64, 5));
   const Zb::Image::Surface still = ProjectViewBase::grabViewerImage();
   ASSERT_TRUE(still.valid());
   const std::string path = ZbTest::narrow(ProjectViewBase::getUIStateFolder(Cookie())) + "project.png";
   // The still is saved directly here, without a view that might have prepared the folder, so the
   // folder is made first.
   std::filesystem::create_directories(std::filesystem::path(path).parent_path());

   ProjectViewBase::saveProjectThumbnail(still, ZbTest::wide(path));
   // A PNG file starts with one byte outside ASCII followed by the letters PNG, so the check
   // begins at index 1.
   EXPECT_EQ(ZbTest::readFile(path).substr(1, 3), "PNG");
   const Zb::Ptr<iHostImage> saved = OS()->imageManager()->loadImage(ZbTest::wide(path));
   ASSERT_TRUE(saved);
   ASSERT_EQ(saved->getSize(), XY<int>(64, 32));
   const Zb::Ptr<iPixelGuard> pixels = saved->lock();
   ASSERT_TRUE(pixels);
   // The points are the top left corner, the last white pixel of the time bar and the first one
   // after it. A picture stored upside down or shifted by one pixel would fail.
   for (const auto& [x, y] : {std::pair(0, 0), std::pair(31, 31), std::pair(32, 31)}) {
      uint32_t read = 0;
      // Steps through the saved image by its own stride, since its rows may be longer than width
      // times four. Copying the bytes avoids reading them through a pointer of another type.
      std::memcpy(&read, static_cast<const char*>(pixels->getPixels()) + y * pixels->getStride() + x * 4, 4);
      EXPECT_EQ(read, pixel(still, uint32_t(x), uint32_t(y))) << x << "," << y;
   }
}

// Leaving a project (its view goes) stores a still of it as the project's thumbnail.
TEST_F(ThumbnailStillTest, LeavingAProjectStoresItsStill)
{
   struct Case
   {
      const char* what;
      bool fixed;
      bool suitable;
      bool lobby;
      bool stored;
      XY<int> size; // of the picture stored
   };
   // The edit in the record machine is only 64 by 32, so a stored picture of 480 by 270 shows that
   // the still was brought to the thumbnail size. The lobby is the one case that stores nothing.
   const std::vector<Case> cases = {
      // The still is kept at format 27's thumbnail size: 1920 x 1080 over its divisor 4.
      {"fixed view", true, true, false, true, XY<int>(480, 270)},
      {"floating view", false, true, false, true, XY<int>(480, 270)},
      // A new project has nothing in its viewers: the view as left stands for it.
      {"nothing suitable to show", true, false, false, true, XY<int>(480, 270)},
      {"the lobby", true, true, true, false, XY<int>()},
   };
   for (const Case& c : cases) {
      enterNewProject();
      // Taken before the lobby may become current, so the checks below always ask about the
      // project that was entered first.
      const Cookie project = EditManager::getCurrentProjectID();
      const std::string path = ZbTest::narrow(ProjectThumbManager::thumbnailPath(project));
      if (c.lobby) {
         ASSERT_EQ(EditManager::setCurrentProject(EditManager::lobbyCookie(), 0), 0);
      }
      Vob::setRecordMachine(view(c.suitable ? eSuitable : eNone, 64, 5));
      // Builds the view and destroys it at once. The destruction is what counts as leaving the
      // project and stores the still.
      if (c.fixed)
         std::make_unique<FixedLayoutProjectView>(FixedLayoutProjectView::InitArgs()).reset();
      else
         std::make_unique<FloatingLayoutProjectView>(FloatingLayoutProjectView::InitArgs({})).reset();

      // The manager's answer and the file on disk are checked separately, since they have to agree
      // in every case.
      EXPECT_EQ(ProjectThumbManager::instance().isThumbCached(project), c.stored) << c.what;
      EXPECT_EQ(std::filesystem::exists(path), c.stored) << c.what;
      if (c.stored) {
         const Zb::Ptr<iHostImage> saved = OS()->imageManager()->loadImage(ZbTest::wide(path));
         ASSERT_TRUE(saved) << c.what;
         EXPECT_EQ(saved->getSize(), c.size) << c.what;
      }
      // Checked in all cases: neither the lobby itself nor a project left beside it may put a
      // picture in the lobby's folder.
      EXPECT_FALSE(
         std::filesystem::exists(ZbTest::narrow(ProjectViewBase::getUIStateFolder(EditManager::lobbyCookie())) + "project.png"))
         << c.what;
   }
}

// The same 64 by 32 still is stored twice with a different aspect value. With 0 it is brought to
// 480 by 270, with 2 it keeps its own size.
TEST_F(ThumbnailStillTest, AStillOfAspectRatioTwoKeepsItsOwnSize)
{
   for (const auto& [aspect, size] : {std::pair(0, XY<int>(480, 270)), std::pair(2, XY<int>(64, 32))}) {
      SCOPED_TRACE(aspect);
      enterNewProject();
      const Cookie project = EditManager::getCurrentProjectID();
      Vob::setRecordMachine(view(eSuitable, 64, 5));
      const Zb::Image::Surface still = ProjectViewBase::grabViewerImage();
      ASSERT_TRUE(still.valid());
      Zb::Image::Video::Data video;
      video.setAspect(aspect);
      // The aspect is set on the still's data after grabbing, so the picture is the same in both
      // rounds and only this value can change the outcome.
      still.getDataRep()->setVideoData(video);
      ProjectThumbManager::instance().addThumb(project, still);
      const Zb::Ptr<iHostImage> saved = OS()->imageManager()->loadImage(ProjectThumbManager::thumbnailPath(project));
      ASSERT_TRUE(saved);
      EXPECT_EQ(saved->getSize(), size);
   }
}

TEST_F(ThumbnailStillTest, NoStillOrAnIdentityCookieStoresNothing)
{
   enterNewProject();
   const Cookie project = EditManager::getCurrentProjectID();
   const std::string path = ZbTest::narrow(ProjectThumbManager::thumbnailPath(project));
   // A picture that is valid in itself, so when it is refused for the identity cookie, the cookie
   // can be the only reason.
   const Zb::Ptr<iHostImage> image = OS()->mediaServices()->createHostSurface(XY<int>(8, 4));
   ASSERT_TRUE(image);

   // An empty surface and a null image go through different overloads, and each has to refuse by
   // itself.
   ProjectThumbManager::instance().addThumb(project, Zb::Image::Surface());
   ProjectThumbManager::instance().addThumb(project, Zb::Ptr<iHostImage>());
   ProjectThumbManager::instance().addThumb(Cookie('I', 1), image);
   EXPECT_FALSE(ProjectThumbManager::instance().isThumbCached(project));
   EXPECT_FALSE(ProjectThumbManager::instance().isThumbCached(Cookie('I', 1)));
   EXPECT_FALSE(std::filesystem::exists(path));
}

// Opens the metadata editor twice from one form, first closing it unchanged and then after adding
// fields. Only the second round may alter the summary, and do-it must send nothing while the
// editor is open.
TEST_F(LobbyWidgetsTest, TheFormsCustomMetadataComeFromAChangingEditorOnly)
{
   Zb::Ptr<Heard> heard(new Heard);
   NewProjectDetailsPanel form{NewProjectDetailsPanel::InitArgs(WidgetCallback(heard, "NewProject"))};
   const LightweightString<char> text = toUTF8(CustomMetadataBuilderPanel::getDisplayString('u').getString());
   // The unchanged round comes first, because the summary belongs to the form and keeps what the
   // second round adds.
   for (const bool change : {false, true}) {
      Journal::clear();
      form.getCustomMetadataButton()->activate();
      Glib::runPendingCalls();
      auto* editor = dynamic_cast<CustomMetadataBuilderPanel*>(findGlob("CustomMetadataBuilderPanel"));
      ASSERT_NE(editor, nullptr) << "the button opens the editor";
      const std::vector<std::string> calls = Journal::lines();
      EXPECT_EQ(std::count(calls.begin(), calls.end(), "GlobManager::createModal(CustomMetadataBuilderPanel)"), 1) << "modally";
      // No name has been typed, so the button would be inactive and the press would prove nothing.
      // It is made active by hand, which leaves the open editor as the only thing that can hold
      // the message back.
      form.getDoItButton()->setActive(true);
      form.getDoItButton()->activate();
      EXPECT_EQ(heard->names.size(), 0u) << "do-it waits while the editor is open";
      if (change) {
         editor->addMetadata(NotifyMsg(text));
         // What is added goes to the page then selected. The first page fills the asset fields,
         // and page 1 the marker fields.
         editor->getTabs()->selectPage(static_cast<unsigned short>(1), false, true);
         editor->addMetadata(NotifyMsg(text));
         // The same field is added a second time on purpose: two entries of one name are both
         // kept, which gives the 2 expected below.
         editor->addMetadata(NotifyMsg(text));
      }
      editor->getCloseButton()->activate();
      Glib::runPendingCalls();
      EXPECT_EQ(findGlob("CustomMetadataBuilderPanel"), nullptr) << "the editor goes either way";
      EXPECT_EQ(form.getSummary()->assetMetadata_.size(), change ? 1u : 0u) << change;
      EXPECT_EQ(form.getSummary()->markerMetadata_.size(), change ? 2u : 0u) << change;
   }
   // The button is still active from the loop. With the editor closed, the same press now sends
   // the summary, including both marker fields.
   form.getDoItButton()->activate();
   ASSERT_EQ(heard->names.size(), 1u) << "with the editor gone, do-it hands the summary over";
   EXPECT_EQ(heard->payload->markerMetadata_.size(), 2u);
}

TEST_F(LobbyWidgetsTest, TheNewProjectFormGoesByCancelEscapeAPressOutsideOrNewProjectAgainAndMakesNothing)
{
   FakeRemoteSpaceScript& script = loadFakeSpace();
   callFakeModule("fakeAddPermissions");
   // One helper for keys and mouse events. They go through the general dispatch, so focus decides
   // who gets a key and position decides who gets a press.
   const auto dispatch = [](uint32_t type, uint32_t key, XY<int> point) {
      Event event(type);
      event.keyboard_.key = key;
      event.mouse_.root = point;
      Glob::dispatch(event);
   };
   struct Way
   {
      const char* name;
      std::function<void(FullscreenProjectBrowser&, NewProjectDetailsPanel&)> close;
   };
   const Way ways[] = {
      {"its Cancel button", [](FullscreenProjectBrowser&, NewProjectDetailsPanel& form) { form.getCancelButton()->activate(); }},
      {"Escape", [&](FullscreenProjectBrowser&, NewProjectDetailsPanel&) { dispatch(eKeyPress, 27, {}); }},
      {"a press outside it",
       [&](FullscreenProjectBrowser&, NewProjectDetailsPanel& form) {
          // Five units beyond the form's right and upper edges, so the point lies outside it in
          // both directions.
          const XY<int> outside(form.getX() + form.width() + 5, form.getY() + form.height() + 5);
          dispatch(eMouseLeftPress, 0, outside);
          dispatch(eMouseLeftRelease, 0, outside);
       }},
      {"New project... again", [](FullscreenProjectBrowser& browser, NewProjectDetailsPanel&) {
          browser.getNewProjectButton()->activate();
       }}};
   // Tries the four ways of closing in both layouts, each with a new browser and form, so one
   // closing cannot affect the next.
   for (const bool tabbed : {true, false}) {
      script.customMetadataAllowed = tabbed;
      for (const Way& way : ways) {
         SCOPED_TRACE(std::string(way.name) + (tabbed ? ", tabbed layout" : ", details layout"));
         FullscreenProjectBrowser browser{FullscreenProjectBrowser::InitArgs()};
         const size_t before = browser.getProjects().size();
         browser.getNewProjectButton()->activate();
         auto* form = dynamic_cast<NewProjectDetailsPanel*>(browser.getNewProjectForm());
         ASSERT_NE(form, nullptr);
         ASSERT_NE(form->getCancelButton(), nullptr);
         EXPECT_TRUE(form->getCancelButton()->isActive());
         EXPECT_EQ(ZbTest::layoutFaults(form, form->titleStripHeight()), std::vector<std::string>{});
         EXPECT_LT(form->getCancelButton()->getX() + form->getCancelButton()->width(), form->getDoItButton()->getX())
            << "left of Create";
         EXPECT_EQ(form->getCancelButton()->getY(), form->getDoItButton()->getY()) << "in its row";
         // A name is typed first so that the form could make a project. Closing it has to throw
         // away a name that is ready to use.
         for (wchar_t c : std::wstring(L"Unmade"))
            dispatch(eKeyPress, uint32_t(c), {});
         way.close(browser, *form);
         Glib::runPendingCalls();
         EXPECT_EQ(browser.getNewProjectForm(), nullptr) << "the form goes";
         // The browser forgetting its form would not be enough: the form itself must be gone from
         // the toolkit too.
         EXPECT_EQ(findGlob("NewProjectDetailsPanel"), nullptr);
         // Rebuilds the list before counting. Without this, a project made by mistake could be
         // missing from a list read earlier.
         browser.makeProjectsList();
         EXPECT_EQ(browser.getProjects().size(), before) << "no project made";
      }
   }
}

TEST_F(LobbyWidgetsTest, TabGoesFromTheNewProjectsNameToItsDescriptionInBothLayouts)
{
   FakeRemoteSpaceScript& script = loadFakeSpace();
   callFakeModule("fakeAddPermissions");
   for (const bool tabbed : {true, false}) {
      SCOPED_TRACE(tabbed ? "tabbed layout" : "details layout");
      script.customMetadataAllowed = tabbed;
      NewProjectDetailsPanel form{NewProjectDetailsPanel::InitArgs(WidgetCallback())};
      Glob* name = tabbed ? static_cast<Glob*>(form.getNameBox()) : form.getDetailsWidget()->getNameBox()->getTextBox();
      Glob* description = tabbed ? static_cast<Glob*>(form.getDescriptionBox()) : form.getDetailsWidget()->getNotesBox();
      // The focus is set by hand, so this tests the tab order alone and does not depend on which
      // field the form starts in.
      name->claimKbdFocus();
      EXPECT_EQ(ZbTest::pressTab(false), description);
      EXPECT_EQ(ZbTest::pressTab(true), name) << "Shift-Tab goes back";
      // A tab character that landed in the name would appear in the summary, so an empty name
      // shows that the key was used only for moving.
      EXPECT_TRUE(form.getSummary()->name_.empty()) << "Tab is typed into no field";
   }
}
