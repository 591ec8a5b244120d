/*
 * Drives the automation service as a client would and checks which widget events reach the
 * client's handler, in what order and on which thread. Forwarding needs both a getRootWidget call,
 * which starts the listening, and a handler; the tests leave one out only where that is the point.
 * A creation arrives after Glib::runPendingCalls, while moves and removals made on this thread
 * arrive at once. Events notified on another thread wait for the pump too, and are dropped if
 * their widget or the service has gone by then.
 */
#include "UIAutomationTestSupport.h"
#include "outside/toolkit/Button.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/toolkit/UIThreadCallback.h"
#include "outside/utility/Shutdown.h"
#include "support/FreshProcess.h"
#include "uif/shell/automation/UIAutomation.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using ZbTest::AutomationFixture;
using ZbTest::idOf;

namespace {

// The client's side: every call, in order, as text.
class Recorder : public iUIAutomation::iWidgetEventHandler
{
public:
   // A null widget is written down as "created null" instead of being asked for its identity, so
   // it shows up in the compared list.
   void widgetCreated(Zb::Ptr<iUIAutomation::iWidget> widget) override
   {
      calls.push_back("created " + std::string(widget ? widget->getID().c_str() : "null"));
      lastCreated = widget;
   }
   void widgetRemoved(LightweightString<char> id, LightweightString<char> parentId) override
   {
      calls.push_back("removed " + std::string(id.c_str()) + " " + parentId.c_str());
   }
   void widgetMoved(LightweightString<char> id) override { calls.push_back("moved " + std::string(id.c_str())); }

   std::vector<std::string> calls;
   Zb::Ptr<iUIAutomation::iWidget> lastCreated;
};

class UIAutomationTest : public AutomationFixture
{
protected:
   void SetUp() override
   {
      AutomationFixture::SetUp();
      automation_ = Zb::Ptr<UIAutomation>(new UIAutomation);
   }
   // The service goes before the base class tears down, so nothing that happens to widgets there
   // reaches recorder_. It is called here without a null check, so a test that resets automation_
   // must put a new service in its place before it ends.
   void TearDown() override
   {
      automation_->setEventHandler(nullptr);
      automation_.reset();
      AutomationFixture::TearDown();
   }

   Zb::Ptr<UIAutomation> automation_;
   Recorder recorder_;
};

} // namespace

TEST_F(UIAutomationTest, TheRootIsOneElementAndRepeatedRequestsListenOnce)
{
   const Zb::Ptr<iUIAutomation::iWidget> first = automation_->getRootWidget();
   const Zb::Ptr<iUIAutomation::iWidget> second = automation_->getRootWidget();
   ASSERT_TRUE(first);
   EXPECT_EQ(first.get(), second.get()) << "the factory keeps one root element";
   EXPECT_STREQ(second->getID().c_str(), "RootCanvasWrapperID");

   automation_->setEventHandler(&recorder_);
   Glob* glob = new Glob(10, 10);
   Glib::runPendingCalls();
   // A second listener, added by the second root request, would put the same creation in the list
   // twice.
   EXPECT_EQ(recorder_.calls, std::vector<std::string>{"created " + idOf(glob)}) << "one listener, one call";
}

TEST_F(UIAutomationTest, WidgetEventsReachTheHandlerWithTheirIdentities)
{
   automation_->getRootWidget();
   automation_->setEventHandler(&recorder_);
   Glob* top = new Glob(100, 100);
   Glob* child = new Glob(10, 10, top);
   // Both identities are taken as text now, because the widgets cannot be asked once top is
   // deleted.
   const std::string topId = idOf(top);
   const std::string childId = idOf(child);
   EXPECT_TRUE(recorder_.calls.empty()) << "a creation is told once the widget is whole, at the next turn";
   Glib::runPendingCalls();
   child->setPos(3, 4);
   // The child goes with its parent. The parent's removal is told first, and the child's still
   // names the parent it had.
   delete top;

   const std::vector<std::string> expected = {
      "created " + topId,
      "created " + childId,
      "moved " + childId,
      "removed " + topId + " RootCanvasWrapperID",
      "removed " + childId + " " + topId,
   };
   EXPECT_EQ(recorder_.calls, expected);
}

TEST_F(UIAutomationTest, ACreatedWidgetIsAnnouncedAsItsOwnKindUnlessItWentFirst)
{
   automation_->getRootWidget();
   automation_->setEventHandler(&recorder_);
   GlobCreationInfo info;
   info.width = 40;
   info.height = 20;
   Button* button = new Button(UIString(L"OK"), info);
   delete new Glob(10, 10); // gone before its announcement
   // Drops the removal told when the widget was deleted, so that the list holds only what the pump
   // adds.
   recorder_.calls.clear();
   Glib::runPendingCalls();
   ASSERT_EQ(recorder_.calls, std::vector<std::string>{"created " + idOf(button)});
   ASSERT_TRUE(recorder_.lastCreated);
   // While the base constructor runs, a Button is still only a Glob to any check of its type. Its
   // kind can be told only once construction is over, which is why the announcement waits for the
   // next turn.
   EXPECT_EQ(recorder_.lastCreated->getRole(), int(iUIAutomation::eButton)) << "the button's own element";
   delete button;
}

