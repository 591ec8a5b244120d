/*
 * Checks how a project chooser lists, names and creates projects, and how it signs users in to and
 * out of a server's project space, with a scripted fake space standing in for the server. A
 * sign-in test sets up the script and the stored server details, drives a TestChooser, then
 * compares the calls the fake recorded, the messages in the journal and the current project space.
 * The path it follows is address, connect, signIn, then the user's folder; a refusal shows a
 * message instead, and an unreachable server may lead to working offline. The authentication
 * cache, the script and the journal live outside the chooser, so tests reset them between steps
 * where a leftover would change the result.
 */
#include "project/lobby/ProjectChooserBase.h"

#include "LobbyFixture.h"
#include "outside/editing/AudioMixFiles.h"
#include "outside/editing/ProjectFolders.h"
#include "outside/editing/ProjectList.h"
#include "outside/importexport/RepositorySyncer.h"
#include "outside/toolkit/MessageBase.h"
#include "outside/utility/AppPaths.h"
#include "outside/utility/EditorPreferences.h"

#include "support/Secrets.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// A concrete chooser with the restoration hooks left empty, so a test runs without a browser to
// rebuild. Changes of space are counted instead of drawn.
class TestChooser : public ProjectChooserBase
{
public:
   // The fake space's probes answer at once unless gated: look at them often.
   TestChooser() : ProjectChooserBase(InitArgs(400, 300)) { probeInterval_ = 10; }
   using ProjectChooserBase::handleProjectSpaceChange;
   // Counts the calls of the change handler. Signing in raises it too, so compare it with a value
   // taken just before the step under test, not with zero.
   int changes = 0;

protected:
   void handleProjectSpaceChange() override
   {
      ++changes;
      // Fetches the spaces again after each change, the same call that tests make by hand after
      // creating a project and before asking for the next unique name.
      getProjectSpaces();
   }
   void prepareToRestoreProject(const Cookie&) override {}
   void handleProjectRestoration(const Cookie&) override {}
};

// The messages shown since the journal was cleared, title and text.
std::vector<std::string> messages()
{
   std::vector<std::string> out;
   // The journal holds other lines as well. rfind with position 0 can match only at the start of a
   // line, so a line that merely mentions makeMessage( further on is not counted.
   for (const std::string& line : Journal::lines())
      if (line.rfind("makeMessage(", 0) == 0 || line.rfind("make_warn(", 0) == 0)
         out.push_back(line);
   return out;
}

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class ChooserTest : public ZbTest::LobbyFixture
{};

} // namespace

TEST_F(ChooserTest, TheSortPreferenceIsReadWithinRange)
{
   TestChooser chooser;
   // Each pair is the stored number and the one read back. 3 lies in range and stays; 0 becomes 1
   // and 9 becomes 6. -2 also becomes 6, not 1, so this is not a clamp to the nearer end.
   const std::pair<int, int> cases[] = {{0, 1}, {3, 3}, {9, 6}, {-2, 6}};
   for (const auto& [stored, read] : cases) {
      prefs().setPreference("Project Browser : Sort", stored);
      EXPECT_EQ(int(chooser.getSortMethod()), read) << stored;
   }
   chooser.setSortMethod(ProjectList::eNameAscending);
   // The setter writes the same preference that the getter reads. The fallback of 0 differs from
   // the expected 3, so a value that was never stored fails here.
   EXPECT_EQ(prefs().getPreference("Project Browser : Sort", 0), 3);
}

