/*
 * Checks how key presses find and run commands, and how keys are spelled for the user. The fixture
 * registers two commands with default keys in the shared command map; the manager then answers
 * from those defaults and from the bindings a test adds on top. The commands append their names to
 * a shared list, which shows what tryKey really ran. The two plain tests do without the fixture:
 * one watches the manager's creation in a fresh process, the other names keys.
 */
#include "outside/utility/KeybindingManager.h"
#include "outside/utility/KeyToString.h"

#include "outside/utility/CommandMap.h"
#include "outside/utility/Journal.h"
#include "Zb/NotifierBase.h"
#include "support/FreshProcess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr uint32_t kExitDefaultKey = 0x04000007;
constexpr uint32_t kF5 = 0x0800003F;

// The fixture does not empty this list, and the tryKey test compares it whole, so another test
// that runs commands in the same process has to clear it.
std::vector<std::string> calls;

void exitApp() { calls.push_back("ExitApp"); }
void play() { calls.push_back("Play"); }

// A keyboard record shaped like the toolkit's.
struct Keyboard
{
   uint32_t key = 0;
   uint32_t modifiers = 0;
};

class KeybindingManagerTest : public ::testing::Test
{
protected:
   void SetUp() override
   {
      CommandMap* map = CommandMap::instance();
      map->registerCommand(CommandMapRec("ExitApp", Cmd::Function(exitApp), Cmd::Presentation(), eCmdScopeGlobal,
                                         MapItem(0, 0x80000000, kExitDefaultKey, 0)));
      // Just the space of the first item is expected to work as a key; the second item shows that
      // a further default does not bind.
      map->registerCommand(CommandMapRec("Play", Cmd::Function(play), Cmd::Presentation(), eCmdScopeGlobal,
                                         std::vector<MapItem>{MapItem(0, 0, ' '), MapItem(1, 0, 'p')}));
   }

   KeybindingManager* keys_ = KeybindingManager::instance();
};

} // namespace

TEST_F(KeybindingManagerTest, FindsTheCommandOfADefaultKeyInForceByItsKeyCode)
{
   const struct
   {
      uint32_t companion;
      uint32_t key;
      const char* command;
   } cases[] = {
      {0, kExitDefaultKey, "ExitApp"}, // the companion key is not compared
      {0x80000000, kExitDefaultKey, "ExitApp"},
      {0, ' ', "Play"},
      {0, 'p', ""}, // recorded, not in force
      {0, 0, ""},   // the empty item's code binds nothing
      {0, kF5, ""},
   };
   for (const auto& c : cases)
      EXPECT_EQ(std::string(keys_->findCommandBoundToKey(c.companion, c.key, 0).c_str()), c.command)
         << "key " << std::hex << c.key;
}

TEST_F(KeybindingManagerTest, ABoundKeyRunsItsCommandAndDefaultsStayUntilTakenOrReset)
{
   // F5 is a key without a command and the space is Play's default, so the two bindings cover a
   // key that is added and one that is taken over.
   keys_->bindKey(ComplexKeyboardEvent(0, kF5), "ExitApp");
   keys_->bindKey(ComplexKeyboardEvent(0, ' '), "ExitApp");
   EXPECT_EQ(std::string(keys_->findCommandBoundToKey(ComplexKeyboardEvent(0, kF5)).c_str()), "ExitApp");
   EXPECT_EQ(std::string(keys_->findCommandBoundToKey(0, kExitDefaultKey, 0).c_str()), "ExitApp")
      << "the default key asks as well";
   EXPECT_EQ(std::string(keys_->findCommandBoundToKey(0, ' ', 0).c_str()), "ExitApp") << "the binding takes Play's key";
   // The expected order is the two bound keys as they were bound, then the default with its
   // companion key.
   EXPECT_EQ(keys_->getKeysAssignedToCommand("ExitApp"),
             (std::vector<ComplexKeyboardEvent>{{0, kF5}, {0, ' '}, {0x80000000, kExitDefaultKey}}));
   EXPECT_TRUE(keys_->getKeysAssignedToCommand("Play").empty());

   // The manager outlives the test, so the reset also keeps these bindings from later tests, which
   // expect the space to run Play and F5 to run nothing.
   keys_->resetToDefault();
   EXPECT_EQ(std::string(keys_->findCommandBoundToKey(0, ' ', 0).c_str()), "Play");
   EXPECT_TRUE(keys_->findCommandBoundToKey(0, kF5, 0).empty());
}

TEST_F(KeybindingManagerTest, TryKeyRunsTheCommandOnThePressOnly)
{
   EXPECT_TRUE(keys_->tryKey(ComplexKeyboardEvent(0, ' '), KeybindingManager::eKeyPressed));
   EXPECT_TRUE(keys_->tryKey(ComplexKeyboardEvent(0, ' '), KeybindingManager::eOtherKeyEvent))
      << "the release belongs to the command too";
   EXPECT_FALSE(keys_->tryKey(ComplexKeyboardEvent(0, kF5), KeybindingManager::eKeyPressed));
   Keyboard keyboard;
   // The record has no companion field, so ExitApp must be found without the 0x80000000 it was
   // registered with.
   keyboard.key = kExitDefaultKey;
   EXPECT_TRUE(keys_->tryKey(keyboard, KeybindingManager::eKeyPressed)) << "the toolkit's keyboard part";
   // Three events were claimed but two commands ran: the release did not run Play a second time.
   EXPECT_EQ(calls, (std::vector<std::string>{"Play", "ExitApp"}));
}

// The manager is made once per process, possibly by an earlier test: its creation is seen in a
// fresh run of the test program.
TEST(KeybindingManager, ItsCreationIsJournalledOnce)
{
   ZbTest::inFreshProcess([] {
      KeybindingManager* first = KeybindingManager::instance();
      EXPECT_EQ(KeybindingManager::instance(), first);
      EXPECT_EQ(Journal::count("KeybindingManager::instance"), 1u);
      NotifierBase::registerCommands();
      EXPECT_EQ(Journal::lines().back(), "NotifierBase::registerCommands");
   });
}

TEST(KeybindingManager, KeysAreNamedAsTheUserReadsThem)
{
   // The high bits hold modifiers and the low ones the key: 0x0200004B is 0x02000000 with 0x4B,
   // the code of K, and reads Super+K. 0x70 is also the character code of p, but with 0x08000000
   // set it is no character; having no name, it falls back to its decimal number, 112.
   const struct
   {
      uint32_t key;
      const wchar_t* name;
   } rows[] = {
      {'k', L"K"},
      {0x0200004B, L"Super+K"},
      {0x02000000, L"Super"},
      {0x01000000 | 0x04000000 | '1', L"Alt+Shift+1"},
      {0x00100000 | 13, L"Ctrl+Return"},
      {kF5, L"F5"},
      {0x08000000 | 0x70, L"Key 112"},
      {32, L"Space"},
      {0, L""},
   };
   for (const auto& row : rows)
      EXPECT_EQ(std::wstring(keyToString(ComplexKeyboardEvent(0, row.key)).c_str()), row.name) << std::hex << row.key;
}
