/*
 * Checks that HintManager copes with threads: it can be made on one thread while another records
 * actions, and an action recorded on a worker is answered only once the user-interface thread runs
 * its pending calls.
 */
#include "outside/editing/VobManager.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/toolkit/HintWindow.h"
#include "outside/utility/EditorPreferences.h"
#include "project/guide/HintManager.h"

#include "support/ToolkitFixture.h"
#include "support/Widgets.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

class HintManagerStart : public ZbTest::ToolkitFixture
{
protected:
   // The hint window is closed before the base fixture tears down the toolkit it belongs to.
   void TearDown() override
   {
      HintWindow::shutdown();
      ToolkitFixture::TearDown();
   }
};

// The program makes the manager on its background start-up thread while the user interface
// already records actions and focus changes.
TEST_F(HintManagerStart, TheManagerIsMadeOnAnotherThreadWhileActionsAreRecorded)
{
   std::atomic<HintManager*> made{nullptr};
   std::thread startUp([&made] { made = HintManager::instance(); });
   for (int i = 0; i < 100; ++i) {
      GlobManager::instance()->recordAction(99, WidgetPosition());
      VobManager::machineNotifier().issueNotification(NotifyMsg(), VobManager::focusChangeMsgType_);
   }
   // The thread writes to a local variable by reference, so it must be joined before that variable
   // is read or goes away.
   startUp.join();
   Glib::runPendingCalls();
   EXPECT_EQ(made.load(), HintManager::instance()) << "one manager";
}

TEST_F(HintManagerStart, AnActionRecordedOnAnotherThreadIsAnsweredOnTheUserInterfaceThread)
{
   HintManager::instance()->setHintsEnabled(true, true);
   // The hint needs text, as one with an empty string is refused.
   addResourceString(11472, L"Select a clip to see it");
   std::thread worker([] {
      WidgetPosition loose;
      loose.relativity = eNotRelative;
      GlobManager::instance()->recordAction(0, loose);
   });
   // Joining first makes sure the action has been recorded, so the missing window below means a
   // deferred answer and not a late worker.
   worker.join();
   EXPECT_EQ(ZbTest::findWidget("HintWindow"), nullptr) << "nothing yet: the answer waits for the user-interface thread";
   EXPECT_TRUE(ZbTest::pumpUntil([] { return ZbTest::findWidget("HintWindow") != nullptr; }));
}
