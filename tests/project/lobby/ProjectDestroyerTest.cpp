/*
 * Runs project deletion end to end against real folders made in the fixture's space. Tests enter
 * through the question asked first, through the deletion itself or through the removal of the
 * folders, then judge the outcome by what is left on disk, by the calls recorded in Journal and by
 * the last message shown. A test that marks a user on a project keeps that project in project_,
 * since the tear-down clears the mark by its cookie. One test stands apart and checks how
 * MultiPartMessage turns its parts into text and back.
 */
#include "project/lobby/ProjectDestroyer.h"

#include "LobbyFixture.h"
#include "misc/ResourceStrings.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/ProjectPaths.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/editing/iProjectShare.h"
#include "outside/toolkit/Button.h"
#include "outside/toolkit/MessageBase.h"
#include "outside/utility/MultiPartMessage.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using ZbTest::narrow;
using ZbTest::wide;
namespace fs = std::filesystem;

class ProjectDestroyerTest : public ZbTest::LobbyFixture
{
protected:
   void TearDown() override
   {
      // The user mark is set through a static call and not on the fixture, so it is cleared by
      // cookie here, before the base class takes the rest down.
      LocalProjectShare::setProjectUser(project_.cookie_, {});
      LobbyFixture::TearDown();
   }

   // A project with one edit whose media file is `media`, made in the project itself.
   Zb::ProjectSummary makeProject(const char* name, const std::vector<std::string>& media, std::vector<Cookie>* edits)
   {
      Zb::ProjectSummary summary;
      summary.name_ = wide(name);
      // The cookie is read from the summary only after this call, because the project gets it on
      // creation.
      EXPECT_TRUE(EditManager::createProject(summary, {}));
      EXPECT_EQ(EditManager::setCurrentProject(summary.cookie_, 0), 0);
      for (const std::string& file : media) {
         // One clip is made per file, in order, so (*edits)[i] is the edit that names media[i].
         // New clips go into the current project, which is why the project is entered first; an
         // empty list leaves it without edits.
         ZbTest::writeFile(file, "media");
         const EditModifier clip = EditManager::makeNewClip(0, 2, 5, Zb::eFrameRate25, Cookie());
         EXPECT_TRUE(clip);
         clip->setMediaFile(wide(file));
         if (edits)
            edits->push_back(clip.getEdit()->getCookie());
      }
      // Back to the lobby, so that a deletion starts with the new project not being the current
      // one.
      EditManager::setCurrentProject(EditManager::lobbyCookie(), 0);
      return summary;
   }

   static std::string lastMessage()
   {
      // Later entries overwrite earlier ones, so the text is the last argument of the latest
      // makeMessage call. It stays empty when no message was shown.
      std::string text;
      for (const Journal::Entry& entry : Journal::entries())
         if (entry.call == "makeMessage" && !entry.args.empty())
            text = entry.args.back();
      return text;
   }

   Zb::ProjectSummary project_;
};