TEST_F(ChooserTest, AnOldProjectWithANewTwinIsListedOnce)
{
   // The first two cookies share the number 0x10 and differ in their letter, which makes them
   // twins; P with 0x20 has none. The listing must drop P 0x10 and keep the other two.
   for (const Cookie& cookie : {Cookie('P', 0x10), Cookie('U', 0x10), Cookie('P', 0x20)}) {
      Zb::ProjectSummary summary(cookie);
      summary.name_ = cookie.asWString();
      ASSERT_TRUE(EditManager::createProject(summary, {}));
   }
   TestChooser chooser;
   std::vector<std::string> listed;
   for (const Zb::ProjectSummary& summary : chooser.getProjects())
      listed.push_back(summary.cookie_.asString().c_str());
   // The order of the listing is not under test, so both sides are compared sorted.
   std::sort(listed.begin(), listed.end());
   EXPECT_EQ(listed, (std::vector<std::string>{Cookie('P', 0x20).asString().c_str(), Cookie('U', 0x10).asString().c_str()}));
}

TEST_F(ChooserTest, ListingTheSpaceRemovesWhatInterruptedCreationsAndDeletionsLeft)
{
   Zb::ProjectSummary kept;
   kept.name_ = L"Kept";
   ASSERT_TRUE(EditManager::createProject(kept, {}));
   // Left by processes of this program that have gone (no process has a number this large):
   // each with the record of its own that it makes first, and what it held.
   for (const char* folder : {".U00000aa.creating-999999999-1", ".U00000ab.deleting-999999999-1"}) {
      // An empty record is enough to mark the folder as unfinished; the Summary.json below it
      // shows that a folder with contents is removed too.
      ZbTest::writeFile(space_ + folder + "/" + ProjectFolders::kUnfinishedRecord, "");
      ZbTest::writeFile(space_ + folder + "/" + ProjectFolders::kUnfinishedHeld + "/Summary.json", "{}");
   }
   TestChooser chooser;
   // getProjects does the clearing as well as the listing, so this call has to come before the
   // look at the disk below.
   EXPECT_EQ(chooser.getProjects().size(), 1u);
   std::vector<std::string> entries;
   // directory_iterator skips only the entries . and .., so a leftover folder whose name starts
   // with a dot would show up here and fail the comparison.
   for (const auto& entry : std::filesystem::directory_iterator(space_))
      entries.push_back(entry.path().filename().string());
   EXPECT_EQ(entries, std::vector<std::string>{kept.cookie_.asString().c_str()});
}

TEST_F(ChooserTest, NewProjectsGetUniqueNamesAndBecomeTheSuggestion)
{
   TestChooser chooser;
   // No project exists yet, so the name comes back without a number.
   EXPECT_EQ(ZbTest::narrow(chooser.makeUniqueName(L"Trip")), "Trip");
   // #3 is created before #2, so the number found later cannot depend on the order of creation.
   for (const wchar_t* name : {L"trip", L"Trip #3", L"Trip #2"}) {
      Zb::ProjectSummary summary;
      summary.name_ = name;
      ASSERT_TRUE(chooser.createNewProject(summary));
      EXPECT_EQ(chooser.getSuggestedProject(), summary.cookie_) << "the new project is suggested";
   }
   chooser.getProjectSpaces();
   // TRIP is taken by trip, #2 and #3 are taken by the others, so #4 is the first free number. The
   // result keeps the capitals that were asked for.
   EXPECT_EQ(ZbTest::narrow(chooser.makeUniqueName(L"TRIP")), "TRIP #4")
      << "any case matches, and the search starts again after every change";

   // Built from the cookie of a project that exists, so the creation fails on the cookie and not
   // on the name.
   Zb::ProjectSummary clash(chooser.getSuggestedProject());
   EXPECT_FALSE(chooser.createNewProject(clash));
   // The journal was not cleared after the three creations, so a count of one also shows that they
   // raised no message. The assertion stops the test before an empty list is indexed.
   ASSERT_EQ(messages().size(), 1u);
   EXPECT_NE(messages()[0].find(space_), std::string::npos) << "the message names the space";
}

