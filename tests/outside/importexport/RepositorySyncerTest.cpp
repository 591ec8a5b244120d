/*
 * Checks how RepositorySyncer lays out folders for a repository, server and user, stores server
 * spaces with their users and obscured passwords, and keeps a project's synchronisation state. The
 * tests of server data share one ServerSpaces.json under the repositories root, so they use server
 * ids of their own or compare counts. The tests of sync times, server versions, seen items and
 * change marks first make a folder current as the project, then edit its files or switch to a copy
 * of it to imitate damage or a restart. A change mark is made, read and settled by its generation
 * number, where 0 means no mark.
 */
#include "outside/importexport/RepositorySyncer.h"

#include "OS/iOperatingSystem.h"
#include "OS/iSettings.h"
#include "OS/iShell.h"
#include "edit/iMediaFileRepository.h"
#include "outside/editing/CurrentProject.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/editing/iRemoteProjectSpace.h"

#include "support/CurrentProjectGuard.h"
#include "support/Files.h"
#include "support/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

TEST(RepositorySyncer, FoldersNestRepositoryServerAndUser)
{
   const std::string repository = ZbTest::narrow(RepositorySyncer::getRepositoryLocation(L"Sarn"));
   ASSERT_FALSE(repository.empty());
   // The expected ending is 19 characters long. Only the ending is compared, since what stands
   // before it depends on where the root lies.
   EXPECT_EQ(repository.substr(repository.size() - 19), "/Repositories/Sarn/");
   EXPECT_EQ(ZbTest::narrow(RepositorySyncer::getServerSpaceLocation(L"Sarn", L"srv-1")), repository + "srv-1/");
   EXPECT_EQ(ZbTest::narrow(RepositorySyncer::getLocalProjectsLocation(L"Sarn", L"srv-1", L"ann")),
             repository + "srv-1/Users/ann/");
   EXPECT_EQ(ZbTest::narrow(RepositorySyncer::getTempFolder(L"Sarn", L"srv-1")), repository + "srv-1/Temp/");
   EXPECT_EQ(RepositorySyncer::getRepositoryLocation(L"Sarn"), RepositorySyncer::getRepositoryLocation(L"Sarn"))
      << "the same name gives the same folder";
}

TEST(RepositorySyncer, NamesThatAreNotOneFolderGiveNoFolder)
{
   // These names are empty, mean the folder itself or its parent, split into several path parts,
   // or hold a control character. Each is tried as repository, server and user, because all three
   // become one folder level.
   const wchar_t* const unsafe[] = {L"", L".", L"..", L"a/b", L"../x", L"a\\b", L"tab\there"};
   for (const wchar_t* name : unsafe) {
      EXPECT_TRUE(RepositorySyncer::getRepositoryLocation(name).empty()) << ZbTest::narrow(name);
      EXPECT_TRUE(RepositorySyncer::getServerSpaceLocation(L"Sarn", name).empty()) << ZbTest::narrow(name);
      EXPECT_TRUE(RepositorySyncer::getLocalProjectsLocation(L"Sarn", L"srv", name).empty()) << ZbTest::narrow(name);
   }
   // Only a name that is exactly ".." is refused, not one that merely begins with it.
   EXPECT_FALSE(RepositorySyncer::getRepositoryLocation(L"..hidden").empty()) << "dots inside a name are fine";
}

namespace {

// A remote project space whose server answers with a set id (empty: no answer).
class AnsweringSpace : public iRemoteProjectSpace, public iMediaFileRepository
{
public:
   explicit AnsweringSpace(const wchar_t* serverID) : serverID_(serverID) {}
   Description getDescription() const override
   {
      Description description;
      description.name_ = L"Vault";
      return description;
   }
   // Copies the request into the answer and notes the host, so a test can check which address was
   // asked and how often.
   Description canConnect(const iHTTPServer::ConnectionRequest& request) const override
   {
      Description description = getDescription();
      description.serverID_ = serverID_;
      description.connection_ = request;
      asked_.push_back(ZbTest::narrow(request.host));
      return description;
   }
   LightweightString<wchar_t> serverID_;
   // Mutable because canConnect is const yet has to record its calls.
   mutable std::vector<std::string> asked_;
};

// The space has a single address. An empty serverID stands for a space whose server has not named
// itself yet, which is what createServerSpace is given.
ServerSpace spaceAt(const wchar_t* host, const wchar_t* serverID)
{
   ServerSpace space;
   ServerSpace::Address address;
   address.host_ = host;
   address.port_ = 8006;
   space.addresses_.push_back(address);
   space.name_ = L"Studio";
   space.serverID_ = serverID;
   return space;
}

} // namespace

