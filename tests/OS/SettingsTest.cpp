/*
 * Exercises the settings store against real files in the test home folder, comparing what the
 * object returns and the exact bytes it writes. A typical test loads an object, changes values in
 * memory, calls persist to write them, then reads the file or loads a second object to see what
 * came through. Other tests put files in place before loading, or make a save fail. The fixture
 * deletes the application folder around each test, so no state passes between them.
 */
#include "OS/Mac/Settings.h"

#include "platform/Foundation/TemporaryBeside.h"
#include "support/Files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

using ZbTest::readFile;
using ZbTest::writeFile;

namespace fs = std::filesystem;

namespace {

// The test program's application folder in the fresh home folder.
fs::path appFolder()
{
   return fs::path(ZbTest::homeFile("HostOSTest"));
}

fs::path preferences()
{
   return appFolder() / "Preferences";
}

fs::path userFile()
{
   return preferences() / "UserSettings.txt";
}

fs::path globalFile()
{
   return preferences() / "GlobalSettings.txt";
}

Zb::Ptr<iSettings> load(iSettings::eType type)
{
   return Zb::Ptr<iSettings>(new Settings(type));
}

// The marker default tells a missing key from one stored with an empty value, which comes back as
// an empty string.
std::string get(const Zb::Ptr<iSettings>& settings, const char* key, const char* section = nullptr)
{
   return settings->getValue(key, "<default>", section).c_str();
}

// Every test starts without the application folder.
class SettingsFile : public testing::Test
{
protected:
   void SetUp() override { fs::remove_all(appFolder()); }
   void TearDown() override { fs::remove_all(appFolder()); }
};

} // namespace

TEST_F(SettingsFile, MissingFileGivesDefaultsAndMakesThePreferencesFolderWithItsParents)
{
   Zb::Ptr<iSettings> settings = load(iSettings::eUser);
   EXPECT_TRUE(fs::is_directory(preferences())) << "made at load, with the application folder above it";
   EXPECT_EQ(get(settings, "anything"), "<default>");
   EXPECT_EQ(std::string(settings->getValue("anything", nullptr, nullptr).c_str()), "") << "null default: empty";
   iSettings::PairVector pairs;
   // False means that the section does not exist; one that exists but has been emptied gives true
   // with no pairs.
   EXPECT_FALSE(settings->getMultipleValues(pairs, nullptr));
   settings->persist();
   EXPECT_FALSE(fs::exists(userFile())) << "nothing changed, nothing written";
}

TEST_F(SettingsFile, NullAndEmptySectionsMeanConfigurationForGlobalAndTheEmptySectionForUser)
{
   Zb::Ptr<iSettings> global = load(iSettings::eGlobal);
   EXPECT_TRUE(global->setValue("a", "1", nullptr));
   EXPECT_TRUE(global->setValue("b", "2", ""));
   EXPECT_EQ(get(global, "a", "Configuration"), "1");
   EXPECT_EQ(get(global, "b", "Configuration"), "2");
   global->persist();
   EXPECT_EQ(readFile(globalFile()), "[Configuration]\na=1\nb=2\n\n");

   Zb::Ptr<iSettings> user = load(iSettings::eUser);
   EXPECT_TRUE(user->setValue("a", "1", nullptr));
   EXPECT_TRUE(user->setValue("b", "2", ""));
   EXPECT_EQ(get(user, "a", "Configuration"), "<default>");
   EXPECT_EQ(get(user, "b"), "2");
   user->persist();
   EXPECT_EQ(readFile(userFile()), "[]\na=1\nb=2\n\n");

   Zb::Ptr<iSettings> other = load(iSettings::eType(7));
   EXPECT_EQ(get(other, "a"), "1") << "any non-zero type is the global file";
}