TEST_F(ProjectDestroyerTest, ConfirmedDeletionKeepsMaterialOtherProjectsUse)
{
   const std::string mine = ZbTest::homeFile("media/mine.wav");
   const std::string shared = ZbTest::homeFile("media/shared.wav");
   std::vector<Cookie> edits;
   project_ = makeProject("Doomed", {mine, shared}, &edits);
   const Zb::ProjectSummary other = makeProject("Other", {}, nullptr);
   // The other project holds a copy of the second edit: its material stays.
   const std::string sharedEdit = narrow(getProjectDirectory(project_.cookie_, {})) + edits[1].asString().c_str() + ".edit";
   // The copy keeps the edit's cookie as its file name, so both projects now hold an edit that
   // names shared.wav, while mine.wav is named in the doomed project alone.
   fs::copy_file(sharedEdit, narrow(getProjectDirectory(other.cookie_, {})) + edits[1].asString().c_str() + ".edit");

   // A remote space's repository hears of the removal: the project's cookie and its summary
   // as it was before the folder went (whose project it was).
   class RemovalListener : public iCallbackBase<int, NotifyMsg>
   {
   public:
      int execute(const NotifyMsg& msg) override
      {
         // The summary is taken out of the message at the moment it is heard, so the checks below
         // can compare it after the folder has gone.
         heard_.emplace_back(msg.getMessageName().c_str(), ProjectSpacesManager::removedProjectOf(msg));
         return 0;
      }
      std::vector<std::pair<std::string, Zb::ProjectSummary>> heard_;
   };
   const Zb::Ptr<RemovalListener> listener(new RemovalListener);
   // The guard is held in a local to the end of the test, well past the moment when the removal is
   // announced.
   const Zb::Ptr<Zb::Guard> guard = ProjectSpacesManager::instance()->addListener(
      Zb::Ptr<iCallbackBase<int, NotifyMsg>>(listener), ProjectSpacesManager::eLocalProjectRemoved);

   ProjectDestroyer::queryProjectDeletion(project_);
   ASSERT_EQ(warnings().size(), 1u);
   EXPECT_TRUE(fs::exists(narrow(getProjectDirectory(project_.cookie_, {})))) << "nothing before the answer";
   EXPECT_TRUE(listener->heard_.empty());
   // The first button is the one that confirms. Pending calls are run before the results are read,
   // since part of the work may be waiting there.
   warnings()[0]->getButtons()[0]->activate();
   Glib::runPendingCalls();

   ASSERT_EQ(listener->heard_.size(), 1u);
   EXPECT_EQ(listener->heard_[0].first, project_.cookie_.asString().c_str());
   EXPECT_EQ(listener->heard_[0].second.cookie_, project_.cookie_);
   EXPECT_EQ(narrow(listener->heard_[0].second.name_), "Doomed");

   EXPECT_FALSE(fs::exists(narrow(getProjectDirectory(project_.cookie_, {}))));
   EXPECT_FALSE(fs::exists(mine));
   EXPECT_TRUE(fs::exists(shared)) << "named by another project's edit";
   EXPECT_TRUE(EditManager::inLobby());
   EXPECT_EQ(lastMessage(), narrow(resourceStrW(10868).substitute(L"$NAME$", wide("Doomed"))));
   // Comparing the two counts shows that each begin was matched by an end, whatever their number.
   EXPECT_EQ(Journal::count("SystemWatchdog::beginLifeSupport"), Journal::count("SystemWatchdog::endLifeSupport"));
}

TEST_F(ProjectDestroyerTest, ProjectInUseElsewhereIsNotDeleted)
{
   project_ = makeProject("Busy", {}, nullptr);
   LocalProjectShare::setProjectUser(project_.cookie_, wide("bob"));
   // Calling the deletion directly skips the question, so the refusal has to come from
   // deleteProject itself. The message puts the user's name, not the project's, in place of
   // $NAME$.
   ProjectDestroyer::deleteProject(project_.cookie_, project_.name_);
   EXPECT_TRUE(fs::exists(narrow(getProjectDirectory(project_.cookie_, {}))));
   EXPECT_EQ(lastMessage(), narrow(resourceStrW(10937).substitute(L"$NAME$", wide("bob"))));
}

TEST_F(ProjectDestroyerTest, MissingProjectIsReportedAsAFailureAndTheLobbyKeepsItsFolder)
{
   // A project that cannot be made current: nothing is deleted, and no success is claimed.
   ProjectDestroyer::deleteProject(Cookie("U00000AB"), wide("Ghost"));
   EXPECT_EQ(lastMessage(), narrow(resourceStrW(10872).substitute(L"$NAME$", wide("Ghost"))));
   EXPECT_EQ(Journal::count("PlayUtil::delete_material_files"), 0u);

   // The journal is emptied so that the count below covers the lobby's own cookie alone, for which
   // no folder may be removed.
   Journal::clear();
   ProjectDestroyer::removeProjectFolders(EditManager::lobbyCookie());
   EXPECT_EQ(Journal::count("ProjectSpacesManager::removeProjectFromLobby"), 0u);
}