TEST_F(ChooserTest, ANewProjectTakesTheMixTemplatesThatExist)
{
   const std::string mixes = ZbTest::narrow(getAudioMixDirectory());
   std::filesystem::remove_all(mixes);
   TestChooser chooser;
   struct Case
   {
      const char* what;
      const char* shots; // the template's text, null when it is missing
      const char* edits;
   };
   // The shots' text differs between the first two cases, so a template carried over from the
   // round before would be noticed.
   const Case cases[] = {
      {"both", "shots mix", "edits mix"}, {"only the shots' one", "shots mix 2", nullptr}, {"none", nullptr, nullptr}};
   for (const Case& c : cases) {
      // Without this, the edits template of the first case would still be there in the second,
      // which expects none.
      std::filesystem::remove_all(mixes);
      if (c.shots)
         ZbTest::writeFile(mixes + "DefaultForShots.tmx", c.shots);
      if (c.edits)
         ZbTest::writeFile(mixes + "DefaultForEdits.tmx", c.edits);
      Zb::ProjectSummary summary;
      summary.name_ = chooser.makeUniqueName(L"Mixed");
      ASSERT_TRUE(chooser.createNewProject(summary)) << c.what << ": a missing template is no error";
      // Fetched again so that makeUniqueName in the next round takes account of the project just
      // created.
      chooser.getProjectSpaces();
      const std::string shots = ZbTest::narrow(Aud::IO::getProjectDefaultMixConfigFilenameForShots(summary.cookie_));
      const std::string edits = ZbTest::narrow(Aud::IO::getProjectDefaultMixConfigFilenameForEdits(summary.cookie_));
      // A file that does not exist counts as empty text, and so does a null template. A case
      // without a template therefore expects either no file or an empty one.
      EXPECT_EQ(std::filesystem::exists(shots) ? ZbTest::readFile(shots) : "", c.shots ? c.shots : "") << c.what;
      EXPECT_EQ(std::filesystem::exists(edits) ? ZbTest::readFile(edits) : "", c.edits ? c.edits : "") << c.what;
   }
   EXPECT_TRUE(messages().empty());
}

TEST_F(ChooserTest, SigningInOpensTheUsersFolderAndRemembersTheSignIn)
{
   FakeRemoteSpaceScript& script = withServer();
   TestChooser chooser;
   ASSERT_NE(chooser.findRemoteProjectSpaceResourceFromServerID(L"srv-1"), nullptr);

   EXPECT_TRUE(chooser.switchToRepositoryProjects(L"srv-1", Credentials(L"ann", L"pw")));
   // The whole list is compared, so an extra probe or a second connect would fail as well as a
   // missing call.
   EXPECT_EQ(script.calls, (std::vector<std::string>{"connect alpha.test", "signIn ann"})) << "one address: no probe";
   EXPECT_EQ(ProjectSpacesManager::getCurrentProjectSpace(), userFolder(L"ann"));
   EXPECT_TRUE(chooser.isProjectSpaceAuthenticated(userFolder(L"ann")));
   // The sign-in belongs to one user's folder, not to the whole server space: bob's folder on the
   // same server does not count as signed in.
   EXPECT_FALSE(chooser.isProjectSpaceAuthenticated(userFolder(L"bob")));
   EXPECT_EQ(RepositorySyncer::getServerSpaceDetails(L"Fake", L"srv-1").users_.size(), 1u) << "the user is recorded";
   EXPECT_TRUE(messages().empty());

   // The same user again, while connected: nothing is signed in again, the guest folder opens.
   script.calls.clear();
   // False here does not mean a refusal: no new sign-in took place, and no message is expected.
   EXPECT_FALSE(chooser.switchToRepositoryProjects(L"srv-1", Credentials(L"ann", L"pw")));
   EXPECT_TRUE(script.calls.empty());
   EXPECT_EQ(ProjectSpacesManager::getCurrentProjectSpace(), userFolder(L"Guest"));

   // Choosing the space's tab (no credentials) reuses the cached sign-in.
   script.calls.clear();
   // The visit to the guest folder did not drop ann's cached sign-in, so empty credentials lead
   // back to her folder.
   chooser.switchToRepositoryProjects(L"srv-1", Credentials());
   EXPECT_EQ(ProjectSpacesManager::getCurrentProjectSpace(), userFolder(L"ann"));
}

