/*
 * Checks the tutorial store against its folder of JSON files. Most cases create or save tutorials
 * through the store, or put files in its folder directly, then call reload, which drops what is in
 * memory and reads the folder again as a restart would, and compare what comes back. Others hand
 * text straight to the parser or listen to the store's notices. The store is a single instance
 * shared by the cases, so the fixture clears the folder and reloads around each of them. The later
 * cases fill the store from a second folder that stands for the installed tutorials.
 */
#include "outside/tutorials/TutorialsManager.h"
#include "outside/utility/StringConversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Asks the store for its location, so the tests look at the same folder the store uses. The folder
// itself need not exist.
fs::path folder()
{
   return fs::path(toUTF8(TutorialsManager::getLocation()).c_str());
}

// Goes past the store, which learns of the file only at its next reload. The stream is a
// temporary, so the file is closed and complete when this returns.
void writeFile(const std::string& name, const std::string& text)
{
   fs::create_directories(folder());
   std::ofstream(folder() / name, std::ios::binary) << text;
}

// Every case starts from an empty store on disk and in memory.
class TutorialStore : public ::testing::Test
{
protected:
   void SetUp() override
   {
      // The folder goes first: a reload before the removal would read the old files back into
      // memory.
      fs::remove_all(folder());
      store().reload();
   }
   void TearDown() override
   {
      // The same order as in SetUp, so the shared instance does not carry this case's tutorials
      // into the next one.
      fs::remove_all(folder());
      store().reload();
   }
   static TutorialsManager& store() { return TutorialsManager::instance(); }
};

// Hears the store's notices: the code from the name, the payload.
struct Notices
{
   explicit Notices(TutorialsManager& store)
   {
      // Registered for the general message type, so one listener hears additions, changes and
      // deletions alike. The callback holds a plain pointer to this object, which therefore has to
      // stay where it is while it listens.
      guard = store.notifier_.addListener(
         Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new MethodCallback<Notices, NotifyMsg, int>(this, &Notices::hear)),
         NotifyMsgTypeDictionary::instance().generalType());
   }
   int hear(const NotifyMsg& msg)
   {
      heard.emplace_back(TutorialsManager::noticeCode(msg), msg.getData<Tutorial>());
      return 0;
   }
   std::vector<std::pair<int, Zb::Ptr<Tutorial>>> heard;
   // Declared after the list, so it is destroyed before it, and the registration it holds does not
   // outlast the list that hear() writes to.
   Zb::Ptr<Zb::Guard> guard;
};

// Gives a tutorial with a filled phase followed by a default one, so that set and unset values are
// both covered. The store already holds the returned object, but what is filled in here reaches
// the disk only with a save. The pointer's position is left unset on purpose of the read-back
// checks.
Zb::Ptr<Tutorial> richTutorial(TutorialsManager& store)
{
   Zb::Ptr<Tutorial> t = store.createTutorial(L"Trim a cut", L"Editing");
   Zb::Ptr<Tutorial::Phase> phase(new Tutorial::Phase);
   phase->duration = 1.5f;
   phase->pointer.target = L"FixedViewer:Play";
   phase->message.text = L"Caf\u00e9 \u2014 press play";
   phase->message.origin = 3;
   phase->message.target = L"FixedViewer:Stop";
   phase->message.relativity = 2;
   phase->action.name = "RightClick";
   phase->action.modifiers = 5;
   t->addPhase(phase);
   t->addPhase(Zb::Ptr<Tutorial::Phase>(new Tutorial::Phase));
   // In order: the component's name, its first position, its second position and its size.
   t->components_.push_back({"RecordViewer", XY<double>(0.1, 0.2), XY<double>(0.3, 0.4), XY<double>(0.5, 0.6)});
   t->description_ = L"Shows trimming";
   return t;
}

} // namespace