TEST_F(SettingsFile, PersistWritesSectionsAndKeysInByteOrderAndSkipsEmptySections)
{
   Zb::Ptr<iSettings> settings = load(iSettings::eUser);
   settings->setValue("zeta", "last", "Video");
   settings->setValue("Zeta", "upper first", "Video");
   settings->setValue("empty", "", "Video");
   settings->setValue("rate", "48000", "Audio");
   settings->setValue("only", "x", "Gone");
   EXPECT_TRUE(settings->removeValue("only", "Gone"));
   settings->setValue("k", "v", "B");
   settings->persist();
   // Upper case sorts before lower case in byte order: Z is 0x5A and z is 0x7A, so Zeta comes
   // first and empty falls between the two. Each section ends with a blank line.
   EXPECT_EQ(readFile(userFile()), "[Audio]\nrate=48000\n\n"
                                   "[B]\nk=v\n\n"
                                   "[Video]\nZeta=upper first\nempty=\nzeta=last\n\n");

   iSettings::PairVector pairs;
   EXPECT_TRUE(settings->getMultipleValues(pairs, "Gone")) << "an emptied section stays";
   EXPECT_TRUE(pairs.empty());
   EXPECT_EQ(std::distance(fs::directory_iterator(preferences()), fs::directory_iterator()), 1)
      << "no temporary file is left";
}

TEST_F(SettingsFile, ValuesSurviveAReload)
{
   Zb::Ptr<iSettings> settings = load(iSettings::eUser);
   const std::string longValue(1500, 'v');
   settings->setValue("long", longValue.c_str(), "S");
   settings->setValue("spaces", "  padded  ", "S");
   settings->setValue("utf8", "caf\xC3\xA9 \xE2\x82\xAC", "S");
   settings->setValue("eq", "a=b=c", "S");
   settings->setValue("in]side", "x", "[open");
   settings->persist();

   Zb::Ptr<iSettings> again = load(iSettings::eUser);
   EXPECT_EQ(get(again, "long", "S"), longValue) << "values longer than the read buffer read back whole";
   EXPECT_EQ(get(again, "spaces", "S"), "  padded  ");
   EXPECT_EQ(get(again, "utf8", "S"), "caf\xC3\xA9 \xE2\x82\xAC");
   EXPECT_EQ(get(again, "eq", "S"), "a=b=c");
   EXPECT_EQ(get(again, "in]side", "[open"), "x");
}

TEST_F(SettingsFile, LoadingReadsTheFileLineByLine)
{
   const std::string longValue(1500, 'w');
   // The first pair stands before any header and so belongs to the empty section. The line
   // [Unclosed has no closing bracket, so it starts no section and the pair after it still joins
   // Audio. Text after a closing bracket is ignored.
   writeFile(userFile(), "top=level\n"
                         "[Paths]\n"
                         "path=/tmp/a=b\n"
                         "a=\n"
                         "b=1\n"
                         " sp ace =  kept  \n"
                         "tab=x\t\n"
                         "crlf=y\r\n"
                         "noequals\n"
                         "dup=first\n"
                         "dup=second\n"
                         "long=" + longValue + "\n"
                         "[Audio] trailing\n"
                         "rate=48000\n"
                         "[Unclosed\n"
                         "after=header without close\n"
                         "[]\n"
                         "bare=value\n"
                         "[Last]\n"
                         "end=no line end");
   Zb::Ptr<iSettings> settings = load(iSettings::eUser);
   struct Case
   {
      const char* section;
      const char* key;
      std::string value;
   };
   // A line splits at its first equals sign, so path keeps /tmp/a=b whole. Spaces survive on both
   // sides of the sign, but a tab or carriage return at the end of the line is dropped. A line
   // without the sign stores nothing, and the later of two equal keys wins.
   const Case cases[] = {
      {"", "top", "level"},
      {"Paths", "path", "/tmp/a=b"},
      {"Paths", "a", ""}, // an empty value is a value, however short the line
      {"Paths", "b", "1"},
      {"Paths", " sp ace ", "  kept  "},
      {"Paths", "tab", "x"},
      {"Paths", "crlf", "y"},
      {"Paths", "noequals", "<default>"},
      {"Paths", "dup", "second"},
      {"Paths", "long", longValue},
      {"Audio", "rate", "48000"},
      {"Audio", "after", "header without close"},
      {"", "bare", "value"},
      {"Last", "end", "no line end"},
   };
   for (const Case& c : cases)
      EXPECT_EQ(get(settings, c.key, c.section), c.value) << "[" << c.section << "] " << c.key;

   // The vector is filled beforehand to show that getMultipleValues appends. Pairs come in key
   // order, not file order: after precedes rate although rate stands first in the file.
   iSettings::PairVector pairs = {{"kept", "before"}};
   EXPECT_TRUE(settings->getMultipleValues(pairs, "Audio"));
   ASSERT_EQ(pairs.size(), 3u) << "entries already there stay";
   EXPECT_STREQ(pairs[0].name.c_str(), "kept");
   EXPECT_STREQ(pairs[1].name.c_str(), "after");
   EXPECT_STREQ(pairs[2].name.c_str(), "rate");
   EXPECT_STREQ(pairs[2].value.c_str(), "48000");

   settings->persist();
   // A rewrite would begin with the header [], as the empty section sorts first, so a file still
   // starting with top=level has not been written again.
   EXPECT_THAT(readFile(userFile()), testing::StartsWith("top=level")) << "loading sets no changed flag";
}