TEST_F(ChooserTest, EachRefusalShowsItsMessageWithTheNamesEscaped)
{
   FakeRemoteSpaceScript& script = withServer();
   const struct
   {
      // The codes the fake returns from each step, where 0 lets the step pass. {0, 2} connects and
      // is refused at the sign-in; {10, 0} already fails to connect.
      int connect, signIn;
      const char* text;
   } cases[] = {{0, 2, "password was refused"},   {0, 3, "maximum number of users"}, {0, 4, "not enabled for &lt;b&gt;"},
                {10, 0, "incompatible software"}, {0, 12, "&lt;b&gt; is already"},   {0, 17, "Signing in to"},
                {iMediaFileRepository::eLogInUntrustedServer, 0, "does not prove it is that server"}};
   for (const auto& c : cases) {
      TestChooser chooser;
      // Both results are set in each round, so a code from the case before cannot leak into this
      // one.
      script.connectResults[L"alpha.test"] = c.connect;
      script.signInResult = c.signIn;
      Journal::clear();
      // The user name is itself markup, so a message that shows it unescaped would not contain the
      // &lt;b&gt; that two of the cases look for.
      EXPECT_FALSE(chooser.switchToRepositoryProjects(L"srv-1", Credentials(L"<b>", L"pw")));
      ASSERT_EQ(messages().size(), 1u) << c.text;
      EXPECT_NE(messages()[0].find(c.text), std::string::npos) << messages()[0];
      EXPECT_FALSE(script.connected) << "a refused sign-in leaves the space disconnected";
      EXPECT_EQ(ProjectSpacesManager::getCurrentProjectSpace(), userFolder(L"Guest"));
   }
}

TEST_F(ChooserTest, AnAddressOfAnotherServerIsRefused)
{
   FakeRemoteSpaceScript& script = withServer();
   // The address still connects but now answers with another ID than the srv-1 asked for, so the
   // connection alone must not be taken as proof.
   script.serverIDs[L"alpha.test"] = L"srv-other";
   TestChooser chooser;
   EXPECT_FALSE(chooser.switchToRepositoryProjects(L"srv-1", Credentials(L"ann", L"pw")));
   ASSERT_EQ(messages().size(), 1u);
   EXPECT_NE(messages()[0].find("another server"), std::string::npos);
   EXPECT_FALSE(script.connected) << "no session is kept with the other server";
}

TEST_F(ChooserTest, ACachedSignInServesOnlyItsOwnServerSpace)
{
   withServer();
   TestChooser chooser;
   Zb::Ptr<ProjectChooserBase::Authentication> other(new ProjectChooserBase::Authentication);
   other->credentials_ = Credentials(L"ann", L"pw");
   // srv-10 begins with srv-1, and the user is the same. Matching the cached path by a bare prefix
   // of the server ID would wrongly accept this entry.
   other->projectsPath_ = RepositorySyncer::getLocalProjectsLocation(L"Fake", L"srv-10", L"ann");
   ProjectChooserBase::authenticationCache().push_back(other);
   EXPECT_FALSE(chooser.switchToRepositoryProjects(L"srv-1", Credentials()));
   EXPECT_EQ(ProjectSpacesManager::getCurrentProjectSpace(), userFolder(L"Guest")) << "srv-10's sign-in is not srv-1's";
}

