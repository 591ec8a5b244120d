/*
 * Exercises the command map through its one shared instance: commands are registered under a name,
 * looked up and called, and the functions they run append a line to calls. Records outlive the
 * test that made them, so the tests use names of their own and look only at those. A test that
 * checks calls clears it first, as the list is shared by all of them.
 */
#include "outside/utility/CommandMap.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<std::string> calls;

// Writes down the call type and data word it was given, so that a test can see which of them the
// map passed on and which it replaced.
void withContext(const Cmd::Context& context)
{
   calls.push_back("context " + std::to_string(context.callType_) + " " + std::to_string(context.data_));
}

void withoutContext() { calls.push_back("contextless"); }

void loadTime() { calls.push_back("load time"); }

// Registered while the test program loads, as a library's file-scope registrar does.
const CommandRegistrar registrar("LoadTimeTest", loadTime, UIString(), UIString(), eCmdScopeGlobal);

} // namespace

TEST(CommandMap, AFileScopeRegistrarRegistersAsTheProgramLoads)
{
   calls.clear();
   CommandMapRec rec;
   // Asserted, not just expected, because the checks below read rec, which a successful lookup
   // fills.
   ASSERT_TRUE(CommandMap::instance()->findCommand("LoadTimeTest", rec));
   EXPECT_EQ(rec.scope_, 2u);
   EXPECT_EQ(rec.presentation_.name_.getResId(), kNoResId);
   EXPECT_EQ(rec.presentation_.group_.getResId(), kNoResId) << "a registrar gives no group text";
   ASSERT_EQ(rec.defaultKeys_.size(), 1u);
   EXPECT_EQ(rec.defaultKeys_[0].flag_, 1) << "the empty item binds no key";
   EXPECT_EQ(rec.defaultKeys_[0].key_, ComplexKeyboardEvent());
   EXPECT_TRUE(CommandMap::instance()->callCommand("LoadTimeTest", Cmd::Context()));
   EXPECT_EQ(calls, (std::vector<std::string>{"load time"}));
}

TEST(CommandMap, CallsTheFunctionWithItsDataWordOrThroughTheRedirector)
{
   calls.clear();
   CommandMap* map = CommandMap::instance();
   map->registerCommand(CommandMapRec("Nudge", Cmd::Function(withContext, 10)));
   // The address of withoutContext travels as the 64-bit data word, and the redirector turns it
   // back into a call without a context. Plain, below, registers the same function directly; both
   // ways have to end in the same call.
   map->registerCommand(CommandMapRec("ExitApp",
                                      Cmd::Function(Cmd::Function::contextlessCommandRedirector,
                                                    reinterpret_cast<uint64_t>(&withoutContext)),
                                      Cmd::Presentation(UIString(10432), UIString(10402)), eCmdScopeGlobal,
                                      MapItem(0, 0x80000000, 0x04000007, 0)));
   map->registerCommand(CommandMapRec("Plain", Cmd::Function(withoutContext)));

   // The caller passes call type 1 and data 99; the record was registered with 10, so the function
   // sees 1 and 10.
   EXPECT_TRUE(map->callCommand("Nudge", Cmd::Context(Cmd::eStartCall, nullptr, 99)));
   EXPECT_TRUE(map->callCommand("ExitApp", Cmd::Context()));
   EXPECT_TRUE(map->callCommand("Plain", Cmd::Context()));
   EXPECT_FALSE(map->callCommand("exitapp", Cmd::Context())) << "names are exact";
   EXPECT_EQ(calls, (std::vector<std::string>{"context 1 10", "contextless", "contextless"}))
      << "the registered data word replaces the caller's";

   CommandMapRec exit;
   ASSERT_TRUE(map->findCommand("ExitApp", exit));
   EXPECT_EQ(exit.presentation_.name_.getResId(), 10432u);
   EXPECT_EQ(exit.presentation_.group_.getResId(), kNoResId);
   ASSERT_EQ(exit.defaultKeys_.size(), 1u);
   EXPECT_EQ(exit.defaultKeys_[0].key_, ComplexKeyboardEvent(0x80000000, 0x04000007, 0));
   EXPECT_TRUE(exit.defaultKeys_[0].inForce());
}

TEST(CommandMap, KeepsOneRecordPerNameInFirstRegistrationOrder)
{
   CommandMap* map = CommandMap::instance();
   map->registerCommand(CommandMapRec("A", Cmd::Function(withoutContext)));
   map->registerCommand(CommandMapRec("B", Cmd::Function(withContext, 1), Cmd::Presentation(), 0,
                                      std::vector<MapItem>{}));
   // Same name as the first record, so A changes to scope 3 with two keys while its place ahead of
   // B stays.
   map->registerCommand(CommandMapRec("A", Cmd::Function(withContext, 2), Cmd::Presentation(), 3,
                                      std::vector<MapItem>{MapItem(0, 0, 'a'), MapItem(1, 0, 'b')}));

   std::vector<std::string> names;
   // The map also holds commands from other tests and from load time, so only these two names are
   // picked out.
   for (const CommandMapRec& rec : map->getCommands())
      if (rec.name_ == "A" || rec.name_ == "B")
         names.push_back(rec.name_.c_str());
   EXPECT_EQ(names, (std::vector<std::string>{"A", "B"}));

   CommandMapRec a;
   ASSERT_TRUE(map->findCommand("A", a));
   EXPECT_EQ(a.scope_, 3u) << "the later registration replaces the record";
   EXPECT_EQ(a.defaultKeys_.size(), 2u);
   CommandMapRec b;
   ASSERT_TRUE(map->findCommand("B", b));
   ASSERT_EQ(b.defaultKeys_.size(), 1u) << "no keys given: the empty item";
   EXPECT_FALSE(b.defaultKeys_[0].inForce());
   EXPECT_FALSE(map->exists("C"));
}

TEST(CommandMap, ACommandCalledBeforeRunsItsNewFunctionOnceRegisteredAgain)
{
   calls.clear();
   CommandMap* map = CommandMap::instance();
   map->registerCommand(CommandMapRec("Swap", Cmd::Function(withContext, 1)));
   // Joined before it returns, so the two threads do not write to calls at the same time.
   const auto callOnAThread = [map] { std::thread([map] { map->callCommand("Swap", Cmd::Context()); }).join(); };
   // Called here and on another thread before each change.
   map->callCommand("Swap", Cmd::Context());
   callOnAThread();
   map->registerCommand(CommandMapRec("Swap", Cmd::Function(withContext, 2)));
   map->callCommand("Swap", Cmd::Context());
   map->registerCommand(CommandMapRec("Swap", Cmd::Function(withoutContext)));
   map->callCommand("Swap", Cmd::Context());
   callOnAThread();
   // Data word 1 twice, from both threads; 2 once, as only the test's own thread calls it; then
   // the contextless function from both.
   EXPECT_EQ(calls, (std::vector<std::string>{"context 0 1", "context 0 1", "context 0 2", "contextless", "contextless"}));
}