TEST_F(SettingsFile, EveryStoredPairReadsBackAsItWasStored)
{
   struct Case
   {
      const char* key;
      const char* value;
      const char* section;
   };
   // Edge cases that setValue must accept: empty keys, values and section names, an equals sign as
   // the value, and tabs anywhere but at the end. An empty key is written as =1 and still splits
   // at the first sign.
   const Case cases[] = {
      {"a", "", "S"},          {"", "1", "S"}, {"", "", "T"}, {"k", "=", "S"}, {"b", "\t lead", "S"}, {"mid\tdle", "x\ty", "S"},
      {"u", "\xC3\xA9", "[x"}, {"z", "v", ""},
   };
   Zb::Ptr<iSettings> settings = load(iSettings::eUser);
   for (const Case& c : cases)
      EXPECT_TRUE(settings->setValue(c.key, c.value, c.section)) << "[" << c.section << "] " << c.key;
   settings->persist();
   const std::string written = readFile(userFile());

   Zb::Ptr<iSettings> again = load(iSettings::eUser);
   for (const Case& c : cases)
      EXPECT_EQ(get(again, c.key, c.section), c.value) << "[" << c.section << "] " << c.key;
   // Changing k and putting it back marks the settings as changed while the content stays equal.
   // Without this, persist would write nothing and the comparison would prove only that the file
   // was left alone.
   again->setValue("k", "changed", "S");
   again->setValue("k", "=", "S");
   again->persist();
   EXPECT_EQ(readFile(userFile()), written) << "loading and saving again gives the same file";
}

TEST_F(SettingsFile, StartingAndSavingRemoveTheTemporariesOfSavesThatDidNotEnd)
{
   // A save that ended before its rename left its temporary unlocked, whatever process
   // number it bears: this one's own is the case in a pid namespace.
   fs::create_directories(preferences());
   // Names come from TemporaryBeside itself, so these files have the form that the cleanup
   // recognises, unlike alike below, whose hand-made name must be left alone.
   const auto temporary = [](const fs::path& file, long pid, unsigned long n) {
      return fs::path(TemporaryBeside::temporaryName(file.string(), pid, n));
   };
   const fs::path stale = temporary(userFile(), getpid(), 1);
   const fs::path staleGlobal = temporary(globalFile(), 4242, 2);
   const fs::path live = temporary(userFile(), 1, 7);
   const fs::path other = temporary(preferences() / "Other.txt", 4242, 1);
   const fs::path alike = preferences() / "UserSettings.txt.tmp-4242-3"; // not this program's
   for (const fs::path& path : {stale, staleGlobal, live, other, alike})
      writeFile(path, "partial");
   // The lock has to be held before the first load, since an unlocked temporary of the user file
   // would be removed there.
   const ZbTest::HeldFile saving(live);
   ASSERT_TRUE(saving.locked());

   Zb::Ptr<iSettings> user = load(iSettings::eUser);
   EXPECT_FALSE(fs::exists(stale)) << "the start removes its own stale temporary";
   EXPECT_TRUE(fs::exists(staleGlobal)) << "the user settings leave the global settings' files alone";
   EXPECT_TRUE(fs::exists(live)) << "a save under way holds it";
   EXPECT_TRUE(fs::exists(other));
   EXPECT_TRUE(fs::exists(alike));

   // The load has already removed this file, so it is put back to show that persist clears up by
   // itself.
   writeFile(stale, "partial");
   user->setValue("k", "v", "S");
   user->persist();
   EXPECT_FALSE(fs::exists(stale)) << "a save removes it too";
   EXPECT_EQ(readFile(userFile()), "[S]\nk=v\n\n");

   Zb::Ptr<iSettings> global = load(iSettings::eGlobal);
   EXPECT_FALSE(fs::exists(staleGlobal));
   EXPECT_TRUE(fs::exists(live));
   EXPECT_EQ(readFile(alike), "partial");
}