// The password is not kept (the default): the user is known by name.
TEST_F(ChooserTest, AnUnreachableServerOffersTheLocalCopyToAKnownUser)
{
   FakeRemoteSpaceScript& script = withServer();
   TestChooser chooser;
   // This sign-in records ann as a user of the server space, which is what makes her known once
   // the server is gone.
   ASSERT_TRUE(chooser.switchToRepositoryProjects(L"srv-1", Credentials(L"ann", L"pw")));
   script.connected = false;
   script.serverIDs.clear(); // the server is gone
   // With the cached sign-in still there, the test would not show that the recorded user alone is
   // enough for the offer.
   ProjectChooserBase::authenticationCache().clear();

   // False although an offer follows: the folder opens only after the question is answered.
   EXPECT_FALSE(chooser.switchToRepositoryProjects(L"srv-1", Credentials(L"ann", L"pw")));
   Warn* warn = nullptr;
   // The warning is looked for as the last child of the root canvas. The cast gives null for any
   // other kind of glob, which the assertion below catches.
   for (Glob* glob : {canvas_to_glob(glib_rootcanvas()->lastChild())})
      warn = dynamic_cast<Warn*>(glob);
   ASSERT_NE(warn, nullptr) << "the known user is offered to work offline";
   ASSERT_EQ(warn->getButtons().size(), 2u);
   warn->getButtons()[0]->activate();
   // The outcome of the answer is checked after the pending calls have run, not straight after the
   // button is activated.
   Glib::runPendingCalls();
   EXPECT_EQ(ProjectSpacesManager::getCurrentProjectSpace(), userFolder(L"ann")) << "the user's local copy";
   ASSERT_EQ(ProjectChooserBase::authenticationCache().size(), 1u);
   EXPECT_TRUE(ProjectChooserBase::authenticationCache()[0]->offline_);

   // Working offline: choosing the tab opens the folder without asking the server.
   script.calls.clear();
   // The cached entry is marked offline, so not even a connect is tried. An entry not yet marked
   // so costs one connect first, as the next test shows.
   chooser.switchToRepositoryProjects(L"srv-1", Credentials());
   EXPECT_TRUE(script.calls.empty());

   // A stranger gets the plain message.
   Journal::clear();
   // eve never signed in here, so she is not among the recorded users and gets no offer to work
   // offline.
   chooser.switchToRepositoryProjects(L"srv-1", Credentials(L"eve", L"x"));
   ASSERT_EQ(messages().size(), 1u);
   EXPECT_NE(messages()[0].find("cannot be reached"), std::string::npos);
}

// Working offline, whether found by choosing the tab of a space signed in before or chosen at
// the question, the space is asked to try the server space's addresses again on its own and to
// sign in as the user; once it has, the folder no longer works offline.
TEST_F(ChooserTest, WorkingOfflineHasTheSpaceTryItsServerAgainAndItsReturnEndsIt)
{
   FakeRemoteSpaceScript& script = withServer();
   ServerSpace space = serverSpace({L"alpha.test"}, L"srv-1");
   // A port of its own shows that both the connect and the later retry use the full address, not
   // just the host.
   space.addresses_[0].port_ = 8443;
   RepositorySyncer::setServerSpaceDetails(L"Fake", space);
   // The call the fake records when asked to wait for the server: the server ID, the address with
   // its port, and the user to sign in as.
   const std::string waits = "workOffline srv-1 alpha.test:8443 ann";
   TestChooser chooser;
   ASSERT_TRUE(chooser.switchToRepositoryProjects(L"srv-1", Credentials(L"ann", L"pw")));
   // Here the cache is kept, so choosing the tab finds ann's earlier sign-in and goes offline
   // without a question or a message.
   script.connected = false;
   script.serverIDs.clear(); // the server is gone

   // The tab of the space signed in before.
   script.calls.clear();
   Journal::clear();
   chooser.switchToRepositoryProjects(L"srv-1", Credentials());
   EXPECT_EQ(script.calls, (std::vector<std::string>{"connect alpha.test:8443", waits}));
   ASSERT_EQ(ProjectChooserBase::authenticationCache().size(), 1u);
   EXPECT_TRUE(ProjectChooserBase::authenticationCache()[0]->offline_);
   EXPECT_TRUE(messages().empty());
   // The test makes this call in place of the space. It names the sign-in by its projects folder,
   // and the same cache entry stops being offline.
   ProjectChooserBase::serverAnswersAgain(userFolder(L"ann"));
   EXPECT_FALSE(ProjectChooserBase::authenticationCache()[0]->offline_) << "signed in again";

   // The question, answered OK.
   ProjectChooserBase::authenticationCache().clear();
   script.calls.clear();
   EXPECT_FALSE(chooser.switchToRepositoryProjects(L"srv-1", Credentials(L"ann", L"pw")));
   ASSERT_EQ(warnings().size(), 1u);
   warnings()[0]->getButtons()[0]->activate();
   Glib::runPendingCalls();
   EXPECT_EQ(script.calls, (std::vector<std::string>{"connect alpha.test:8443", waits}));
   EXPECT_EQ(ProjectSpacesManager::getCurrentProjectSpace(), userFolder(L"ann"));
}