TEST(RepositorySyncer, ObscuredTextComesBackAndOtherTextGivesNothing)
{
   // "~not obscured" starts with the same mark as obscured text, so it shows that obscure does not
   // take such input for text already treated. The accented word checks bytes outside ASCII.
   for (const char* text : {"", "secret", "pässwörd", "~not obscured", "0123456789abcdef0123"}) {
      const LightweightString<char> obscured = RepositorySyncer::obscure(text);
      EXPECT_EQ(RepositorySyncer::deObscure(obscured), LightweightString<char>(text)) << text;
      // An empty string is found at position 0 of any string, so the search would always fail for
      // it.
      if (*text) {
         EXPECT_EQ(std::string(obscured.c_str()).find(text), std::string::npos) << "not readable: " << text;
      }
   }
   // "secret" lacks the leading mark, "~a" and "~0" hold half a pair of digits, and "~zz" holds no
   // hexadecimal digits. All must give empty text instead of a partial result.
   for (const char* garbage : {"", "secret", "~a", "~zz", "~0"})
      EXPECT_TRUE(RepositorySyncer::deObscure(garbage).empty()) << garbage;
}

TEST(RepositorySyncer, ServerSpacesAndUsersLiveInAnOwnerOnlyFile)
{
   // The space has to be stored before its users: saveUserDetails adds to an existing one and
   // returns false for srv-none below.
   ASSERT_TRUE(RepositorySyncer::setServerSpaceDetails(L"Vault", spaceAt(L"alpha.example", L"srv-a")));
   ASSERT_TRUE(RepositorySyncer::saveUserDetails(L"Vault", L"srv-a", Credentials(L"ann", L"hunter2")));
   // Saving the same user name again replaces the password and adds no second entry, which is why
   // one user is expected later.
   ASSERT_TRUE(RepositorySyncer::saveUserDetails(L"Vault", L"srv-a", Credentials(L"ann", L"changed")));
   EXPECT_FALSE(RepositorySyncer::saveUserDetails(L"Vault", L"srv-none", Credentials(L"bob", L"x")));
   // A server id becomes a folder name, so the rule for folder names applies before anything is
   // stored.
   EXPECT_FALSE(RepositorySyncer::setServerSpaceDetails(L"Vault", spaceAt(L"h", L"../escape")));

   const ServerSpace stored = RepositorySyncer::getServerSpaceDetails(L"Vault", L"srv-a");
   ASSERT_EQ(stored.users_.size(), 1u) << "a user is recorded once";
   EXPECT_TRUE(stored.users_[0].credentials_ == Credentials(L"ann", L"changed"));
   EXPECT_EQ(ZbTest::narrow(stored.getName()), "Studio");
   // An unknown server is reported as a space with an empty serverID_.
   EXPECT_TRUE(RepositorySyncer::getServerSpaceDetails(L"Vault", L"srv-b").serverID_.empty());

   const std::string file = ZbTest::narrow(ProjectSpacesManager::getRepositoriesRoot()) + "ServerSpaces.json";
   // The mask leaves the nine read, write and execute bits, so the comparison demands exactly
   // 0600.
   EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
             std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
   EXPECT_EQ(ZbTest::readFile(file).find("changed"), std::string::npos) << "no password in the clear";

   ASSERT_TRUE(RepositorySyncer::setStoredText("Vault:srv-a:Pswd", RepositorySyncer::obscure("kept")));
   EXPECT_EQ(RepositorySyncer::deObscure(RepositorySyncer::getStoredText("Vault:srv-a:Pswd")), LightweightString<char>("kept"));
   EXPECT_TRUE(RepositorySyncer::getStoredText("Vault:other:Pswd").empty());
}