TEST_F(TutorialStore, SavedTutorialsReadBackWholeFromTheirFiles)
{
   const Zb::Ptr<Tutorial> t = richTutorial(store());
   ASSERT_TRUE(t);
   ASSERT_TRUE(store().save(t));
   EXPECT_TRUE(fs::exists(folder() / (std::string(toUTF8(t->getID()).c_str()) + ".json")))
      << "one file, named by the store's id";

   // Forgets the objects in memory, so what follows can come only from the files; the check that
   // back is not t confirms it.
   store().reload();
   const Zb::Ptr<Tutorial> back = store().getTutorial(t->getID());
   ASSERT_TRUE(back);
   EXPECT_NE(back, t);
   EXPECT_EQ(back->name_, t->name_);
   EXPECT_EQ(back->category_, LightweightString<wchar_t>(L"Editing"));
   EXPECT_EQ(back->description_, t->description_);
   ASSERT_EQ(back->phases_.size(), 2u);
   const Tutorial::Phase& p = *back->phases_[0];
   EXPECT_FLOAT_EQ(p.duration, 1.5f);
   EXPECT_EQ(p.pointer.target, LightweightString<wchar_t>(L"FixedViewer:Play"));
   // The pair -1234, -1234 stands for a position that was not set, and has to survive the trip
   // through the file as such.
   EXPECT_EQ(p.pointer.position, XY<double>(-1234.0, -1234.0)) << "an unset position stays unset";
   EXPECT_EQ(p.message.text, t->phases_[0]->message.text);
   EXPECT_EQ(p.message.origin, 3);
   EXPECT_EQ(p.message.relativity, 2);
   EXPECT_EQ(p.action.name, LightweightString<char>("RightClick"));
   EXPECT_EQ(p.action.modifiers, 5u);
   // The second phase was saved with its defaults, and its message and action must not turn into
   // valid ones by being written and read.
   EXPECT_FALSE(back->phases_[1]->message.valid());
   EXPECT_FALSE(back->phases_[1]->action.valid());
   ASSERT_EQ(back->components_.size(), 1u);
   EXPECT_EQ(back->components_[0].pos2, XY<double>(0.3, 0.4));
   EXPECT_EQ(back->components_[0].size, XY<double>(0.5, 0.6));
   EXPECT_EQ(store().getCategoryContents(L"Editing").size(), 1u);
}

TEST_F(TutorialStore, UnknownIdsGiveNull)
{
   EXPECT_FALSE(store().getTutorial(L"1"));
   EXPECT_FALSE(store().getTutorial(L""));
   EXPECT_FALSE(store().createTutorial(L"", L"Editing")) << "a tutorial needs a name";
   EXPECT_FALSE(store().createTutorial(L"Name", L"")) << "and a category";
   // A refused creation must not leave an empty category behind.
   EXPECT_TRUE(store().categories_.empty());
}

TEST_F(TutorialStore, AnnouncesAdditionsChangesAndDeletionsWithTheTutorial)
{
   // Listening starts after the fixture's reload, so only this case's own changes are counted.
   Notices notices(store());
   const Zb::Ptr<Tutorial> t = store().createTutorial(L"First", L"Basics");
   ASSERT_TRUE(t);
   // The clone keeps the id, which is why saving it replaces the stored tutorial instead of adding
   // another.
   const Zb::Ptr<Tutorial> copy = store().clone(t);
   copy->name_ = L"First, renamed";
   ASSERT_TRUE(store().save(copy));
   EXPECT_EQ(store().getTutorial(t->getID()), copy) << "the saved copy becomes the stored tutorial";
   EXPECT_TRUE(store().deleteTutorial(copy));
   EXPECT_FALSE(store().deleteTutorial(copy)) << "a tutorial the store no longer holds";
   EXPECT_FALSE(fs::exists(folder() / "1.json"));

   // Three notices for five calls: the clone and the second, refused deletion announce nothing.
   // The codes are 10 for an addition, 11 for a change and 12 for a deletion, and each carries the
   // object that was passed or made, compared by pointer.
   ASSERT_EQ(notices.heard.size(), 3u);
   EXPECT_EQ(notices.heard[0], std::make_pair(10, t));
   EXPECT_EQ(notices.heard[1], std::make_pair(11, copy));
   EXPECT_EQ(notices.heard[2], std::make_pair(12, copy));
   EXPECT_TRUE(store().categories_.empty()) << "an emptied category goes";
}