TEST_F(SettingsFile, AZeroByteInTheFileEndsANameOrValueSoASaveReadsBackTheSame)
{
   const char text[] = "[S\0x]\nv=ab\0\0\0cd=1\nk\0ey=1\nz=\0\0\n";
   // The text holds zero bytes, so its length must be given; building the string from the pointer
   // alone would stop after [S. One is subtracted for the literal's own terminator.
   writeFile(userFile(), std::string(text, sizeof(text) - 1));
   Zb::Ptr<iSettings> settings = load(iSettings::eUser);
   EXPECT_EQ(get(settings, "v", "S"), "ab");
   EXPECT_EQ(get(settings, "k", "S"), "1");
   EXPECT_EQ(get(settings, "z", "S"), "");
   settings->setValue("w", "2", "S");
   settings->persist();
   // Each name and value stops at its first zero byte: the header gives S, the value of v gives ab
   // and the key k\0ey gives k. The save then writes the shortened forms.
   EXPECT_EQ(readFile(userFile()), "[S]\nk=1\nv=ab\nw=2\nz=\n\n");
}

TEST_F(SettingsFile, StoringTheSameValueLeavesTheFileAlone)
{
   Zb::Ptr<iSettings> settings = load(iSettings::eUser);
   settings->setValue("k", "v", "S");
   settings->persist();
   // Deleting the file makes a write visible: if persist wrote anything, the file would be back.
   fs::remove(userFile());
   settings->persist();
   EXPECT_FALSE(fs::exists(userFile())) << "persist clears the flag";
   EXPECT_TRUE(settings->setValue("k", "v", "S"));
   settings->persist();
   EXPECT_FALSE(fs::exists(userFile())) << "the same value is no change";
   settings->setValue("k", "w", "S");
   settings->persist();
   EXPECT_EQ(readFile(userFile()), "[S]\nk=w\n\n");
}

TEST_F(SettingsFile, RemoveValueReportsWhetherTheKeyExisted)
{
   Zb::Ptr<iSettings> settings = load(iSettings::eGlobal);
   settings->setValue("VirtualPoolSizeMb", "2048", nullptr);
   settings->persist();
   EXPECT_FALSE(settings->removeValue("missing", nullptr));
   EXPECT_FALSE(settings->removeValue("VirtualPoolSizeMb", "NoSuchSection"));
   settings->persist();
   EXPECT_EQ(readFile(globalFile()), "[Configuration]\nVirtualPoolSizeMb=2048\n\n") << "failed removals change nothing";
   EXPECT_TRUE(settings->removeValue("VirtualPoolSizeMb", ""));
   EXPECT_EQ(get(settings, "VirtualPoolSizeMb"), "<default>");
   settings->persist();
   // The removal counts as a change, so the file is rewritten, and with its one section empty
   // nothing is left to write.
   EXPECT_EQ(readFile(globalFile()), "");
}

TEST_F(SettingsFile, PairsThatWouldNotReadBackAreRefusedWithALogLine)
{
   struct Case
   {
      const char* key;
      const char* value;
      const char* section;
   };
   // A line break would split the pair over two lines, an equals sign in the key would move the
   // split, a key like [header] would read as a header, and a closing bracket would cut the
   // section name short. A tab at the end of a value would be dropped on loading.
   const Case cases[] = {
      {"line\nend", "v", "S"},  {"carriage\rreturn", "v", "S"},
      {"a=b", "v", "S"},        {"[header]", "v", "S"},
      {"k", "two\nlines", "S"}, {"k", "cr\r", "S"},
      {"k", "v", "bad]name"},   {"k", "v", "new\nline"},
      {"k", "tab\t", "S"},      {"k", "del\x7F", "S"},
      {"k", "\x01", "S"},
   };
   Zb::Ptr<iSettings> settings = load(iSettings::eUser);
   for (const Case& c : cases) {
      testing::internal::CaptureStdout();
      EXPECT_FALSE(settings->setValue(c.key, c.value, c.section)) << c.key << " / " << c.value << " / " << c.section;
      EXPECT_THAT(testing::internal::GetCapturedStdout(), testing::HasSubstr("Settings::setValue()"));
      EXPECT_EQ(get(settings, c.key, c.section), "<default>");
   }
   settings->persist();
   EXPECT_FALSE(fs::exists(userFile())) << "nothing was stored, so nothing is written";
}