TEST(RepositorySyncer, PasswordsAreKeptOnlyWhenGivenAndForgottenForEveryUser)
{
   ASSERT_TRUE(RepositorySyncer::setServerSpaceDetails(L"Vault", spaceAt(L"alpha.example", L"srv-k")));
   ASSERT_TRUE(RepositorySyncer::saveUserDetails(L"Vault", L"srv-k", Credentials(L"ann", L"kept-a")));
   ASSERT_TRUE(RepositorySyncer::saveUserDetails(L"Vault", L"srv-k", Credentials(L"bob", L"kept-b")));
   // The password of ann now stands in two places, in the user's entry and as a stored text under
   // a key of its own.
   ASSERT_TRUE(RepositorySyncer::setStoredText("Vault:srv-k:Pswd", RepositorySyncer::obscure("kept-a")));
   const std::string file = ZbTest::narrow(ProjectSpacesManager::getRepositoriesRoot()) + "ServerSpaces.json";
   const std::string before = ZbTest::readFile(file);

   ASSERT_TRUE(RepositorySyncer::forgetPasswords(L"Vault", L"srv-k"));
   // Storing an empty text removes the key itself, as the search for its name shows further down.
   ASSERT_TRUE(RepositorySyncer::setStoredText("Vault:srv-k:Pswd", ""));
   ASSERT_TRUE(RepositorySyncer::saveUserDetails(L"Vault", L"srv-k", Credentials(L"cid", L"")));
   const std::string after = ZbTest::readFile(file);
   for (const char* password : {"kept-a", "kept-b"}) {
      // The search works because obscuring the same text under the same key gives the same result.
      // Finding it in the earlier contents proves that its absence afterwards comes from
      // forgetting.
      const std::string obscured = RepositorySyncer::obscure(password).c_str();
      EXPECT_NE(before.find(obscured), std::string::npos) << password;
      EXPECT_EQ(after.find(obscured), std::string::npos) << password;
   }
   EXPECT_EQ(after.find("Vault:srv-k:Pswd"), std::string::npos) << "an empty stored text is no key";
   // An entry without a password and one with an empty password both read back as empty, so only
   // the parsed file can show whether the key was left out for cid.
   const nlohmann::json stored = nlohmann::json::parse(after);
   // The file is shared with other tests, so only the space of this one is examined.
   for (const nlohmann::json& space : stored["repositories"]["Vault"])
      if (space["server_id"] == "srv-k") {
         for (const nlohmann::json& user : space["users"])
            EXPECT_FALSE(user.contains("password")) << "not even an obscured empty one: " << user.dump();
      }
   const ServerSpace space = RepositorySyncer::getServerSpaceDetails(L"Vault", L"srv-k");
   ASSERT_EQ(space.users_.size(), 3u) << "the users stay recorded";
   for (const ServerSpace::User& user : space.users_)
      EXPECT_TRUE(user.credentials_.getPassword().empty()) << ZbTest::narrow(user.credentials_.getUserName());
   // Forgetting may be repeated: with no password left it still reports success.
   EXPECT_TRUE(RepositorySyncer::forgetPasswords(L"Vault", L"srv-k")) << "nothing left to forget";
}

TEST(RepositorySyncer, TheObscuringKeyIsASettingWhoseDefaultReadsEarlierFiles)
{
   iSettings* settings = OS()->shell()->getSettings(iSettings::eGlobal).get();
   const LightweightString<char> earlier("~300a01130900"); // "secret", as earlier builds stored it
   // A fixed expected text, not a round trip, is needed here: a changed default key would still
   // pass a round trip but would make stored passwords unreadable.
   EXPECT_EQ(RepositorySyncer::obscure("secret"), earlier);
   EXPECT_EQ(RepositorySyncer::deObscure(earlier), LightweightString<char>("secret"));

   // With another key the same word must come out differently, which proves that the setting is
   // used, and it must still read back under that key.
   ASSERT_TRUE(settings->setValue("PasswordObscureKey", "another key", nullptr));
   const LightweightString<char> other = RepositorySyncer::obscure("secret");
   EXPECT_NE(other, earlier);
   EXPECT_EQ(RepositorySyncer::deObscure(other), LightweightString<char>("secret"));

   // The setting outlives this test, so the reset also gives later tests the default key again.
   ASSERT_TRUE(settings->setValue("PasswordObscureKey", "", nullptr));
   EXPECT_EQ(RepositorySyncer::obscure("secret"), earlier) << "empty: the default";
}

TEST(RepositorySyncer, ANewServerSpaceIsStoredUnderTheIdItsServerGives)
{
   // The space offered below has no id. It is stored under "Vault", the name in the answering
   // space's description, and not under its own name "Studio".
   AnsweringSpace answering(L"srv-new");
   const ServerSpace made = RepositorySyncer::createServerSpace(&answering, spaceAt(L"new.example", L""));
   EXPECT_EQ(answering.asked_, (std::vector<std::string>{"new.example"}));
   EXPECT_EQ(ZbTest::narrow(made.serverID_), "srv-new");
   // The folder is the parent of the users' folders, ending in "/Vault/srv-new/Users/".
   EXPECT_EQ(made.folder_, RepositorySyncer::getServerSpaceLocation(L"Vault", L"srv-new") + L"Users/");
   EXPECT_FALSE(RepositorySyncer::getServerSpaceDetails(L"Vault", L"srv-new").serverID_.empty());

   // The first id stands for a server that gives no answer, the second for one whose answer is not
   // a single folder name. Both have to end with an empty serverID_ and no new entry.
   for (const wchar_t* id : {L"", L"../../etc"}) {
      AnsweringSpace silent(id);
      // Other tests may have left spaces in Vault, so the count is compared with its earlier value
      // and not with a fixed number.
      const size_t before = RepositorySyncer::getServerSpaces(L"Vault").size();
      EXPECT_TRUE(RepositorySyncer::createServerSpace(&silent, spaceAt(L"quiet.example", L"")).serverID_.empty());
      EXPECT_EQ(RepositorySyncer::getServerSpaces(L"Vault").size(), before) << "nothing stored";
   }
}