TEST_F(TutorialStore, CloneIsADeepCopy)
{
   const Zb::Ptr<Tutorial> t = richTutorial(store());
   const Zb::Ptr<Tutorial> copy = store().clone(t);
   ASSERT_TRUE(copy);
   EXPECT_EQ(copy->getID(), t->getID());
   ASSERT_EQ(copy->phases_.size(), t->phases_.size());
   EXPECT_NE(copy->phases_[0], t->phases_[0]) << "phases are copies, not shared";
   // Changes one nested value and one list in the copy; the original must keep both.
   copy->phases_[0]->message.text = L"changed";
   copy->components_.clear();
   EXPECT_EQ(t->phases_[0]->message.text, LightweightString<wchar_t>(L"Caf\u00e9 \u2014 press play"));
   EXPECT_EQ(t->components_.size(), 1u);
   EXPECT_FALSE(store().getTutorial(L"9")) << "a clone is not stored";
}

TEST_F(TutorialStore, AFailedSaveSaysSoAndChangesNothing)
{
   const Zb::Ptr<Tutorial> t = store().createTutorial(L"Keep me", L"Basics");
   ASSERT_TRUE(t);
   // A folder where the file goes: the whole-file write cannot replace it.
   fs::remove(folder() / "1.json");
   // The directory has something in it, so it can be neither replaced by a file nor removed as an
   // empty one. The name is 1.json because the first tutorial of an empty store gets the id 1.
   fs::create_directories(folder() / "1.json" / "in the way");
   // Made after the creation, so that the addition is not heard and an empty list means the failed
   // save was silent.
   Notices notices(store());
   const Zb::Ptr<Tutorial> copy = store().clone(t);
   copy->name_ = L"Lost";
   EXPECT_FALSE(store().save(copy));
   EXPECT_TRUE(fs::is_directory(folder() / "1.json" / "in the way"));
   EXPECT_EQ(store().getTutorial(L"1"), t) << "the store keeps the tutorial it had";
   EXPECT_TRUE(notices.heard.empty()) << "no change announced";
}

TEST_F(TutorialStore, ASaveOfATutorialWithoutAStoreIdIsRefused)
{
   EXPECT_FALSE(store().save(Zb::Ptr<Tutorial>(new Tutorial(L"Loose"))));
   EXPECT_FALSE(store().save(Zb::Ptr<Tutorial>(new Tutorial(L"../../escape", L"Name"))));
   // Two folders above the store is where the id "../../escape" would lead if it were joined to
   // the folder as a file name.
   EXPECT_FALSE(fs::exists(folder().parent_path().parent_path() / "escape.json"));
}

TEST_F(TutorialStore, FilesAreReadDefensively)
{
   struct Row
   {
      const char* what;
      std::string text;
      bool read;
   };
   // 4u << 20 is 4,194,304 characters for the name alone; the 11 characters around it bring the
   // text to 4,194,315 bytes, just over 4 MiB.
   const std::string bigName = "{\"name\":\"" + std::string(4u << 20, 'a') + "\"}";
   // The list has 65,536 empty phases but only 196,620 bytes of text, far below 4 MiB, so it is
   // the number of phases that gets it refused and not the size.
   std::string manyPhases = "{\"phases\":[";
   for (int i = 0; i < 65536; ++i)
      manyPhases += i ? ",{}" : "{}";
   manyPhases += "]}";
   // Each refused row has a single thing wrong with it. The origin 4294967296 is 2 to the power
   // 32, which would become 0 if it were cut to 32 bits, so the range has to be checked before
   // narrowing.
   const Row rows[] = {
      {"plain", R"({"name":"ok","category":"C"})", true},
      {"not JSON", "{\"name\":", false},
      {"not an object", "[1,2]", false},
      {"a name of the wrong type", R"({"name":5})", false},
      {"phases not a list", R"({"phases":{}})", false},
      {"a phase not an object", R"({"phases":[3]})", false},
      {"a duration of the wrong type", R"({"phases":[{"duration":"1"}]})", false},
      {"an origin out of range", R"({"phases":[{"message":{"origin":4294967296}}]})", false},
      {"modifiers negative", R"({"phases":[{"action":{"modifiers":-1}}]})", false},
      {"over 4 MiB", bigName, false},
      {"65,536 phases", manyPhases, false},
      {"nulls read as absent", R"({"name":null,"phases":[{"pointer":null}]})", true},
   };
   for (const Row& row : rows) {
      // The id comes from the caller and not from the text; the parser is tried alone, without a
      // file.
      const Zb::Ptr<Tutorial> t = TutorialsManager::fromText(row.text.data(), row.text.size(), L"1", L"test");
      EXPECT_EQ(bool(t), row.read) << row.what;
   }
}