TEST_F(ProjectDestroyerTest, LockedSequencesNameTheirOwnersOnceEscapedAndAskNothing)
{
   project_ = makeProject("Held <b>", {}, nullptr);
   FakeRemoteSpaceScript& script = loadFakeSpace();
   callFakeModule("fakeAddPermissions");
   // Three locked sequences with two owners: the expected list is sorted, names zoe once and has
   // the ampersand escaped.
   script.lockedSequences = {{L"Cut 1", "zoe"}, {L"Cut 2", "al&i"}, {L"Cut 3", "zoe"}};
   ProjectDestroyer::queryProjectDeletion(project_);
   EXPECT_EQ(Journal::count("make_warn"), 0u) << "no confirmation";
   const std::string text = lastMessage();
   EXPECT_NE(text.find("al&amp;i, zoe"), std::string::npos) << text;
   EXPECT_NE(text.find("Held &lt;b&gt;"), std::string::npos) << text;
   // A list that kept the repeat would read "al&amp;i, zoe, zoe" and still pass the first search,
   // so the repeat is looked for by itself.
   EXPECT_EQ(text.find("zoe, zoe"), std::string::npos);
   EXPECT_TRUE(fs::exists(narrow(getProjectDirectory(project_.cookie_, {}))));
}

TEST_F(ProjectDestroyerTest, ConfirmationMentionsGroupsOnlyWhenThereAreAny)
{
   project_ = makeProject("Grouped", {}, nullptr);
   ProjectDestroyer::queryProjectDeletion(project_);
   ASSERT_EQ(Journal::count("make_warn"), 1u);
   // Reading the last journal entry relies on the warning being the last call recorded by the
   // query.
   const std::string without = Journal::entries().back().args.back();
   EXPECT_EQ(without.find(narrow(resourceStrW(14382))), std::string::npos);
   EXPECT_NE(without.find("Grouped"), std::string::npos);
   ProjectDestroyer::queryProjectDeletion(Zb::ProjectSummary(Cookie("I0000000")));
   EXPECT_EQ(Journal::count("make_warn"), 1u) << "an invalid cookie asks nothing";
}

TEST(MultiPartMessage, RoundTripsAnyBytesAndRefusesOtherText)
{
   MultiPartMessage message;
   message.addPart("U0000001");
   // This part holds colons, digits and a space, which must not be taken for the marks between
   // parts; the empty part after it must survive too.
   message.addPart("a:b 12:c");
   message.addPart("");
   MultiPartMessage back;
   ASSERT_TRUE(back.fromString(message.toString()));
   ASSERT_EQ(back.getNumParts(), 3u);
   EXPECT_EQ(back.getPart(1), LightweightString<char>("a:b 12:c"));
   EXPECT_TRUE(back.getPart(2).empty());
   // Read as a count, a colon and that many characters, "5:abc" is two short, "3abc" has no colon
   // and ":" has no count. The same object is reused, so a refusal must also drop the three parts
   // it held.
   for (const char* bad : {"x", "5:abc", "3abc", ":"}) {
      EXPECT_FALSE(back.fromString(bad)) << bad;
      EXPECT_EQ(back.getNumParts(), 0u) << bad;
   }
}

// A folder whose name reads as the same project (the number with leading zeros) takes the
// deleted project's place in the lobby: the person is told which folder that is, and it keeps
// what it holds.
TEST_F(ProjectDestroyerTest, ADeletionAfterWhichAnotherFolderReadsAsTheProjectSaysSo)
{
   project_ = makeProject("Twin", {}, nullptr);
   const std::string folder = narrow(getProjectDirectory(project_.cookie_, {}));
   // The directory ends with a separator, so the first parent_path only strips that and the second
   // reaches the space that holds the project folders.
   const fs::path space = fs::path(folder).parent_path().parent_path();
   // U0000001 would become U00000001: another folder name, but the same number once it is read as
   // a cookie, as the next line makes sure.
   const std::string twinName = "U0" + std::string(project_.cookie_.asString().c_str()).substr(1);
   ASSERT_EQ(Cookie(LightweightString<char>(twinName.c_str())), project_.cookie_);
   fs::copy(fs::path(folder), space / twinName, fs::copy_options::recursive);
   const std::string kept = ZbTest::writeFile((space / twinName / "kept.txt").string(), "kept");

   ProjectDestroyer::deleteProject(project_.cookie_, project_.name_);
   EXPECT_FALSE(fs::exists(folder)) << "the chosen project's folder went";
   EXPECT_EQ(ZbTest::readFile(kept), "kept") << "the other folder is left as it was";
   const std::string told = lastMessage();
   EXPECT_NE(told.find("Twin"), std::string::npos) << told;
   EXPECT_NE(told.find(twinName), std::string::npos) << "names the folder listed in its place: " << told;
   EXPECT_NE(told, narrow(resourceStrW(10868).substitute(L"$NAME$", wide("Twin")))) << "not the plain success";
}

} // namespace