TEST(RepositorySyncer, ARemoteSpaceFolderNamesRepositoryServerAndUser)
{
   // The three lookups undo this call: from a path ending in "/Vault/srv-a/Users/ann/" they take
   // back the parts it was built from.
   const LightweightString<wchar_t> folder = RepositorySyncer::getLocalProjectsLocation(L"Vault", L"srv-a", L"ann");
   EXPECT_EQ(ZbTest::narrow(RepositorySyncer::getRepositoryNameFromProjectSpace(folder)), "Vault");
   EXPECT_EQ(ZbTest::narrow(RepositorySyncer::getServerIDFromProjectSpace(folder)), "srv-a");
   EXPECT_EQ(ZbTest::narrow(RepositorySyncer::getUserFromProjectSpace(folder)), "ann");
   // A folder outside the repositories root belongs to no remote user, so the result is empty.
   EXPECT_TRUE(RepositorySyncer::getUserFromProjectSpace(ZbTest::wide(ZbTest::homeFile("local/"))).empty());
   EXPECT_EQ(RepositorySyncer::getResourceForRemoteProjectSpace(folder), nullptr) << "no repository loaded";
}

// The kept synchronisation: a full synchronisation's time stays trusted through the stamps
// that record only this machine's time, and a file the previous build wrote (with the server's
// date, no longer read) is trusted as it was; a file of the earlier form, or one that is not a
// plain file (a named pipe no writer holds open), is no kept synchronisation and is read
// without waiting.
TEST(RepositorySyncer, TheKeptSynchronisationIsTrustedOnlyWhenAFullOneKeptItInAPlainFile)
{
   // The process id keeps runs that share a home folder apart.
   const std::string folder = ZbTest::homeFile("kept-sync-" + std::to_string(::getpid())) + "/";
   std::filesystem::create_directories(folder);
   ASSERT_TRUE(Zb::CurrentProject::setFolder(ZbTest::wide(folder)));
   const std::string file = folder + "RepositorySync.txt";

   // getLastSyncTime returns 0 when no trusted synchronisation is kept. The full one has to come
   // first, because the plain stamp below only carries trust on and cannot create it.
   RepositorySyncer::updateLastFullSyncTime();
   EXPECT_NE(RepositorySyncer::getLastSyncTime(), 0);
   RepositorySyncer::updateLastSyncTime();
   EXPECT_NE(RepositorySyncer::getLastSyncTime(), 0) << "a stamp keeps it trusted";

   ZbTest::writeFile(file, "last_sync=1000\nserver_last_modified=2026-03-01T10:00:00Z\n");
   EXPECT_EQ(RepositorySyncer::getLastSyncTime(), 1000) << "as the previous build wrote it";

   // The text differs from the one above only by the missing second line, so that line alone
   // decides between 1000 and 0.
   ZbTest::writeFile(file, "last_sync=1000\n");
   EXPECT_EQ(RepositorySyncer::getLastSyncTime(), 0) << "the earlier form";
   RepositorySyncer::updateLastSyncTime();
   EXPECT_EQ(RepositorySyncer::getLastSyncTime(), 0) << "a stamp alone does not make it trusted";

   std::filesystem::remove(file);
   // Opening a pipe for reading normally waits until a writer opens it, so a reader that did not
   // check the kind of file would hang here.
   ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
   EXPECT_EQ(RepositorySyncer::getLastSyncTime(), 0);
   RepositorySyncer::clearLastSyncTime();
   // symlink_status looks at the entry itself: clearing has to remove the pipe, not write into it.
   EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(file)));
}