TEST_F(TutorialStore, UnsetNumbersReadAsUnset)
{
   // These values are of the right type but unusable, and they read as 0 while the tutorial is
   // still accepted, unlike a duration given as a string, which refuses the whole text.
   struct Row
   {
      const char* duration;
      float expected;
   };
   // JSON has no infinities; a number too large for a float is the one that is not finite.
   const Row rows[] = {{"2.5", 2.5f}, {"-1", 0.0f}, {"1e300", 0.0f}, {"0", 0.0f}};
   for (const Row& row : rows) {
      // The duration is pasted in without quotes, so it reads as a JSON number. The null y counts
      // as absent, which makes the x of 1 useless too.
      const std::string text = std::string(R"({"phases":[{"duration":)") + row.duration +
                               R"(,"pointer":{"x":1,"y":null}}]})";
      const Zb::Ptr<Tutorial> t = TutorialsManager::fromText(text.data(), text.size(), L"1", L"test");
      ASSERT_TRUE(t) << row.duration;
      EXPECT_EQ(t->phases_[0]->duration, row.expected) << row.duration;
      EXPECT_EQ(t->phases_[0]->pointer.position, XY<double>(-1234.0, -1234.0)) << "half a position is unset";
   }
}

TEST_F(TutorialStore, OnlyTheStoresOwnFileNamesAreRead)
{
   // The id inside the text is ignored: the tutorial is found under 2, the number in its file
   // name.
   writeFile("2.json", R"({"name":"Two","category":"C","id":"../../elsewhere"})");
   writeFile("notes.json", R"({"name":"Notes","category":"C"})");
   writeFile("3.json", "not json");
   store().reload();
   ASSERT_TRUE(store().getTutorial(L"2"));
   EXPECT_EQ(store().getCategoryContents(L"C").size(), 1u) << "a file not named by an id, and a broken file, are skipped";
   const Zb::Ptr<Tutorial> next = store().createTutorial(L"Next", L"C");
   ASSERT_TRUE(next);
   // The broken 3.json gives no tutorial, yet its number counts as used. Taking 3 would write over
   // that file.
   EXPECT_EQ(next->getID(), LightweightString<wchar_t>(L"4")) << "new ids follow every id on disk";
}

// Needs no store, as the tutorial is built directly. The position runs in a straight line from the
// first to the second: at 0.5 it is half of (1.0, 0.5), or (0.5, 0.25), and 9.0 is held at the end
// position. An unknown component gives (0, 0), and a phase index past the end gives null.
TEST(Tutorial, ComponentsMoveFromTheirFirstToTheirSecondPosition)
{
   Tutorial t(L"Moves");
   t.components_.push_back({"Label", XY<double>(0.0, 0.0), XY<double>(1.0, 0.5), XY<double>()});
   EXPECT_EQ(t.getComponentPosition("Label", 0.0f), XY<double>(0.0, 0.0));
   EXPECT_EQ(t.getComponentPosition("Label", 0.5f), XY<double>(0.5, 0.25));
   EXPECT_EQ(t.getComponentPosition("Label", 9.0f), XY<double>(1.0, 0.5));
   EXPECT_EQ(t.getComponentPosition("Other", 0.5f), XY<double>(0.0, 0.0));
   EXPECT_FALSE(t.getPhase(0));
}