TEST_F(ChooserTest, ProbesFindTheAddressThatAnswersForTheServer)
{
   FakeRemoteSpaceScript& script = withServer({L"beta.test", L"alpha.test"});
   // beta is listed first and does answer, but for another server. Taking the first address that
   // responds would pick it wrongly.
   script.serverIDs[L"beta.test"] = L"srv-other";
   TestChooser chooser;
   const ServerSpace space = RepositorySyncer::getServerSpaceDetails(L"Fake", L"srv-1");
   iRemoteProjectSpace* remote = chooser.findRemoteProjectSpaceResourceFromServerID(L"srv-1");
   EXPECT_EQ(ZbTest::narrow(chooser.getPreferredServerAddress(remote, space)), "alpha.test");

   script.serverIDs[L"alpha.test"] = L"srv-other";
   EXPECT_TRUE(chooser.getPreferredServerAddress(remote, space).empty()) << "no address answers for srv-1";
   Journal::clear();
   // zed has never signed in, so the failure gives a message and not the offer to work offline.
   // With several addresses the text speaks of all of them.
   EXPECT_FALSE(chooser.switchToRepositoryProjects(L"srv-1", Credentials(L"zed", L"x")));
   ASSERT_EQ(messages().size(), 1u);
   EXPECT_NE(messages()[0].find("None of the addresses"), std::string::npos);
}

TEST_F(ChooserTest, SigningInReachesTheServerAtThePortItsAddressGives)
{
   FakeRemoteSpaceScript& script = withServer();
   // One address is taken as it is; of two, the one whose probe answers for the server.
   for (const std::vector<std::wstring>& hosts :
        {std::vector<std::wstring>{L"alpha.test"}, std::vector<std::wstring>{L"beta.test", L"alpha.test"}}) {
      ServerSpace space = serverSpace(hosts, L"srv-1");
      for (ServerSpace::Address& address : space.addresses_)
         address.port_ = 9443;
      RepositorySyncer::setServerSpaceDetails(L"Fake", space);
      script.calls.clear();
      TestChooser chooser;
      EXPECT_TRUE(chooser.switchToRepositoryProjects(L"srv-1", Credentials(L"ann", L"pw")));
      ASSERT_GE(script.calls.size(), 2u);
      // With two addresses the probes are recorded ahead of the sign-in, so only the last two
      // calls are compared. The size check above keeps end() - 2 inside the list.
      EXPECT_EQ(std::vector<std::string>(script.calls.end() - 2, script.calls.end()),
                (std::vector<std::string>{"connect alpha.test:9443", "signIn ann"}))
         << hosts.size() << " address(es)";
      // Still signed in, the next round would find the same user connected, open the guest folder
      // and return false, failing the check above.
      chooser.signOut();
   }
}