TEST_F(SettingsFile, AFailedWriteKeepsTheOldFileAndTheChanges)
{
   Zb::Ptr<iSettings> settings = load(iSettings::eUser);
   settings->setValue("k", "old", "S");
   settings->persist();
   const std::string longValue(500, 'n');
   settings->setValue("k", longValue.c_str(), "S");

   // A file-size limit makes the write stop half-way, whoever runs the test.
   rlimit saved = {};
   getrlimit(RLIMIT_FSIZE, &saved);
   rlimit small = saved;
   // The new text is 508 bytes: 6 for the header line and k=, 500 for the value and 2 line ends,
   // so a limit of 100 cuts it off. Only the soft limit changes, which lets the process raise it
   // again.
   small.rlim_cur = 100;
   // Passing the limit raises SIGXFSZ, which by default ends the process. Once ignored, it leaves
   // the write to fail with an error, so this comes before the limit is set and is undone after
   // the limit is lifted.
   const sighandler_t previous = std::signal(SIGXFSZ, SIG_IGN);
   setrlimit(RLIMIT_FSIZE, &small);
   settings->persist();
   setrlimit(RLIMIT_FSIZE, &saved);
   std::signal(SIGXFSZ, previous);

   EXPECT_EQ(readFile(userFile()), "[S]\nk=old\n\n") << "the old file is whole";
   EXPECT_EQ(std::distance(fs::directory_iterator(preferences()), fs::directory_iterator()), 1)
      << "no partial file is left";
   settings->persist();
   EXPECT_EQ(readFile(userFile()), "[S]\nk=" + longValue + "\n\n") << "the change was kept for the next persist";
}

TEST_F(SettingsFile, NewFilesGetTheUsersDefaultPermissions)
{
   // 022 clears the write bits for group and others, so a file made with 0666 ends as 0644. The
   // mask belongs to the whole process and is put back before the check.
   const mode_t mask = umask(022);
   Zb::Ptr<iSettings> settings = load(iSettings::eUser);
   settings->setValue("k", "v", "S");
   settings->persist();
   umask(mask);
   EXPECT_EQ(fs::status(userFile()).permissions(),
             fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
}

TEST_F(SettingsFile, ThreadsMayShareOneObject)
{
   Zb::Ptr<iSettings> settings = load(iSettings::eUser);
   std::vector<std::thread> threads;
   // Each thread has its own section, so it must read back at once what it has just stored while
   // others change and save the same object.
   for (int t = 0; t < 4; ++t)
      threads.emplace_back([&settings, t] {
         const std::string section = "T" + std::to_string(t);
         for (int i = 0; i < 200; ++i) {
            const std::string key = "k" + std::to_string(i);
            settings->setValue(key.c_str(), key.c_str(), section.c_str());
            EXPECT_EQ(get(settings, key.c_str(), section.c_str()), key);
            if (i % 50 == 0)
               settings->persist();
         }
      });
   for (std::thread& thread : threads)
      thread.join();
   // Needed for the keys stored after a thread's last save at i = 150; without it, some of keys
   // 151 to 199 could be missing from the file.
   settings->persist();
   Zb::Ptr<iSettings> again = load(iSettings::eUser);
   for (int t = 0; t < 4; ++t) {
      iSettings::PairVector pairs;
      EXPECT_TRUE(again->getMultipleValues(pairs, ("T" + std::to_string(t)).c_str()));
      EXPECT_EQ(pairs.size(), 200u);
   }
}