// What a project took of each server record and what the person was shown are kept in its
// folder, so a copy of it (a restart) has them; a pair that cannot be one line is left out. A
// file behind a link, or past its bound, keeps nothing, and keeping replaces the link, never
// what it points to.
TEST(RepositorySyncer, ServerVersionsAndSeenItemsAreKeptInTheProjectsFolder)
{
   using namespace ZbTest;
   const CurrentProjectGuard guard;
   // The process id tells processes apart and the counter tells repeated runs within one process
   // apart, so each run starts with a new folder.
   static std::atomic<int> runs{0};
   const std::string run = std::to_string(::getpid()) + "-" + std::to_string(runs++);
   const std::string folder = homeFile("kept-versions-" + run) + "/";
   std::filesystem::create_directories(folder);
   ASSERT_TRUE(Zb::CurrentProject::setFolder(wide(folder)));
   const RepositorySyncer::ServerVersions versions{{"1:5", "2026-03-01T10:00:00Z"}, {"2:7", "v=2, any text"}};
   // A line is split at its first "=", so "v=2, any text" is a valid value, but the key "1:6=x"
   // would come back as key "1:6". The line break would turn one pair into two lines. Both pairs
   // are dropped, and the call still succeeds for the rest.
   RepositorySyncer::ServerVersions offered = versions;
   offered["1:6=x"] = "key with =";
   offered["1:8"] = "two\nlines";
   ASSERT_TRUE(RepositorySyncer::setServerVersions(offered));
   EXPECT_EQ(RepositorySyncer::getServerVersions(), versions);
   ASSERT_TRUE(RepositorySyncer::addSeenItems({"marker:5", "comment:9"}));
   // New items join the kept ones: {5, 9} and {5, 6} give three items, with marker:5 held once.
   ASSERT_TRUE(RepositorySyncer::addSeenItems({"marker:5", "marker:6"}));
   const std::set<std::string> seen{"comment:9", "marker:5", "marker:6"};
   EXPECT_EQ(RepositorySyncer::getSeenItems(), seen);

   const std::string copy = homeFile("kept-versions-copy-" + run) + "/";
   // The copy lies at another path and nothing is set again after the switch, so the values below
   // have to come from the copied files.
   std::filesystem::copy(folder, copy, std::filesystem::copy_options::recursive);
   ASSERT_TRUE(Zb::CurrentProject::setFolder(wide(copy)));
   EXPECT_EQ(RepositorySyncer::getServerVersions(), versions) << "after a restart";
   EXPECT_EQ(RepositorySyncer::getSeenItems(), seen);

   const std::string file = copy + "RepositoryVersions.txt";
   const std::string elsewhere = homeFile("versions-elsewhere-" + run);
   // The target holds a well-formed pair, so following the link would give a visible entry and not
   // just an empty result.
   writeFile(elsewhere, "1:5=linked\n");
   std::filesystem::remove(file);
   std::filesystem::create_symlink(elsewhere, file);
   EXPECT_TRUE(RepositorySyncer::getServerVersions().empty()) << "not read through a link";
   // Writing replaces the entry that bears the name, so the link becomes a plain file while its
   // target keeps its text.
   ASSERT_TRUE(RepositorySyncer::setServerVersions(versions));
   EXPECT_FALSE(std::filesystem::is_symlink(file));
   EXPECT_EQ(readFile(elsewhere), "1:5=linked\n") << "not written through the link";
   EXPECT_EQ(RepositorySyncer::getServerVersions(), versions);

   // Growing the file to 1 GiB leaves the real items at its start. The empty result therefore
   // shows that the whole file is refused, not read up to a limit.
   std::filesystem::resize_file(copy + "RepositorySeen.txt", std::uintmax_t(1) << 30);
   EXPECT_TRUE(RepositorySyncer::getSeenItems().empty()) << "past its bound";
}

// The marks of the person's changes: every change a newer generation; a mark goes only for the
// change it was made for, an unsent one only by a publication of the whole item; the marks are
// kept in the project's folder, so a copy of it (a restart) has them.
TEST(RepositorySyncer, AMarkOfAChangeGoesOnlyWhenTheServerTookThatChange)
{
   using namespace ZbTest;
   const CurrentProjectGuard guard;
   ASSERT_TRUE(Zb::CurrentProject::setFolder(wide(homeFile("marks-" + std::to_string(::getpid())))));
   // Two edits are made so that the unmarked one can show that a mark touches only its own item.
   const Cookie changed = EditManager::makeNewClip(1, 2, 1.0, Zb::FrameRate(3), Cookie()).getEdit()->getCookie();
   const Cookie untouched = EditManager::makeNewClip(1, 2, 1.0, Zb::FrameRate(3), Cookie()).getEdit()->getCookie();
   // A null list counts as empty, so a search without results compares equal to an empty vector.
   const auto items = [](const Zb::Ptr<BinData>& list) {
      std::vector<Cookie> out;
      for (uint32_t i = 0; list && i < list->numItems(0); ++i)
         out.push_back(list->getItem(i).cookie);
      return out;
   };
   EXPECT_EQ(items(RepositorySyncer::findUnsyncedLocalLogs()), std::vector<Cookie>{}) << "new edits are no change of the person's";
   EXPECT_EQ(items(RepositorySyncer::findSyncedLocalLogs()).size(), 2u);

   const RepositorySyncer::LocalChange first = RepositorySyncer::markLocalChange(changed, false);
   const RepositorySyncer::LocalChange second = RepositorySyncer::markLocalChange(changed, false);
   EXPECT_GT(second.generation, first.generation);
   EXPECT_EQ(items(RepositorySyncer::findUnsyncedLocalLogs()), std::vector<Cookie>{changed});
   EXPECT_EQ(items(RepositorySyncer::findSyncedLocalLogs()), std::vector<Cookie>{untouched});
   // This is a publication of the first change that ends after the second was made. Settling by
   // the old generation must leave the mark, or the second change would never be sent.
   EXPECT_FALSE(RepositorySyncer::settleLocalChange(changed, first.generation, false)) << "changed again since";
   // From here even the current generation is not enough: with false as the last argument an
   // unsent mark stays, and only true, for a whole item, removes it.
   RepositorySyncer::markLocalChangeUnsent(changed);
   EXPECT_FALSE(RepositorySyncer::settleLocalChange(changed, second.generation, false)) << "part of it did not arrive";
   EXPECT_TRUE(RepositorySyncer::getLocalChange(changed).unsent);
   // This third mark also raises the generation, which is why the kept one is greater than the
   // second after the restart.
   EXPECT_TRUE(RepositorySyncer::markLocalChange(changed, false).unsent) << "a later change does not make it sent";

   const std::string copy = homeFile("marks-restarted-" + std::to_string(::getpid()));
   std::filesystem::copy(narrow(Zb::CurrentProject::getFolder()), copy, std::filesystem::copy_options::recursive);
   // The new folder makes the syncer read the marks from the copied file, which has to hold both
   // the generation and the unsent flag.
   ASSERT_TRUE(Zb::CurrentProject::setFolder(wide(copy)));
   const RepositorySyncer::LocalChange kept = RepositorySyncer::getLocalChange(changed);
   EXPECT_TRUE(kept.unsent);
   EXPECT_GT(kept.generation, second.generation);
   EXPECT_EQ(items(RepositorySyncer::findUnsyncedLocalLogs()), std::vector<Cookie>{changed});
   EXPECT_TRUE(RepositorySyncer::settleLocalChange(changed, kept.generation, true)) << "the whole item was sent";
   EXPECT_EQ(items(RepositorySyncer::findUnsyncedLocalLogs()), std::vector<Cookie>{});
}