TEST_F(TutorialStore, NewTutorialsNeverTakeTheNumberOfAFileThereAndSurviveARestart)
{
   struct Row
   {
      const char* name;
      std::vector<std::string> before;  // files of the store when it reads the folder
      std::vector<std::string> appear;  // files that appear after that, before the creation
   };
   // Counting on from the highest number is not enough in these rows. After 999999999 a free
   // number has to be found elsewhere, past 1 and 2 in the second row. In the third, the store has
   // read only 5, so 6 looks free until the folder itself is consulted. The test leaves open which
   // number is taken.
   const Row rows[] = {
      {"the last number taken", {"999999999"}, {}},
      {"the last and the first taken", {"999999999", "1", "2"}, {}},
      {"the next number written by someone else", {"5"}, {"6", "7"}},
   };
   for (const Row& row : rows) {
      SCOPED_TRACE(row.name);
      // The fixture clears the store once per test, not per row, so each row does it again.
      fs::remove_all(folder());
      const auto text = [](const std::string& id) { return R"({"name":"Kept )" + id + R"(","category":"Old"})"; };
      for (const std::string& id : row.before)
         writeFile(id + ".json", text(id));
      store().reload();
      for (const std::string& id : row.appear)
         writeFile(id + ".json", text(id));

      const Zb::Ptr<Tutorial> made = store().createTutorial(L"New", L"Fresh");
      ASSERT_TRUE(made);
      const LightweightString<wchar_t> id = made->getID();
      // Stands for the restart: the new tutorial has to be found from its file under an id that
      // the store accepts when reading.
      store().reload();
      const Zb::Ptr<Tutorial> back = store().getTutorial(id);
      ASSERT_TRUE(back) << "the new tutorial is there after a restart: " << toUTF8(id).c_str();
      EXPECT_EQ(back->name_, LightweightString<wchar_t>(L"New"));
      for (const std::vector<std::string>& files : {row.before, row.appear})
         for (const std::string& old : files) {
            const Zb::Ptr<Tutorial> kept = store().getTutorial(fromUTF8(LightweightString<char>(old.c_str())));
            ASSERT_TRUE(kept) << old;
            EXPECT_EQ(kept->name_, fromUTF8(LightweightString<char>(("Kept " + old).c_str()))) << "not overwritten";
         }
      // The files that appeared late are counted too, since the reload above has read them by now.
      EXPECT_EQ(store().getCategoryContents(L"Old").size(), row.before.size() + row.appear.size());
   }
}

