/*
 * Drives the lobby setup panel through its own widgets and checks what reaches the stored server
 * spaces, the folders on disk and the current project space. The tests load a fake repository
 * module whose script decides how a server answers, then open a panel, press its buttons and run
 * the pending calls, since dialogs and the panel close through these. Stored spaces are read back
 * through RepositorySyncer, and messages shown to the user are read from the Journal, which is
 * cleared just before the step under test. LobbySetupPanel::theOne_ tells whether a panel is open.
 * Shared lobbies are plain folders under a network root that belongs to one test.
 */
#include "project/lobby/LobbySetupPanel.h"

#include "LobbyFixture.h"
#include "support/Keys.h"
#include "misc/ResourceStrings.h"
#include "outside/editing/iProjectShare.h"
#include "outside/toolkit/Button.h"
#include "outside/toolkit/FileBrowserBase.h"
#include "outside/toolkit/GlobHandle.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/toolkit/InputBox.h"
#include "outside/toolkit/ScrollList.h"
#include "outside/toolkit/TabbedDialogue.h"
#include "outside/toolkit/TextBox.h"
#include "outside/toolkit/TitleButton.h"
#include "outside/utility/AppPaths.h"
#include "outside/utility/CommandMap.h"
#include "project/lobby/AddRepositoryServerPanel.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <filesystem>

namespace {

using ZbTest::narrow;
using ZbTest::wide;
namespace fs = std::filesystem;

class LobbySetupPanelTest : public ZbTest::LobbyFixture
{
protected:
   // The network root is set through a static call and would outlive the test, so it is emptied
   // before the base fixture tidies up.
   void TearDown() override
   {
      ProjectSpacesManager::setNetworkProjectsRoot(L"");
      ZbTest::LobbyFixture::TearDown();
   }

   // The fake module offers a project-share component too: the panel gets its shared page.
   void addProjectShare() { callFakeModule("fakeAddProjectShare"); }

   static std::string testName() { return testing::UnitTest::GetInstance()->current_test_info()->name(); }

   // A network projects root of the test's own.
   std::string sharedRoot()
   {
      // The folder bears the running test's name, so lobbies left by one test do not show up in
      // another's list. The closing slash matters: the tests append lobby names straight to the
      // result, as in root + "Room".
      const std::string root = ZbTest::homeFile("shared/" + testName()) + "/";
      fs::create_directories(root);
      ProjectSpacesManager::setNetworkProjectsRoot(wide(root));
      return root;
   }

   // Returns a bare pointer. A test that opens panels in turn deletes each or gives it to a
   // GlobHandle. Where the panel may close itself, the pointer has to pass is_good_glob_ptr before
   // it is used again.
   static LobbySetupPanel* open()
   {
      LobbySetupPanel::InitArgs args;
      return new LobbySetupPanel(args);
   }

   // Searches depth first and returns the first match: a child is compared before its own
   // descendants, and those before the next sibling. The root itself is not compared, and a null
   // root gives null.
   static Glob* find(Glob* root, const char* id)
   {
      if (!root)
         return nullptr;
      for (Glob* child : root->children()) {
         if (child->idstring() == LightweightString<char>(id))
            return child;
         if (Glob* found = find(child, id))
            return found;
      }
      return nullptr;
   }

   // Turns the rows into narrow strings in list order, so that one comparison checks their number,
   // text and order together.
   static std::vector<std::string> lines(const ScrollList* list)
   {
      std::vector<std::string> out;
      for (const LightweightString<wchar_t>& item : list->getItems())
         out.push_back(narrow(item));
      return out;
   }

   // A stored server space of the fake repository with its folder.
   static ServerSpace storedSpace(const wchar_t* serverID, const wchar_t* name, std::vector<std::wstring> hosts)
   {
      // The returned space is a copy. A test that changes it, for instance to give it a port, has
      // to store it again under the same server ID.
      ServerSpace space = serverSpace(hosts, serverID);
      space.name_ = name;
      space.folder_ = RepositorySyncer::getServerSpaceLocation(L"Fake", serverID) + L"Users/";
      // EXPECT and not ASSERT, because a fatal assertion returns without a value and so cannot
      // stand in a function that returns one.
      EXPECT_TRUE(RepositorySyncer::setServerSpaceDetails(L"Fake", space));
      return space;
   }