namespace {

// A project folder of its own for a test of the marks of changes, made current; its marks
// file's path.
std::string enterMarksProject(const std::string& stem)
{
   const std::string folder = ZbTest::homeFile(ZbTest::unusedName(stem + "-" + std::to_string(::getpid()))) + "/";
   std::filesystem::create_directories(folder);
   Zb::CurrentProject::setFolder(ZbTest::wide(folder));
   // Built from the folder the project reports, not from the local string, because ToldTroubles
   // compares file paths as text.
   return ZbTest::narrow(Zb::CurrentProject::getFolder()) + "RepositoryChanges.txt";
}

// What the person is told of marks in trouble while it lives: each file and its trouble.
struct ToldTroubles
{
   ToldTroubles()
   {
      RepositorySyncer::setMarksTroubleHandler(
         [this](const LightweightString<wchar_t>& file, RepositorySyncer::MarksTrouble trouble) {
            // The lock lets a report arrive on another thread while of() goes through the list.
            std::lock_guard<std::mutex> hold(lock);
            told.emplace_back(ZbTest::narrow(file), trouble);
         });
   }
   // The handler captures this, so it has to be withdrawn before the lock and the list are
   // destroyed.
   ~ToldTroubles() { RepositorySyncer::setMarksTroubleHandler(nullptr); }
   // Filters by file so that reports about another project's marks are not counted, and returns a
   // copy that can be used without the lock.
   std::vector<std::pair<std::string, RepositorySyncer::MarksTrouble>> of(const std::string& file)
   {
      std::lock_guard<std::mutex> hold(lock);
      std::vector<std::pair<std::string, RepositorySyncer::MarksTrouble>> found;
      for (const auto& entry : told)
         if (entry.first == file)
            found.push_back(entry);
      return found;
   }
   std::mutex lock;
   std::vector<std::pair<std::string, RepositorySyncer::MarksTrouble>> told;
};

using Told = std::vector<std::pair<std::string, RepositorySyncer::MarksTrouble>>;

std::vector<Cookie> listed(const Zb::Ptr<BinData>& list)
{
   std::vector<Cookie> out;
   for (uint32_t i = 0; list && i < list->numItems(0); ++i)
      out.push_back(list->getItem(i).cookie);
   return out;
}

// Builds one line of the marks file: the cookie, "=", the generation and then optional words, as
// in "7", "7 unsent" or "7 unsent fields=4,7".
std::string markLine(const Cookie& cookie, const std::string& rest)
{
   return std::string(cookie.asString().c_str()) + "=" + rest + "\n";
}

} // namespace

