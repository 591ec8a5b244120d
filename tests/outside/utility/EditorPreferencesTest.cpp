/*
 * Checks the preference store: typed values that come back as set, defaults for what is absent or
 * unreadable, notification of listeners, and import from a file. prefs() gives the shared store,
 * while a locally made EditorPreferences reads the same file afresh, so what a second store finds
 * shows what was written to disk. The import tests also work on the shared KeybindingManager and
 * reset it before they use it. Values in the shared store stay there after a test unless it
 * removes them.
 */
#include "outside/utility/EditorPreferences.h"
#include "outside/utility/KeybindingManager.h"

#include "OS/iFileManager.h"
#include "outside/utility/StringConversion.h"
#include "support/Files.h"
#include "support/Text.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using ZbTest::readFile;
using ZbTest::writeFile;

namespace {

std::string filePath()
{
   return ZbTest::narrow(EditorPreferences::getFilePath());
}

// Counts the notifications it hears.
class Counter
{
public:
   int handle(const NotifyMsg& message)
   {
      ++calls;
      lastName = message.getMessageName().c_str();
      return 0;
   }

   // The callback holds a pointer to this counter, so the registration must end first: declared
   // before its guard, the counter is destroyed after it.
   Zb::Ptr<iCallbackBase<int, NotifyMsg>> callback()
   {
      return Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new MethodCallback<Counter, NotifyMsg, int>(this, &Counter::handle));
   }

   int calls = 0;
   std::string lastName;
};

} // namespace

TEST(EditorPreferences, TypedValuesRoundTrip)
{
   EditorPreferences& p = prefs();
   p.setPreference("Cobaltrine window maximised", false);
   p.setPreference("Cobaltrine window titlebar", -7);
   p.setPreference("Cobaltrine window XY", WString(L"(10,20) caf\u00e9 \u2713"));
   p.setPreference("UI : Narrow", LightweightString<char>("plain"));

   // Each read is given a default other than the stored value, so a store that lost the value
   // could not pass.
   EXPECT_FALSE(p.getPreference("Cobaltrine window maximised", true));
   EXPECT_EQ(p.getPreference("Cobaltrine window titlebar", 1), -7);
   EXPECT_TRUE(p.getPreference("Cobaltrine window XY", L"") == L"(10,20) caf\u00e9 \u2713") << "wide text through UTF-8";
   EXPECT_STREQ(p.getPreference("UI : Narrow", "").c_str(), "plain");
}

TEST(EditorPreferences, LiteralDefaultsKeepTheirType)
{
   // A pointer converts to bool more readily than to a string: the text overloads must win.
   const WString wide = prefs().getPreference("ut1 never set", L"wide default");
   const LightweightString<char> narrow = prefs().getPreference("ut1 never set", "narrow default");
   EXPECT_TRUE(wide == L"wide default");
   EXPECT_STREQ(narrow.c_str(), "narrow default");

   prefs().setPreference("ut1 literal", L"set from a literal");
   EXPECT_TRUE(prefs().getPreference("ut1 literal", WString()) == L"set from a literal");
}

TEST(EditorPreferences, AbsentOrUnreadableValuesGiveTheDefault)
{
   EditorPreferences& p = prefs();
   EXPECT_TRUE(p.getPreference("ut1 absent", true));
   EXPECT_EQ(p.getPreference("ut1 absent", 42), 42);

   // Stored as text that is neither a number nor a truth value, so each typed read gives back its
   // own default: 5, true, then false.
   p.setPreference("ut1 words", "not a number");
   EXPECT_EQ(p.getPreference("ut1 words", 5), 5);
   EXPECT_TRUE(p.getPreference("ut1 words", true));
   EXPECT_FALSE(p.getPreference("ut1 words", false));
}

TEST(EditorPreferences, RemovePreferenceForgetsTheValue)
{
   EditorPreferences& p = prefs();
   p.setPreference("ut1 removed", 3);
   EXPECT_TRUE(p.hasPreference("ut1 removed"));
   EXPECT_TRUE(p.removePreference("ut1 removed"));
   EXPECT_FALSE(p.hasPreference("ut1 removed"));
   EXPECT_EQ(p.getPreference("ut1 removed", 9), 9);
   EXPECT_FALSE(p.removePreference("ut1 removed"));

   // Made after the removal, so its answer comes from the file and not from the memory of the
   // store used above.
   EditorPreferences reread;
   EXPECT_FALSE(reread.hasPreference("ut1 removed")) << "the removal reached the file";
}