namespace {

// A folder of the test's home standing for the tutorials installed with the program.
fs::path installedFolder(const std::vector<std::pair<std::string, std::string>>& files)
{
   // Outside the store's folder, so that clearing the store leaves it alone. Its callers remove it
   // themselves at the end.
   const fs::path installed = folder().parent_path().parent_path() / "installed tutorials";
   fs::remove_all(installed);
   fs::create_directories(installed);
   for (const auto& [name, text] : files)
      std::ofstream(installed / name, std::ios::binary) << text;
   return installed;
}

// Binary, so the bytes are compared unchanged. A file that cannot be opened gives an empty string,
// which fails a comparison with real text instead of throwing.
std::string contents(const fs::path& path)
{
   std::ifstream in(path, std::ios::binary);
   return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

LightweightString<wchar_t> wide(const fs::path& path)
{
   return fromUTF8(LightweightString<char>(path.string().c_str()));
}

} // namespace

TEST_F(TutorialStore, TheInstalledTutorialsGoIntoAStoreNeverMadeAsTheyAre)
{
   const std::string one = R"({"name":"One","category":"Shipped"})";
   const std::string seven = R"({"name":"Seven","category":"Shipped"})";
   // Two files qualify, 1 and 7. The other two each miss one condition: 3.json has a proper name
   // but does not parse, notes.json parses but is not named by an id.
   const fs::path installed = installedFolder(
      {{"1.json", one}, {"7.json", seven}, {"3.json", "not json"}, {"notes.json", R"({"name":"Notes"})"}});
   Notices notices(store());

   EXPECT_EQ(store().install(wide(installed)), 2u) << "the files named by ids that read as tutorials";
   EXPECT_EQ(contents(folder() / "1.json"), one) << "copied as they are";
   EXPECT_EQ(contents(folder() / "7.json"), seven);
   EXPECT_FALSE(fs::exists(folder() / "3.json"));
   EXPECT_FALSE(fs::exists(folder() / "notes.json"));
   ASSERT_EQ(store().getCategoryContents(L"Shipped").size(), 2u) << "and read";
   EXPECT_EQ(store().getTutorial(L"7")->name_, LightweightString<wchar_t>(L"Seven"));
   EXPECT_TRUE(notices.heard.empty());
   const Zb::Ptr<Tutorial> next = store().createTutorial(L"Mine", L"Mine");
   ASSERT_TRUE(next);
   EXPECT_EQ(next->getID(), LightweightString<wchar_t>(L"8")) << "a new tutorial takes a number after them";

   // Once made, the store is the person's: a deleted tutorial stays deleted, a saved one as saved.
   ASSERT_TRUE(store().deleteTutorial(store().getTutorial(L"1")));
   const Zb::Ptr<Tutorial> changed = store().clone(store().getTutorial(L"7"));
   changed->name_ = L"Seven, mine";
   ASSERT_TRUE(store().save(changed));
   // The folder exists now, so nothing is copied; otherwise 1.json would come back and 7.json
   // would lose its new name.
   EXPECT_EQ(store().install(wide(installed)), 0u);
   store().reload();
   EXPECT_FALSE(store().getTutorial(L"1"));
   EXPECT_EQ(store().getTutorial(L"7")->name_, LightweightString<wchar_t>(L"Seven, mine"));
   EXPECT_EQ(contents(installed / "7.json"), seven) << "the installed files are never written";

   // An empty store that exists is a store made.
   fs::remove_all(folder());
   // Whether the folder exists decides, not whether it holds anything.
   fs::create_directories(folder());
   store().reload();
   EXPECT_EQ(store().install(wide(installed)), 0u);
   EXPECT_TRUE(store().categories_.empty());
   fs::remove_all(installed);
}

TEST_F(TutorialStore, NothingInstalledLeavesNoStoreBehind)
{
   const fs::path installed = installedFolder({{"2.json", "[broken"}});
   EXPECT_EQ(store().install(wide(installed)), 0u);
   EXPECT_EQ(store().install(wide(installed / "missing")), 0u);
   // Since an existing folder stops an install, one created before finding out that there is
   // nothing to copy would block the later ones.
   EXPECT_FALSE(fs::exists(folder())) << "a later install may still fill it";
   fs::remove_all(installed);
}

// The tutorial shipped with the program reads, and writes out as the very same text: what the
// builder saves of it without a change is the file shipped.
TEST_F(TutorialStore, TheShippedTutorialReadsAndWritesBackAsItIs)
{
   const fs::path shipped = fs::path(ZB_TEST_RESOURCES_W) / "Tutorials";
   ASSERT_EQ(store().install(wide(shipped)), 1u);
   const std::string text = contents(shipped / "1.json");
   const Zb::Ptr<Tutorial> t = store().getTutorial(L"1");
   ASSERT_TRUE(t);
   EXPECT_FALSE(t->name_.empty());
   EXPECT_FALSE(t->category_.empty());
   EXPECT_GE(t->phases_.size(), 5u);
   EXPECT_EQ(t->components_.size(), 3u);
   // Byte for byte, so key order, spacing and number format all count: a change to the writer's
   // format needs the shipped file changed with it.
   EXPECT_EQ(TutorialsManager::toText(*t), text);
   // Takes the same text through a clone and a save, which also shows that cloning loses nothing
   // that is written.
   ASSERT_TRUE(store().save(store().clone(t)));
   EXPECT_EQ(contents(folder() / "1.json"), text);
}