// Marks past the bound of a settings file (tens of thousands of items) are all read, and the
// next change keeps every one of them.
TEST(RepositorySyncer, MarksPastASettingsFilesBoundAreAllKept)
{
   using namespace ZbTest;
   const CurrentProjectGuard guard;
   ToldTroubles troubles;
   const std::string file = enterMarksProject("marks-many");
   const unsigned count = 40000;
   std::string text;
   for (unsigned i = 1; i <= count; ++i)
      text += markLine(Cookie(Cookie::eEdit, i), std::to_string(i) + " unsent fields=4,7");
   // Guards the test itself: 40000 lines pass 1 MiB only if they average more than 26 bytes. With
   // shorter lines the bound would not be reached and the checks below would prove nothing.
   ASSERT_GT(text.size(), std::size_t(1) << 20);
   writeFile(file, text);

   // The highest generation in the file is 40000, so a new mark that is not above it would show
   // that the end of the file was not read.
   const RepositorySyncer::LocalChange added = RepositorySyncer::markLocalChange(Cookie(Cookie::eEdit, count + 1), false);
   EXPECT_GT(added.generation, uint64_t(count)) << "newer than every mark read";
   // The first, middle and last items are sampled, since a read that stopped early would lose the
   // later ones.
   for (const unsigned i : {1u, count / 2, count}) {
      const RepositorySyncer::LocalChange kept = RepositorySyncer::getLocalChange(Cookie(Cookie::eEdit, i));
      EXPECT_EQ(kept.generation, uint64_t(i));
      EXPECT_TRUE(kept.unsent);
      EXPECT_EQ(kept.parts.fields, (std::set<int32_t>{4, 7}));
   }
   const std::string after = readFile(file);
   // With one line for each item, 40001 line breaks mean that the rewrite neither dropped nor
   // doubled a mark.
   EXPECT_EQ(std::count(after.begin(), after.end(), '\n'), long(count + 1));
   EXPECT_EQ(troubles.of(file), Told{});
}

// A marks file that cannot be read -- past even a bound no project reaches, or a link (which
// is never followed: marks planted elsewhere are not taken) -- is never written over: the next
// mark moves it aside, to a name no earlier one took, and a new file keeps the marks made from
// then on. The person is told once.
TEST(RepositorySyncer, AMarksFileThatCannotBeReadIsKeptAsideNeverWrittenOver)
{
   using namespace ZbTest;
   // This item is marked only in the unreadable file or behind the link, so a generation other
   // than 0 for it would show that the contents were taken.
   const Cookie planted(Cookie::eEdit, 5);
   const Cookie changed(Cookie::eEdit, 6);
   struct Row
   {
      const char* name;
      bool link;
   };
   for (const Row& row : {Row{"past its bound", false}, Row{"a link", true}}) {
      SCOPED_TRACE(row.name);
      const CurrentProjectGuard guard;
      ToldTroubles troubles;
      const std::string file = enterMarksProject("marks-unreadable");
      const std::string elsewhere = homeFile(unusedName("marks-elsewhere"));
      writeFile(elsewhere, markLine(planted, "7"));
      if (row.link) {
         std::filesystem::create_symlink(elsewhere, file);
      } else {
         writeFile(file, markLine(planted, "7"));
         // The valid line stays at the start and the file is grown one byte past 1 GiB, so reading
         // just the beginning would be noticed.
         std::filesystem::resize_file(file, (std::uintmax_t(1) << 30) + 1);
      }
      // Occupies the first name for a file moved aside, so the next one has to become
      // ".unreadable-2" and leave these 7 bytes alone.
      writeFile(file + ".unreadable-1", "earlier");

      EXPECT_EQ(RepositorySyncer::getLocalChange(planted).generation, 0u) << "not read";
      // Passing true marks the change as unsent from the start, which appears as the word "unsent"
      // in the line compared below.
      const RepositorySyncer::LocalChange mark = RepositorySyncer::markLocalChange(changed, true);
      ASSERT_NE(mark.generation, 0u);
      EXPECT_EQ(RepositorySyncer::getLocalChange(changed).generation, mark.generation);
      EXPECT_EQ(RepositorySyncer::getLocalChange(planted).generation, 0u);
      std::error_code missing;
      ASSERT_EQ(std::filesystem::symlink_status(file).type(), std::filesystem::file_type::regular);
      // An ASSERT, because the next check reads the whole file into memory and must not be reached
      // while the huge one still stands there.
      ASSERT_LT(std::filesystem::file_size(file, missing), 100u) << "a new file";
      EXPECT_EQ(readFile(file), markLine(changed, std::to_string(mark.generation) + " unsent"));

      EXPECT_EQ(std::filesystem::file_size(file + ".unreadable-1", missing), 7u) << "an earlier one stays";
      const std::string aside = file + ".unreadable-2";
      if (row.link) {
         // The link itself was renamed; its target was neither moved nor copied.
         EXPECT_TRUE(std::filesystem::is_symlink(aside));
      } else {
         EXPECT_EQ(std::filesystem::file_size(aside, missing), (std::uintmax_t(1) << 30) + 1);
      }
      EXPECT_EQ(readFile(elsewhere), markLine(planted, "7")) << "a link's target is untouched";
      EXPECT_EQ(troubles.of(file), (Told{{file, RepositorySyncer::MarksTrouble::eUnreadable}})) << "told once";
   }
}