TEST(EditorPreferences, EveryChangeReachesTheFileInTheUserDataFolder)
{
   prefs().setPreference("Show debug window", false);
   prefs().setPreference("ut1 persisted", WString(L"\u00fcber"));

   EXPECT_NE(filePath().find("/Preferences/EditorPreferences.json"), std::string::npos) << filePath();
   const std::string text = readFile(filePath());
   EXPECT_NE(text.find("\"Show debug window\""), std::string::npos) << text;

   EditorPreferences reread; // a fresh store reads the file
   EXPECT_FALSE(reread.getPreference("Show debug window", true));
   EXPECT_TRUE(reread.getPreference("ut1 persisted", L"") == L"\u00fcber");
}

TEST(EditorPreferences, ACorruptFileGivesDefaultsAndIsReplacedOnTheNextChange)
{
   // A first change makes sure that the folder exists before the file in it is overwritten
   // directly, past the store, with text that does not parse.
   prefs().setPreference("ut1 make the folder", 1);
   writeFile(filePath(), "{ this is not json");
   EditorPreferences store;
   EXPECT_EQ(store.getPreference("ut1 make the folder", 0), 0);

   // A store that could not read the file must still be able to write; its next change puts a
   // readable file in place of the bad one.
   store.setPreference("ut1 after corruption", 11);
   EditorPreferences reread;
   EXPECT_EQ(reread.getPreference("ut1 after corruption", 0), 11);
}

TEST(EditorPreferences, ConcurrentWritersLoseNoValue)
{
   EditorPreferences store;
   constexpr int kThreads = 4;
   constexpr int kEach = 25;
   std::vector<std::thread> threads;
   for (int t = 0; t < kThreads; ++t) {
      // The store is shared by reference and outlives the threads through the joins below; t is
      // copied, as the loop goes on changing it.
      threads.emplace_back([&store, t] {
         for (int i = 0; i < kEach; ++i)
            store.setPreference(LightweightString<char>(("ut1 thread " + std::to_string(t) + " " + std::to_string(i)).c_str()), i);
      });
   }
   for (std::thread& thread : threads)
      thread.join();

   // Thread number and index make 4 times 25, or 100, separate keys. A fresh read of the file must
   // find each one, and the default -1 differs from the stored values 0 to 24.
   EditorPreferences reread;
   for (int t = 0; t < kThreads; ++t)
      for (int i = 0; i < kEach; ++i)
         EXPECT_EQ(reread.getPreference(LightweightString<char>(("ut1 thread " + std::to_string(t) + " " + std::to_string(i)).c_str()), -1), i);
}

TEST(EditorPreferences, SharedPreferencesNotifyOnlyTheirKeysListeners)
{
   EditorPreferences store;
   Counter windows;
   Counter other;
   // Not const, unlike the other guard, because the test drops it below to end the registration.
   Zb::Ptr<Zb::Guard> windowsGuard = store.addListener(windows.callback(), "UI : Window Arrangement");
   const Zb::Ptr<Zb::Guard> otherGuard = store.addListener(other.callback(), "Show video tools");

   store.setPreference("UI : Window Arrangement", 1);
   EXPECT_EQ(windows.calls, 0) << "a plain set does not notify";

   store.setSharedPreference("UI : Window Arrangement", 0);
   EXPECT_EQ(windows.calls, 1);
   EXPECT_EQ(windows.lastName, "UI : Window Arrangement");
   EXPECT_EQ(other.calls, 0);
   EXPECT_EQ(store.getPreference("UI : Window Arrangement", -1), 0) << "the value is stored before listeners hear";

   windowsGuard = nullptr;
   store.setSharedPreference("UI : Window Arrangement", 1);
   EXPECT_EQ(windows.calls, 1) << "a released guard ends the registration";
}