   // The reference points into the panel's own map, so it may be kept while the panel lives but
   // not after. A missing "Fake" entry makes at() throw instead of adding an empty one.
   static const LobbySetupPanel::RepositoryWidgets& fakeWidgets(LobbySetupPanel* panel)
   {
      return panel->getRepositoryWidgets().at(L"Fake");
   }
};

// Opens three panels in a row, with no module, with the repository, and with the share component
// added. The first two are deleted before the next module call, so each new panel is built from
// what is then registered.
TEST_F(LobbySetupPanelTest, PagesFollowTheRepositoriesAndTheShareComponent)
{
   {
      LobbySetupPanel* panel = open();
      EXPECT_EQ(LobbySetupPanel::theOne_, panel);
      EXPECT_EQ(panel->getTabs(), nullptr) << "no repository: the local page alone";
      ASSERT_NE(panel->getLocalLocationButton(), nullptr);
      EXPECT_EQ(narrow(panel->getLocalLocationButton()->getLabel().getString()), narrow(getLocalProjectsDir()));
      EXPECT_EQ(panel->getSharedLocationButton(), nullptr);
      EXPECT_TRUE(panel->getRepositoryWidgets().empty());
      delete panel;
      EXPECT_EQ(LobbySetupPanel::theOne_, nullptr);
   }
   loadFakeSpace();
   {
      LobbySetupPanel* panel = open();
      // Tabs appear only when there is more than one page, so a single page of either kind leaves
      // getTabs() null.
      EXPECT_EQ(panel->getTabs(), nullptr) << "the fake repository's page alone";
      EXPECT_EQ(panel->getLocalLocationButton(), nullptr);
      ASSERT_EQ(panel->getRepositoryWidgets().size(), 1u);
      const auto& widgets = fakeWidgets(panel);
      // Add needs no row, while edit and remove act on the selected one and stay inactive until
      // there is a selection.
      EXPECT_TRUE(widgets.add_->isActive());
      EXPECT_FALSE(widgets.edit_->isActive());
      EXPECT_FALSE(widgets.remove_->isActive());
      delete panel;
   }
   addProjectShare();
   {
      LobbySetupPanel* panel = open();
      ASSERT_NE(panel->getTabs(), nullptr);
      std::vector<std::string> names;
      for (const auto& name : panel->getTabs()->getPageNames())
         names.push_back(narrow(name));
      // The shared page comes before the repository's, which is why selecting index 1 below brings
      // up "Fake".
      EXPECT_EQ(names, (std::vector<std::string>{"Shared", "Fake"}));
      EXPECT_TRUE(find(panel, "Shared")->isVisible());
      EXPECT_FALSE(find(panel, "Fake")->isVisible());
      panel->getTabs()->selectPage(1, false, true);
      EXPECT_FALSE(find(panel, "Shared")->isVisible());
      EXPECT_TRUE(find(panel, "Fake")->isVisible());
   }
}

// A row reads "name (host)", or the host alone when the name is empty, or nothing when there is no
// address either. The port is added only where one was set: "gamma.test:8080" but plain
// "alpha.test".
TEST_F(LobbySetupPanelTest, ServerSpaceLinesShowNameHostAndPort)
{
   loadFakeSpace();
   storedSpace(L"srv-1", L"Studio", {L"alpha.test"});
   storedSpace(L"srv-2", L"", {L"beta.test"});
   storedSpace(L"srv-3", L"", {});
   // Two spaces of one host told apart by their ports.
   ServerSpace annex = storedSpace(L"srv-4", L"Annex", {L"gamma.test"});
   annex.addresses_.front().port_ = 8080;
   // Storing under an ID that exists replaces the record in its place: seven stores in all give
   // five rows, in the order in which the IDs were first stored.
   ASSERT_TRUE(RepositorySyncer::setServerSpaceDetails(L"Fake", annex));
   // An IPv6 host has colons of its own, so with a port it is put in brackets: "::1" and 41234
   // become "[::1]:41234".
   ServerSpace loopback = storedSpace(L"srv-5", L"", {L"::1"});
   loopback.addresses_.front().port_ = 41234;
   ASSERT_TRUE(RepositorySyncer::setServerSpaceDetails(L"Fake", loopback));
   LobbySetupPanel* panel = open();
   EXPECT_EQ(lines(fakeWidgets(panel).list_),
             (std::vector<std::string>{"Studio (alpha.test)", "beta.test", "", "Annex (gamma.test:8080)", "[::1]:41234"}));
}

TEST_F(LobbySetupPanelTest, SelectingARowEnablesEditAndRemove)
{
   loadFakeSpace();
   storedSpace(L"srv-1", L"Studio", {L"alpha.test"});
   LobbySetupPanel* panel = open();
   const auto& widgets = fakeWidgets(panel);
   widgets.list_->click(0, false);
   EXPECT_TRUE(widgets.edit_->isActive());
   EXPECT_TRUE(widgets.remove_->isActive());
   // Row -1 clears the selection, and both buttons have to follow it back to inactive.
   widgets.list_->click(-1, false);
   EXPECT_FALSE(widgets.edit_->isActive());
   EXPECT_FALSE(widgets.remove_->isActive());
}

TEST_F(LobbySetupPanelTest, AddingAServerSpaceMakesItCurrentAndClosesThePanel)
{
   FakeRemoteSpaceScript& script = loadFakeSpace();
   // The script answers for beta.test with the ID srv-2. The typed address has no ID in it, so the
   // space can only be stored as srv-2 if the panel took the ID from the server's answer.
   script.serverIDs[L"beta.test"] = L"srv-2";
   LobbySetupPanel* panel = open();
   // A pointer alone does not identify a panel, since a later glob may be given the same address.
   // The stamp is taken while the panel is alive and compared after it should be gone.
   const IdStamp stamp = panel->idStamp();
   fakeWidgets(panel).add_->activate();
   AddRepositoryServerPanel* dialog = panel->getServerSpaceDialog();
   ASSERT_NE(dialog, nullptr);
   fakeWidgets(panel).add_->activate();
   // The dialog goes in a pending call, so until these have run the pointer is not yet expected to
   // be dead.
   Glib::runPendingCalls();
   EXPECT_EQ(panel->getServerSpaceDialog(), nullptr) << "the button toggles the dialog";
   EXPECT_FALSE(is_good_glob_ptr(dialog));

   fakeWidgets(panel).add_->activate();
   dialog = panel->getServerSpaceDialog();
   ASSERT_NE(dialog, nullptr);
   // Typing adds to what a box holds, so the address box is emptied first. Otherwise any text it
   // opened with would become part of the host name.
   dialog->getAddressBox()->setString(UIString(L""));
   dialog->getNameBox()->type(L"Studio");
   dialog->getAddressBox()->type(L"beta.test");
   dialog->getDoItButton()->activate();
   Glib::runPendingCalls();

   const ServerSpace stored = RepositorySyncer::getServerSpaceDetails(L"Fake", L"srv-2");
   EXPECT_EQ(narrow(stored.name_), "Studio");
   const LightweightString<wchar_t> guest = RepositorySyncer::getLocalProjectsLocation(L"Fake", L"srv-2", L"Guest");
   // No user name was given, so the space opened is the Guest folder of the new server. On this
   // path the current space has no closing slash while the computed location has one, hence the
   // "/" added for the comparison.
   EXPECT_EQ(narrow(ProjectSpacesManager::getCurrentProjectSpace()) + "/", narrow(guest));
   EXPECT_TRUE(fs::is_directory(narrow(guest)));
   EXPECT_FALSE(is_good_glob_ptr(dialog));
   // The order of the two conditions matters: idStamp() is read only if the pointer is still good.
   // A good pointer with another stamp is a different glob and also counts as closed.
   EXPECT_FALSE(is_good_glob_ptr(panel) && panel->idStamp() == stamp) << "the panel closed itself";
   EXPECT_EQ(LobbySetupPanel::theOne_, nullptr);
}

TEST_F(LobbySetupPanelTest, AServerThatDoesNotAnswerKeepsTheDialogOpen)
{
   loadFakeSpace();
   LobbySetupPanel* panel = open();
   fakeWidgets(panel).add_->activate();
   AddRepositoryServerPanel* dialog = panel->getServerSpaceDialog();
   ASSERT_NE(dialog, nullptr);
   dialog->getAddressBox()->setString(UIString(L""));
   // The script holds no entry for this host, and that is what makes the connection fail.
   dialog->getAddressBox()->type(L"nobody.test");
   // Cleared after the set-up, so that the count and the last entry below come from this one
   // attempt.
   Journal::clear();
   dialog->getDoItButton()->activate();
   Glib::runPendingCalls();
   ASSERT_EQ(Journal::count("makeMessage"), 1u);
   EXPECT_EQ(Journal::entries().back().args, (std::vector<std::string>{"Fake", "The server did not answer."}));
   // A failed attempt leaves both windows as they were, so the address can be corrected, and
   // stores no record.
   EXPECT_EQ(panel->getServerSpaceDialog(), dialog);
   EXPECT_EQ(LobbySetupPanel::theOne_, panel);
   EXPECT_TRUE(RepositorySyncer::getServerSpaces(L"Fake").empty());
}

TEST_F(LobbySetupPanelTest, AServerWhoseCertificateDoesNotProveItIsNamedSoAndKeepsTheDialogOpen)
{
   FakeRemoteSpaceScript& script = loadFakeSpace();
   {
      // The script is shared with the fake repository and guarded by its lock. The inner scope
      // releases it before the panel connects, so the fake is not kept waiting for it.
      std::lock_guard<std::mutex> hold(script.lock);
      script.connectResults[L"forged.test"] = iMediaFileRepository::eLogInUntrustedServer;
   }
   LobbySetupPanel* panel = open();
   fakeWidgets(panel).add_->activate();
   AddRepositoryServerPanel* dialog = panel->getServerSpaceDialog();
   ASSERT_NE(dialog, nullptr);
   dialog->getAddressBox()->setString(UIString(L""));
   dialog->getAddressBox()->type(L"forged.test");
   Journal::clear();
   dialog->getDoItButton()->activate();
   Glib::runPendingCalls();
   ASSERT_EQ(Journal::count("makeMessage"), 1u);
   // This failure has its own text, distinct from a server that does not answer. The colour tags
   // around the host are part of the message, so the comparison includes them.
   EXPECT_EQ(Journal::entries().back().args,
             (std::vector<std::string>{
                "Fake", "The certificate of <colour=subheading>forged.test</colour> does not prove it is that server: not connected."}));
   EXPECT_EQ(panel->getServerSpaceDialog(), dialog);
   EXPECT_TRUE(RepositorySyncer::getServerSpaces(L"Fake").empty());
}

TEST_F(LobbySetupPanelTest, EditingChangesTheSpaceOfTheRowAndKeepsItsUsers)
{
   loadFakeSpace();
   storedSpace(L"srv-1", L"Studio", {L"alpha.test"});
   storedSpace(L"srv-2", L"Annex", {L"beta.test"});
   // The user is stored apart from the dialog, which knows only name and address. This gives the
   // edit something it could lose.
   ASSERT_TRUE(RepositorySyncer::saveUserDetails(L"Fake", L"srv-2", Credentials(L"ann", L"secret")));
   LobbySetupPanel* panel = open();
   const auto& widgets = fakeWidgets(panel);
   // Row 1 is the second space stored, srv-2. Choosing a row other than the first shows that the
   // edit goes by the selected row.
   widgets.list_->click(1, false);
   widgets.edit_->activate();
   AddRepositoryServerPanel* dialog = panel->getServerSpaceDialog();
   ASSERT_NE(dialog, nullptr);
   EXPECT_EQ(narrow(dialog->getNameBox()->getString()), "Annex");
   // The box already holds "Annex" and typing appends, so the name becomes "Annex2".
   dialog->getNameBox()->type(L"2");
   dialog->getDoItButton()->activate();
   Glib::runPendingCalls();

   const ServerSpace edited = RepositorySyncer::getServerSpaceDetails(L"Fake", L"srv-2");
   EXPECT_EQ(narrow(edited.name_), "Annex2");
   ASSERT_EQ(edited.users_.size(), 1u) << "the dialog's space has no users: the stored ones stay";
   EXPECT_EQ(narrow(edited.users_[0].credentials_.getUserName()), "ann");
   EXPECT_EQ(narrow(RepositorySyncer::getServerSpaceDetails(L"Fake", L"srv-1").name_), "Studio");
   EXPECT_EQ(panel->getServerSpaceDialog(), nullptr);
   // The list was refreshed in place: the widgets reference taken before the edit still serves,
   // and the edited space keeps its row.
   EXPECT_EQ(lines(widgets.list_), (std::vector<std::string>{"Studio (alpha.test)", "Annex2 (beta.test)"}));
}

TEST_F(LobbySetupPanelTest, AnEditThatCannotBeStoredSaysSo)
{
   loadFakeSpace();
   storedSpace(L"srv-1", L"Studio", {L"alpha.test"});
   LobbySetupPanel* panel = open();
   const auto& widgets = fakeWidgets(panel);
   widgets.list_->click(0, false);
   widgets.edit_->activate();
   AddRepositoryServerPanel* dialog = panel->getServerSpaceDialog();
   ASSERT_NE(dialog, nullptr);
   dialog->getNameBox()->type(L"2");
   // The store cannot be written: a folder stands where the file goes.
   const fs::path store = narrow(ProjectSpacesManager::getRepositoriesRoot() + L"ServerSpaces.json");
   // The file has to go before the folder can take its name. This happens only after the dialog is
   // open, since until then the panel needs the stored space to fill its row.
   fs::remove(store);
   fs::create_directory(store);
   Journal::clear();
   dialog->getDoItButton()->activate();
   Glib::runPendingCalls();
   ASSERT_EQ(Journal::count("makeMessage"), 1u);
   // The failed write has to reach the user as a single message under the repository's name, its
   // text being taken from the resource strings.
   EXPECT_EQ(Journal::entries().back().args, (std::vector<std::string>{"Fake", narrow(resourceStrW(13389))}));
}

// Removing a space while a folder inside it is the current project space has to leave a usable
// current space. The cases cover the choice among the signed-in user's folder elsewhere, another
// space's guest folder and the local projects.
TEST_F(LobbySetupPanelTest, RemovingMovesTheCurrentSpaceAway)
{
   struct Case
   {
      const char* what;
      const wchar_t* connectedTo; // empty: not connected
      // True if a second space, srv-9 on other.test, is stored beside the one to be removed.
      bool another;
      // True if the removal is expected to end the connection, which is so only when the connected
      // server is the one being removed.
      bool disconnected;
   } cases[] = {
      {"connected elsewhere: the signed-in user's folder there", L"other.test", true, false},
      {"connected to the removed server: disconnected, then the next space", L"alpha.test", true, true},
      {"another space remains: its guest folder", L"", true, false},
      {"none left: the local projects", L"", false, false},
   };
   FakeRemoteSpaceScript& script = loadFakeSpace();
   for (const Case& c : cases) {
      // Each case starts from an empty store. Without this, srv-9 from an earlier case would still
      // be listed in the last one, which expects no space to remain.
      std::filesystem::remove(narrow(ProjectSpacesManager::getRepositoriesRoot() + L"ServerSpaces.json"));
      const ServerSpace space = storedSpace(L"srv-1", L"Studio", {L"alpha.test"});
      if (c.another)
         storedSpace(L"srv-9", L"", {L"other.test"});
      const LightweightString<wchar_t> inside = RepositorySyncer::getLocalProjectsLocation(L"Fake", L"srv-1", L"Guest");
      fs::create_directories(narrow(inside));
      // A file in the folder makes the removal deal with a folder that is not empty.
      ZbTest::writeFile(narrow(inside) + "U0001ABC.txt", "x");
      fs::create_directories(narrow(RepositorySyncer::getTempFolder(L"Fake", L"srv-1")));
      // Puts the current space inside the folder about to be deleted, which is what forces the
      // panel to choose a new one.
      ProjectSpacesManager::setCurrentProjectSpace(inside);
      const bool connected = c.connectedTo[0] != 0;
      {
         std::lock_guard<std::mutex> hold(script.lock);
         script.connected = connected;
         script.connectedHost = c.connectedTo;
         // Without a connection this also gives srv-1, but script.connected is then false and the
         // user is empty.
         script.connectedID = std::wstring(c.connectedTo) == L"other.test" ? L"srv-9" : L"srv-1";
         script.user = connected ? L"ann" : L"";
         // The calls of the previous case are dropped, or the "disconnect" of the second case
         // would be found again in the third.
         script.calls.clear();
      }
      LobbySetupPanel* panel = open();
      const auto& widgets = fakeWidgets(panel);
      widgets.list_->click(0, false);
      // No pending calls are run after this press: the folders, the record, the current space and
      // the list are all expected to have changed by the time it returns.
      widgets.remove_->activate();

      EXPECT_FALSE(fs::exists(narrow(space.folder_))) << c.what;
      EXPECT_FALSE(fs::exists(narrow(RepositorySyncer::getTempFolder(L"Fake", L"srv-1")))) << c.what;
      EXPECT_TRUE(RepositorySyncer::getServerSpaceDetails(L"Fake", L"srv-1").serverID_.empty()) << c.what;
      // Compares the expectation with whether "disconnect" occurs among the calls, so a
      // disconnection that should not have happened fails as well.
      EXPECT_EQ(c.disconnected, std::find(script.calls.begin(), script.calls.end(), "disconnect") != script.calls.end())
         << c.what;
      // The expectation is refined step by step. It starts as the local projects, becomes srv-9's
      // Guest folder if that space exists, and becomes ann's folder there if the connection
      // survives. The second case stops at Guest, because its connection was to the removed
      // server.
      std::string expected = narrow(getLocalProjectsDir());
      if (c.another)
         expected = narrow(RepositorySyncer::getLocalProjectsLocation(L"Fake", L"srv-9", L"Guest"));
      if (connected && !c.disconnected)
         expected = narrow(RepositorySyncer::getLocalProjectsLocation(L"Fake", L"srv-9", L"ann"));
      EXPECT_EQ(narrow(ProjectSpacesManager::getCurrentProjectSpace()), expected) << c.what;
      EXPECT_EQ(lines(widgets.list_).size(), c.another ? 1u : 0u) << c.what;
      delete panel;
   }
}

// Uses two records whose folders lead outside the repository in different ways. Deletion must
// judge where a path really ends, while the records themselves are still removed.
TEST_F(LobbySetupPanelTest, RemovingNeverDeletesAFolderOutsideTheRepository)
{
   loadFakeSpace();
   const std::string outside = ZbTest::homeFile("precious") + "/";
   ZbTest::writeFile(outside + "keep.txt", "keep");
   ServerSpace space = serverSpace({L"alpha.test"}, L"srv-1");
   space.folder_ = wide(outside);
   ASSERT_TRUE(RepositorySyncer::setServerSpaceDetails(L"Fake", space));
   space.serverID_ = L"srv-2";
   // This path begins with the repository's own location, so a plain prefix check would accept it.
   // Resolved, the two ".." steps leave srv-2 and then the repository's folder and end at the
   // repositories root, where ServerSpaces.json lies. That is why the file is checked below.
   space.folder_ = RepositorySyncer::getRepositoryLocation(L"Fake") + L"srv-2/../../";
   ASSERT_TRUE(RepositorySyncer::setServerSpaceDetails(L"Fake", space));
   const std::string repositories = narrow(ProjectSpacesManager::getRepositoriesRoot());
   LobbySetupPanel* panel = open();
   // The later row goes first, so that removing it does not shift the index of the other.
   for (int row : {1, 0}) {
      fakeWidgets(panel).list_->click(row, false);
      fakeWidgets(panel).remove_->activate();
   }
   EXPECT_EQ(ZbTest::readFile(outside + "keep.txt"), "keep");
   EXPECT_TRUE(fs::exists(repositories + "ServerSpaces.json"));
   EXPECT_TRUE(RepositorySyncer::getServerSpaces(L"Fake").empty()) << "the records go all the same";
}

TEST_F(LobbySetupPanelTest, LobbiesAreCreatedFromATypedName)
{
   loadFakeSpace();
   addProjectShare();
   const std::string root = sharedRoot();
   LobbySetupPanel* panel = open();
   EXPECT_EQ(narrow(panel->getSharedLocationButton()->getLabel().getString()), root);
   // An empty name makes nothing and says nothing, whereas a name that is not a single plain
   // folder name makes nothing but warns.
   struct Case
   {
      const wchar_t* typed;
      bool made;
      bool warned;
   } cases[] = {
      {L"Cutting room", true, false},
      {L"", false, false},
      {L"..", false, true},
      {L"a/b", false, true},
   };
   for (const Case& c : cases) {
      Journal::clear();
      panel->getCreateLobbyButton()->activate();
      ASSERT_NE(InputBox::theOne_, nullptr);
      InputBox::theOne_->getTextBox()->type(c.typed);
      InputBox::theOne_->getOKButton()->activate();
      Glib::runPendingCalls();
      // The input box closes after every answer, refused names included, so each turn of the loop
      // opens a fresh one.
      EXPECT_EQ(InputBox::theOne_, nullptr);
      EXPECT_EQ(Journal::count("Warn::folderCreationFailure"), c.warned ? 1u : 0u) << narrow(c.typed);
      if (c.made) {
         EXPECT_TRUE(fs::is_directory(root + narrow(c.typed)));
      }
   }
   // For "a/b" not even the first part may be created: the name is refused as a whole before the
   // disk is touched.
   EXPECT_FALSE(fs::exists(root + "a"));
   EXPECT_EQ(lines(panel->getLobbyList()), (std::vector<std::string>{"Cutting room"}));
}

// A lobby may be deleted only if it holds no project and no other machine's client file. Each case
// fills the same folder "Room" differently and checks whether a message or the confirming question
// appears.
TEST_F(LobbySetupPanelTest, LobbyDeletionChecksProjectsAndOtherMachines)
{
   FakeRemoteSpaceScript& script = loadFakeSpace();
   addProjectShare();
   // The share user's name tells this machine's client file from the others: with "me", the file
   // me.cli is our own and you.CLI is someone else's. The third case writes the names in other
   // letter cases, and they have to be recognised all the same.
   script.shareUser = L"me";
   const std::string root = sharedRoot();
   struct Case
   {
      const char* what;
      std::vector<std::string> entries;
      const char* message; // null: the deletion is offered
   } cases[] = {
      {"an entry that is no cookie and this machine's client file", {"Unsorted.txt", "me.cli"}, nullptr},
      {"a project", {"U0001ABC.edit"}, "The lobby still holds projects."},
      {"another machine", {"ME.CLI", "you.CLI"}, "Other machines are signed in to this lobby."},
   };
   for (const Case& c : cases) {
      // The folder is emptied between cases, or the project file of the second would still block
      // the third and produce the wrong message.
      fs::remove_all(root + "Room");
      fs::create_directories(root + "Room");
      for (const std::string& entry : c.entries)
         ZbTest::writeFile(root + "Room/" + entry, "x");
      // Every case has a panel of its own, so that the delete button starts out inactive with
      // nothing selected.
      const GlobHandle<LobbySetupPanel> panel(open(), true);
      ScrollList* list = panel->getLobbyList();
      EXPECT_FALSE(panel->getDeleteLobbyButton()->isActive());
      list->click(list->findItem(L"Room", false), false);
      EXPECT_TRUE(panel->getDeleteLobbyButton()->isActive());
      Journal::clear();
      panel->getDeleteLobbyButton()->activate();
      if (c.message) {
         ASSERT_EQ(Journal::count("makeMessage"), 1u) << c.what;
         EXPECT_EQ(Journal::entries().back().args, std::vector<std::string>{c.message}) << c.what;
         EXPECT_EQ(panel->getWarning(), nullptr) << c.what;
      } else {
         EXPECT_EQ(Journal::count("make_warn"), 1u) << c.what;
         EXPECT_NE(panel->getWarning(), nullptr) << c.what;
      }
      // Holds for the offered deletion too: pressing the button only asks, and nothing goes until
      // the warning is answered.
      EXPECT_TRUE(fs::exists(root + "Room")) << c.what;
   }
}

TEST_F(LobbySetupPanelTest, AConfirmedDeletionRemovesTheLobby)
{
   loadFakeSpace();
   addProjectShare();
   const std::string root = sharedRoot();
   fs::create_directories(root + "Old");
   fs::create_directories(root + "Keep");
   LobbySetupPanel* panel = open();
   ScrollList* list = panel->getLobbyList();
   list->click(list->findItem(L"Old", false), false);
   panel->getDeleteLobbyButton()->activate();
   Warn* warning = panel->getWarning();
   ASSERT_NE(warning, nullptr);
   EXPECT_EQ(narrow(warning->getText().getString()), "Delete the lobby Old?");
   ASSERT_EQ(warning->getButtons().size(), 2u);
   // The first of the two buttons confirms. The removal and the refresh of the list are checked
   // only after the pending calls have run.
   warning->getButtons()[0]->activate();
   Glib::runPendingCalls();
   EXPECT_FALSE(fs::exists(root + "Old"));
   EXPECT_TRUE(fs::exists(root + "Keep"));
   EXPECT_EQ(lines(list), (std::vector<std::string>{"Keep"}));
}

TEST_F(LobbySetupPanelTest, FolderChoosersSetTheLocalFolderAndTheSharedRoot)
{
   loadFakeSpace();
   addProjectShare();
   LobbySetupPanel* panel = open();
   EXPECT_EQ(panel->getLocalLocationButton(), nullptr) << "repositories exist and lp is 0";
   const std::string root = ZbTest::homeFile("newroot");
   // A folder in the new root before it is chosen, so the list can show that it was read again
   // from there.
   fs::create_directories(root + "/Lobby A");
   panel->getSharedLocationButton()->activate();
   FileBrowser* chooser = panel->getSharedChooser();
   ASSERT_NE(chooser, nullptr);
   // Unlike the add button, which closes its dialog on a second press, this one keeps the chooser
   // that is open.
   panel->getSharedLocationButton()->activate();
   EXPECT_EQ(panel->getSharedChooser(), chooser) << "a second press raises the open chooser";
   ASSERT_TRUE(chooser->setSelectedFileW(wide(root)));
   chooser->choose();
   Glib::runPendingCalls();
   // The folder was chosen without a closing slash and is stored with one, as code that appends
   // lobby names to the root needs.
   EXPECT_EQ(narrow(ProjectSpacesManager::getNetworkProjectsRoot()), root + "/");
   EXPECT_EQ(panel->getSharedChooser(), nullptr);
   EXPECT_EQ(lines(panel->getLobbyList()), (std::vector<std::string>{"Lobby A"}));
}

TEST_F(LobbySetupPanelTest, TheLocalChooserMakesTheFolderTheCurrentSpace)
{
   // No module is loaded here, because the button for the local folder exists only while there are
   // no repositories.
   LobbySetupPanel* panel = open();
   const std::string folder = ZbTest::homeFile("mine");
   fs::create_directories(folder);
   panel->getLocalLocationButton()->activate();
   FileBrowser* chooser = panel->getLocalChooser();
   ASSERT_NE(chooser, nullptr);
   ASSERT_TRUE(chooser->setSelectedFileW(wide(folder)));
   chooser->choose();
   Glib::runPendingCalls();
   EXPECT_EQ(narrow(ProjectSpacesManager::getCurrentProjectSpace()), folder + "/");
   EXPECT_FALSE(is_good_glob_ptr(chooser));
}

TEST_F(LobbySetupPanelTest, ClosingThePanelClosesItsDialogsAndDropsLateNotices)
{
   loadFakeSpace();
   LobbySetupPanel* panel = open();
   fakeWidgets(panel).add_->activate();
   AddRepositoryServerPanel* dialog = panel->getServerSpaceDialog();
   ASSERT_NE(dialog, nullptr);
   delete panel;
   EXPECT_FALSE(is_good_glob_ptr(dialog));
   // The event comes after the panel has gone. A subscription left behind would call into a
   // deleted object, either at once or in the pending calls run next.
   ProjectSpacesManager::issueEvent(ProjectSpacesManager::eServerSpacesChanged);
   Glib::runPendingCalls();
   EXPECT_EQ(LobbySetupPanel::theOne_, nullptr);
}

TEST_F(LobbySetupPanelTest, TheCommandOpensAPanel)
{
   // The command gives back no panel, so theOne_ is the way to reach the one it opened.
   ASSERT_TRUE(CommandMap::instance()->callCommand("showLobbySetupPanel", Cmd::Context()));
   ASSERT_NE(LobbySetupPanel::theOne_, nullptr);
   EXPECT_EQ(LobbySetupPanel::theOne_->width(), LobbySetupPanel::calcSize().x);
}

} // namespace