TEST_F(ChooserTest, ASlowProbeIsWaitedForRatherThanTakenForNoAnswer)
{
   FakeRemoteSpaceScript& script = withServer({L"alpha.test", L"beta.test"});
   script.gatedHosts.insert(L"alpha.test");
   // beta answers at once but for another server, so the right result can come only from waiting
   // for alpha.
   script.serverIDs[L"beta.test"] = L"srv-other";
   TestChooser chooser;
   const ServerSpace space = RepositorySyncer::getServerSpaceDetails(L"Fake", L"srv-1");
   iRemoteProjectSpace* remote = chooser.findRemoteProjectSpaceResourceFromServerID(L"srv-1");
   // The gate opens once alpha's probe waits at it.
   std::thread opener([&script] {
      ZbTest::waitFor([&script] {
         // The set is filled while the probe runs, so it is read under the script's lock. The lock
         // is released on each return, before openGate is called.
         std::lock_guard<std::mutex> hold(script.lock);
         return script.waitingAtGate.count(L"alpha.test") > 0;
      });
      script.openGate(L"alpha.test");
   });
   // An expectation and not an assertion: leaving the test here would destroy a thread that has
   // not been joined, which ends the whole program.
   EXPECT_EQ(ZbTest::narrow(chooser.getPreferredServerAddress(remote, space)), "alpha.test")
      << "still running when first looked at, it answers for the server later";
   opener.join();
}

TEST_F(ChooserTest, ThePasswordIsKeptOnlyWhenAskedAndNeverInThePreferences)
{
   withServer();
   TestChooser chooser;
   iRemoteProjectSpace* remote = chooser.findRemoteProjectSpaceResourceFromServerID(L"srv-1");
   // Set before signing in, because the sign-in is what stores the user and password.
   chooser.setShouldPersistPasswords(remote, L"srv-1", true);
   ASSERT_TRUE(chooser.switchToRepositoryProjects(L"srv-1", Credentials(L"ann", L"s3cret")));
   EXPECT_TRUE(chooser.getLastUser(remote, L"srv-1") == Credentials(L"ann", L"s3cret"));
   EXPECT_EQ(ZbTest::readFile(ZbTest::narrow(EditorPreferences::getFilePath())).find("s3cret"), std::string::npos);
   // The key is made of the space's name, the server ID and the field, joined by colons, so two
   // servers of one space do not share an entry.
   EXPECT_EQ(std::string(chooser.makePrefKey(remote, L"srv-1", "User").c_str()), "Fake:srv-1:User");

   chooser.setShouldPersistPasswords(remote, L"srv-1", false);
   // Ends the session, so that the next call is a real sign-in and not the repeated one that
   // returns false.
   chooser.signOut();
   ASSERT_TRUE(chooser.switchToRepositoryProjects(L"srv-1", Credentials(L"ann", L"s3cret")));
   EXPECT_TRUE(chooser.getLastUser(remote, L"srv-1") == Credentials()) << "Persist off clears user and password";
}

TEST_F(ChooserTest, APasswordNotKeptIsWrittenNowhereInAnyForm)
{
   withServer();
   TestChooser chooser;
   // An unusual password, so that a match in some file can hardly be chance.
   ASSERT_TRUE(chooser.switchToRepositoryProjects(L"srv-1", Credentials(L"ann", L"Unkept-Pw-4711")));
   const ServerSpace stored = RepositorySyncer::getServerSpaceDetails(L"Fake", L"srv-1");
   ASSERT_EQ(stored.users_.size(), 1u) << "the user is recorded, without the password";
   EXPECT_TRUE(stored.users_[0].credentials_ == Credentials(L"ann", L""));
   // Searches the files under the test's home for each form of the password that formsOf gives,
   // not just the plain text.
   EXPECT_EQ(ZbTest::filesHolding(ZbTest::home(), ZbTest::formsOf("Unkept-Pw-4711")), std::vector<std::string>{});
}