namespace {

// A keyboard set file of the test's own; its path.
std::string writeSet(const std::string& name, const std::string& bytes)
{
   return writeFile(ZbTest::homeFile("sets/" + name), bytes);
}

constexpr uint32_t kCtrlK = 0x0200004B;

} // namespace

TEST(EditorPreferences, ImportFromTakesTheValuesAndKeyBindingsItIsAskedFor)
{
   KeybindingManager::instance()->resetToDefault();
   // One key code is written in hexadecimal and one in decimal; the hexadecimal one is the same
   // number as kCtrlK, by which the binding is looked up.
   const std::string path = writeSet("studio.prefs", R"({"Import : studio colour": "warm", "Key : 0x0200004B": "ShowBins",
                                                         "Key : 112": "PlayForward"})");
   struct Row
   {
      unsigned flags;
      bool valueTaken;
      bool keysBound;
   };
   // Flag 1 asks for the values and flag 2 for the key bindings, so 3 takes both; the file is the
   // same each time.
   for (const Row row : {Row{1, true, false}, Row{2, false, true}, Row{3, true, true}}) {
      // Both stores are shared, so what one row imported has to go before the next, or the row
      // with flag 2 would still find the value taken with flag 1.
      prefs().removePreference("Import : studio colour");
      KeybindingManager::instance()->resetToDefault();
      EXPECT_TRUE(prefs().importFrom(ZbTest::wide(path), row.flags));
      EXPECT_EQ(prefs().hasPreference("Import : studio colour"), row.valueTaken) << "flags " << row.flags;
      const LightweightString<char> bound = KeybindingManager::instance()->findCommandBoundToKey(0, kCtrlK, 0);
      EXPECT_EQ(std::string(bound.c_str()), row.keysBound ? "ShowBins" : "") << "flags " << row.flags;
      EXPECT_EQ(std::string(KeybindingManager::instance()->findCommandBoundToKey(0, 112, 0).c_str()),
                row.keysBound ? "PlayForward" : "");
   }
   EXPECT_FALSE(prefs().hasPreference("Key : 0x0200004B")) << "bindings are not kept as preferences";
   KeybindingManager::instance()->resetToDefault();
   prefs().removePreference("Import : studio colour");
}

TEST(EditorPreferences, ImportFromRefusesAFileNotOfOurFormWholeAndChangesNothing)
{
   KeybindingManager::instance()->resetToDefault();
   prefs().setPreference("Import : kept", "before");
   // The filler alone is as long as the limit, so the key and quotes around it push the file over.
   const std::string big = "{\"Import : kept\": \"" + std::string(EditorPreferences::kImportLimit, 'x') + "\"}";
   // Where a row pairs a good member with a bad one, the good one comes first, so a reader that
   // applied members as it met them would already have changed the kept value to "after".
   const struct
   {
      const char* name;
      std::string bytes;
   } rows[] = {
      {"not JSON", "Import : kept = after"},
      {"an array", R"(["Import : kept", "after"])"},
      {"a number value", R"({"Import : kept": "after", "Import : count": 3})"},
      {"a key code that is no number", R"({"Import : kept": "after", "Key : Ctrl+K": "ShowBins"})"},
      {"a key code too large", R"({"Import : kept": "after", "Key : 0x1FFFFFFFF": "ShowBins"})"},
      {"a binding to no command", R"({"Import : kept": "after", "Key : 75": ""})"},
      {"over 1 MiB", big},
   };
   for (const auto& row : rows) {
      const std::string path = writeSet("bad.prefs", row.bytes);
      EXPECT_FALSE(prefs().importFrom(ZbTest::wide(path), 3)) << row.name;
      EXPECT_EQ(std::string(prefs().getPreference("Import : kept", "").c_str()), "before") << row.name;
      EXPECT_EQ(std::string(KeybindingManager::instance()->findCommandBoundToKey(0, 75, 0).c_str()), "") << row.name;
   }
   EXPECT_FALSE(prefs().importFrom(ZbTest::wide(ZbTest::homeFile("sets/missing.prefs")), 3));
   prefs().removePreference("Import : kept");
}