TEST_F(UIAutomationTest, EventsAreDroppedWithoutAHandlerOrForWidgetsThatCannotBePicked)
{
   automation_->getRootWidget();
   delete new Glob(10, 10); // no handler yet

   automation_->setEventHandler(&recorder_);
   Glob* hidden = new Glob(10, 10);
   // From here on the widget is not pickable, so neither its move nor its removal may add a line.
   recorder_.calls.clear();
   hidden->setPickable(false);
   hidden->setPos(5, 5);
   delete hidden;

   // This notification carries text and no widget. The listener has to let it pass without calling
   // the handler.
   GlobManager::instance()->issueNotification(NotifyMsg(LightweightString<char>("no payload")),
                                              NotifyMsgTypeDictionary::instance().generalType());
   EXPECT_TRUE(recorder_.calls.empty()) << "only pickable widgets' events are forwarded";
}

TEST_F(UIAutomationTest, NothingIsForwardedBeforeTheFirstRootRequest)
{
   automation_->setEventHandler(&recorder_);
   delete new Glob(10, 10);
   EXPECT_TRUE(recorder_.calls.empty());
}

// The shut-down is for good: the tests that run it go to a fresh run of the test program.
TEST_F(UIAutomationTest, TheShutDownStopsTheForwardingAndForgetsTheHandler)
{
   ZbTest::inFreshProcess([this] {
      automation_->getRootWidget();
      automation_->setEventHandler(&recorder_);
      Shutdown::executeCallbacks(0);
      EXPECT_EQ(automation_->eventHandler(), nullptr);

      // Setting the handler again is not enough, since the listener went too. A removal would be
      // recorded at once, without a pump, so the empty list below is real proof.
      automation_->setEventHandler(&recorder_);
      delete new Glob(10, 10);
      EXPECT_TRUE(recorder_.calls.empty()) << "the listener went with the shut-down";

      automation_->getRootWidget();
      Glob* glob = new Glob(10, 10);
      Glib::runPendingCalls();
      EXPECT_EQ(recorder_.calls, std::vector<std::string>{"created " + idOf(glob)}) << "a later request listens again";
   });
}

TEST_F(UIAutomationTest, AnEventCarriedFromAnotherThreadIsDroppedWhenItsWidgetWentMeanwhile)
{
   automation_->getRootWidget();
   automation_->setEventHandler(&recorder_);
   Glob* kept = new Glob(10, 10);
   Glob* gone = new Glob(10, 10);
   // Announces both creations now, so that the lists checked later can hold only moves.
   Glib::runPendingCalls();
   recorder_.calls.clear();
   std::thread([&] {
      GlobManager::instance()->notify(GlobManager::eGlobMoved, kept);
      GlobManager::instance()->notify(GlobManager::eGlobMoved, gone);
   }).join();
   EXPECT_TRUE(recorder_.calls.empty()) << "carried to the user-interface thread, not called on the notifying one";

   delete gone;
   // Deleting the widget on this thread records its removal at once. Clearing that leaves only
   // what the two carried events add.
   recorder_.calls.clear();
   Glib::runPendingCalls();
   EXPECT_EQ(recorder_.calls, std::vector<std::string>{"moved " + idOf(kept)}) << "the deleted widget is not read";
}

TEST_F(UIAutomationTest, ACarriedEventIsDroppedWhenTheServiceWentMeanwhile)
{
   automation_->getRootWidget();
   automation_->setEventHandler(&recorder_);
   Glob* glob = new Glob(10, 10);
   recorder_.calls.clear();
   std::thread([&] { GlobManager::instance()->notify(GlobManager::eGlobMoved, glob); }).join();
   // Two calls are waiting at this point, the announcement of the creation and the carried move,
   // as nothing has been pumped since the widget was made. Both have to notice that the service is
   // gone.
   automation_.reset();
   Glib::runPendingCalls();
   EXPECT_TRUE(recorder_.calls.empty());
   automation_ = Zb::Ptr<UIAutomation>(new UIAutomation);
}

TEST_F(UIAutomationTest, TheShutDownCallbackOfAServiceThatWentDoesNothing)
{
   ZbTest::inFreshProcess([this] {
      automation_->getRootWidget();
      automation_.reset();
      Shutdown::executeCallbacks(0); // must not reach the freed service
      automation_ = Zb::Ptr<UIAutomation>(new UIAutomation);
      // Getting here is the whole check: the callback registered by the first service ran after
      // that service was freed, and did nothing.
      SUCCEED();
   });
}