// Marks the file cannot keep (something else stands in its place, or the disk is full) are
// held for the rest of the process: every reader sees them, so the synchronisation sends
// them, and the first write that succeeds keeps them. The person is told once.
TEST(RepositorySyncer, MarksTheFileCannotKeepAreHeldUntilAWriteKeepsThem)
{
   using namespace ZbTest;
   for (const bool folder : {true, false}) {
      SCOPED_TRACE(folder ? "a folder in its place" : "the disk is full");
      const CurrentProjectGuard guard;
      ToldTroubles troubles;
      const std::string file = enterMarksProject("marks-unkept");
      const Cookie changed = EditManager::makeNewClip(1, 2, 1.0, Zb::FrameRate(3), Cookie()).getEdit()->getCookie();
      const Cookie other = EditManager::makeNewClip(1, 2, 1.0, Zb::FrameRate(3), Cookie()).getEdit()->getCookie();
      RepositorySyncer::LocalChange first;
      {
         // A pointer, because only one of the two cases needs the limit, and declared in this
         // block so that the limit ends with it. The write that has to succeed comes after the
         // block.
         std::unique_ptr<FileSizeLimit> full;
         if (folder)
            std::filesystem::create_directory(file);
         else
            full = std::make_unique<FileSizeLimit>(4);
         // The write fails, yet the mark gets a generation and can be read back, because it is
         // held in memory.
         first = RepositorySyncer::markLocalChange(changed, false);
         ASSERT_NE(first.generation, 0u);
         EXPECT_EQ(RepositorySyncer::getLocalChange(changed).generation, first.generation);
         EXPECT_EQ(listed(RepositorySyncer::findUnsyncedLocalLogs()), std::vector<Cookie>{changed});
         // A second failed write has to hold a second mark beside the first and must not produce
         // another report.
         EXPECT_NE(RepositorySyncer::markLocalChange(other, true).generation, 0u);
         EXPECT_EQ(listed(RepositorySyncer::findUnsyncedLocalLogs()).size(), 2u);
         EXPECT_EQ(troubles.of(file), (Told{{file, RepositorySyncer::MarksTrouble::eUnwritable}})) << "told once";
      }
      if (folder) {
         EXPECT_TRUE(std::filesystem::is_directory(file)) << "left as it is";
         // The syncer leaves the folder in place, so the test removes it to let the next write
         // succeed.
         std::filesystem::remove(file);
      }
      // Settling the second item writes the marks file. That write also carries the first item,
      // held until now, so the file ends up with exactly one line.
      EXPECT_TRUE(RepositorySyncer::settleLocalChange(other, RepositorySyncer::getLocalChange(other).generation, true));
      EXPECT_EQ(readFile(file), markLine(changed, std::to_string(first.generation))) << "the held mark is written";
      EXPECT_EQ(listed(RepositorySyncer::findUnsyncedLocalLogs()), std::vector<Cookie>{changed});
   }
}

// A generation the file cannot hold without the next one wrapping to 0 (no mark) keeps its
// item marked, and the next change is marked newer and can be settled.
TEST(RepositorySyncer, AGenerationPastItsBoundKeepsItsItemMarkedAndTheNextChangeNewer)
{
   using namespace ZbTest;
   const Cookie item(Cookie::eEdit, 9);
   const Cookie next(Cookie::eEdit, 10);
   // 18446744073709551615 is 2^64-1, where adding one wraps to 0, and the next value no longer
   // fits 64 bits. Common number parsing turns "-1" into 2^64-1 and accepts a leading plus or
   // space, so these forms are tried as well.
   for (const char* generation : {"-1", "18446744073709551615", "18446744073709551616", "+5", " 5"}) {
      SCOPED_TRACE(std::string("generation \"") + generation + "\"");
      const CurrentProjectGuard guard;
      writeFile(enterMarksProject("marks-generation"), markLine(item, generation));
      const RepositorySyncer::LocalChange kept = RepositorySyncer::getLocalChange(item);
      EXPECT_NE(kept.generation, 0u) << "still marked";
      // Capping a read value at 2^62 leaves three quarters of the 64-bit range for later
      // generations.
      EXPECT_LE(kept.generation, uint64_t(1) << 62) << "room for the changes after it";
      const RepositorySyncer::LocalChange changed = RepositorySyncer::markLocalChange(item, false);
      EXPECT_GT(changed.generation, kept.generation);
      // Another item also gets a higher number, so generations rise across the whole project and
      // not separately for each item.
      EXPECT_GT(RepositorySyncer::markLocalChange(next, false).generation, changed.generation);
      EXPECT_EQ(RepositorySyncer::getLocalChange(item).generation, changed.generation);
      // The replaced generation has to be an ordinary one that a publication can settle, or the
      // item would stay marked for good.
      EXPECT_TRUE(RepositorySyncer::settleLocalChange(item, changed.generation, true));
   }
}