TEST_F(LobbySetupPanelTest, EscapeClosesTheServerDialogFirstAndThenThePanel)
{
   loadFakeSpace();
   LobbySetupPanel* panel = open();
   // As the browser's menu opens it: modal, Escape cancels it.
   GlobManager::makeModal(panel);
   const IdStamp stamp = panel->idStamp();
   fakeWidgets(panel).add_->activate();
   AddRepositoryServerPanel* dialog = panel->getServerSpaceDialog();
   ASSERT_NE(dialog, nullptr);
   // Sends key 27 through the general dispatch and not to a chosen glob, so the toolkit decides
   // who receives it. Running the pending calls each time completes one closing before the next
   // key arrives.
   const auto escape = [] {
      Event event(eKeyPress);
      event.keyboard_.key = 27;
      Glob::dispatch(event);
      Glib::runPendingCalls();
   };
   escape();
   EXPECT_EQ(panel->getServerSpaceDialog(), nullptr) << "the dialog, on top, goes";
   EXPECT_TRUE(is_good_glob_ptr(panel) && panel->idStamp() == stamp) << "the panel under it stays";
   escape();
   EXPECT_FALSE(is_good_glob_ptr(panel) && panel->idStamp() == stamp) << "the next Escape closes the panel";
}

TEST_F(LobbySetupPanelTest, ItsCloseButtonAndEscapeCloseItOpenedEitherWay)
{
   loadFakeSpace();
   // Covers four combinations, modal or not and button or Escape, with a new panel for each since
   // every one ends with the panel closed.
   for (const bool modal : {true, false}) {
      for (const bool escape : {false, true}) {
         SCOPED_TRACE(std::string(modal ? "from the menu, modal" : "by the command") + (escape ? ", Escape" : ", close button"));
         LobbySetupPanel* panel = open();
         if (modal)
            GlobManager::makeModal(panel);
         const IdStamp stamp = panel->idStamp();
         Button* close = panel->getCloseButton();
         ASSERT_NE(close, nullptr);
         EXPECT_TRUE(close->isVisible());
         EXPECT_GE(close->xpos(), panel->width() / 2) << "at the top right, over the title strip";
         // Positions grow upwards, so a bottom edge at or above the user area's y1 lies in the
         // title strip and covers none of the panel's content.
         EXPECT_GE(close->ypos(), panel->getUserArea().y1);
         if (escape)
            ZbTest::pressKey(27);
         else
            close->activate();
         Glib::runPendingCalls();
         EXPECT_FALSE(is_good_glob_ptr(panel) && panel->idStamp() == stamp);
      }
   }
}