TEST_F(ChooserTest, SigningOutOrNotKeepingAnyMoreForgetsTheKeptPassword)
{
   withServer();
   const std::string file = ZbTest::narrow(ProjectSpacesManager::getRepositoriesRoot()) + "ServerSpaces.json";
   const struct
   {
      const char* what;
      // A plain function pointer is enough, since the lambdas capture nothing and get what they
      // need as arguments.
      void (*forget)(TestChooser&, iRemoteProjectSpace*);
   } cases[] = {
      {"signing out", [](TestChooser& chooser, iRemoteProjectSpace*) { chooser.signOut(); }},
      {"turning keeping off",
       [](TestChooser& chooser, iRemoteProjectSpace* remote) { chooser.setShouldPersistPasswords(remote, L"srv-1", false); }},
   };
   for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      TestChooser chooser;
      iRemoteProjectSpace* remote = chooser.findRemoteProjectSpaceResourceFromServerID(L"srv-1");
      chooser.setShouldPersistPasswords(remote, L"srv-1", true);
      ASSERT_TRUE(chooser.switchToRepositoryProjects(L"srv-1", Credentials(L"ann", L"Kept-Pw-0815")));
      EXPECT_TRUE(chooser.getLastUser(remote, L"srv-1") == Credentials(L"ann", L"Kept-Pw-0815"));
      // Shows first that the search does find a kept password; otherwise the empty result after
      // forgetting would prove nothing.
      EXPECT_EQ(ZbTest::filesHolding(ZbTest::home(), ZbTest::formsOf("Kept-Pw-0815")), (std::vector<std::string>{file + ": 1"}))
         << "kept only obscured, in the one file";
      // The mask leaves out the special mode bits. What remains must be exactly read and write for
      // the owner, with nothing for group or others.
      EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
                std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

      c.forget(chooser, remote);
      EXPECT_EQ(ZbTest::filesHolding(ZbTest::home(), ZbTest::formsOf("Kept-Pw-0815")), std::vector<std::string>{});
      EXPECT_TRUE(chooser.getLastUser(remote, L"srv-1").getPassword().empty());
      EXPECT_EQ(RepositorySyncer::getServerSpaceDetails(L"Fake", L"srv-1").users_.size(), 1u) << "the user stays recorded";
      // Turning keeping off is not itself a sign-out, so this ends the session that case may
      // leave; after the first case it only repeats one.
      chooser.signOut();
   }
}

TEST_F(ChooserTest, SigningOutOpensTheGuestFolderAndForgetsTheSignIn)
{
   FakeRemoteSpaceScript& script = withServer();
   TestChooser chooser;
   ASSERT_TRUE(chooser.switchToRepositoryProjects(L"srv-1", Credentials(L"ann", L"pw")));
   chooser.signOut();
   EXPECT_FALSE(script.connected);
   EXPECT_EQ(ProjectSpacesManager::getCurrentProjectSpace(), userFolder(L"Guest"));
   EXPECT_TRUE(ProjectChooserBase::authenticationCache().empty());

   // signOut is called with no sign-in left and a local space current. The folder it opens depends
   // on the kind of space it leaves.
   ProjectSpacesManager::setCurrentProjectSpace(ZbTest::wide(space_));
   chooser.signOut();
   EXPECT_EQ(ProjectSpacesManager::getCurrentProjectSpace(), getLocalProjectsDir()) << "a local space: local projects";
}

TEST_F(ChooserTest, ADisconnectionNoticeSignsOutAndSaysSoOnce)
{
   withServer();
   TestChooser chooser;
   ASSERT_TRUE(chooser.switchToRepositoryProjects(L"srv-1", Credentials(L"ann", L"pw")));
   // The sign-in above has already changed the space, so the count is taken here and compared as a
   // difference.
   const int changesBefore = chooser.changes;
   Journal::clear();
   // The notice names no chooser; the one above has to receive it by itself. Its effects are
   // checked straight after the call, with no pending calls run in between.
   ProjectSpacesManager::issueDisconnectionNotification();
   std::vector<std::string> shown = messages();
   ASSERT_EQ(shown.size(), 1u);
   EXPECT_NE(shown[0].find("disconnected this client"), std::string::npos);
   EXPECT_EQ(ProjectSpacesManager::getCurrentProjectSpace(), userFolder(L"Guest"));
   // Exactly one more: a second rebuild, for the notice as well as for the sign-out, would fail
   // here.
   EXPECT_EQ(chooser.changes, changesBefore + 1) << "the sign-out's change of space rebuilds the browser";
}
