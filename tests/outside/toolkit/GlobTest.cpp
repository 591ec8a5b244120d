/*
 * Checks the toolkit's widget tree, handles, placement, notifications and event dispatch by
 * building small trees of live widgets under the shared root canvas and reading back what the
 * toolkit did. Deleting a widget takes its whole subtree with it, so a test that cleans up by hand
 * deletes just the topmost widget. Small helper widgets record the events they get and return a
 * fixed answer, which makes the path of a dispatch visible: zero passes the event on to the
 * parent, anything else ends it. State that would outlast a test, such as the root's size or the
 * registered types, is put back by a scope guard.
 */
#include "support/ActionRecorder.h"
#include "support/ToolkitFixture.h"
#include "OS/iEventHandler.h"
#include "outside/toolkit/Button.h"
#include "outside/toolkit/GlobHandle.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/toolkit/StandardPanel.h"
#include "outside/toolkit/UIThreadCallback.h"

#include "support/OnExit.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using ZbTest::ToolkitFixture;

namespace {

// The tree links canvases, not widgets, so each canvas is turned back into its widget. The result
// can then be compared with a plain list in one expectation, order included.
std::vector<Glob*> walk(const Canvas* canvas, bool oldestFirst)
{
   std::vector<Glob*> out;
   auto add = [&](Canvas* c) { out.push_back(canvas_to_glob(c)); };
   if (oldestFirst)
      canvas_walk_children_oldest_first(canvas, add);
   else
      canvas_walk_children(canvas, add);
   return out;
}

// Records what the widget manager tells, with whether the widget was still known then.
class EventRecorder
{
public:
   EventRecorder()
   {
      // The callback is bound to this object's address, so a recorder must stay where it was built
      // for as long as it listens.
      guard_ = GlobManager::instance()->addListener(
         Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new MethodCallback<EventRecorder, NotifyMsg, int>(this, &EventRecorder::heard)),
         NotifyMsgTypeDictionary::instance().generalType());
   }

   int heard(const NotifyMsg& message)
   {
      const Zb::Ptr<GlobManager::GlobEvent> event = message.getData<GlobManager::GlobEvent>();
      // Whether the pointer is good has to be asked here, inside the notification. Once the
      // deletion is over the answer would be false for every deleted widget.
      if (event)
         events.push_back({event->type_, event->glob_, event->stamp_, is_good_glob_ptr(event->glob_)});
      return 0;
   }

   struct Heard
   {
      int type;
      // May dangle once the widget is deleted, so tests only compare it and never read through it.
      // The stamp beside it is a copy and stays usable.
      Glob* glob;
      IdStamp stamp;
      bool alive;
   };
   std::vector<Heard> events;

private:
   // Declared after the list of events, so it is destroyed before it and the listener's guard goes
   // while the list still exists.
   Zb::Ptr<Zb::Guard> guard_;
};

// Keeps the type of each event it is handed and gives the same answer every time, so a test can
// tell both who was asked and whose answer came back from dispatch.
class Counting : public Glob
{
public:
   Counting(int w, int h, Glob* parent, int answer) : Glob(w, h, parent), answer_(answer) {}
   int handleEvent(Event& event) override
   {
      seen.push_back(event.type_);
      // Overwritten by each event, so it holds the position from the latest one only.
      lastLocal = event.mouse_.local;
      return answer_;
   }
   std::vector<uint32_t> seen;
   XY<int> lastLocal;

private:
   int answer_;
};

} // namespace

// Tree ---------------------------------------------------------------------------------------------------

TEST_F(ToolkitFixture, ChildrenAreLinkedOldestToNewestAndWalkedBothWays)
{
   Glob* parent = new Glob(100, 100);
   Glob* a = new Glob(10, 10, parent);
   Glob* b = new Glob(10, 10, parent);
   Glob* c = new Glob(10, 10, parent);

   EXPECT_EQ(walk(parent->canvas(), true), (std::vector<Glob*>{a, b, c}));
   EXPECT_EQ(walk(parent->canvas(), false), (std::vector<Glob*>{c, b, a})) << "front-most first";
   EXPECT_EQ(parent->children(), (std::vector<Glob*>{a, b, c}));
   EXPECT_EQ(a->canvas()->nextSibling(), b->canvas());
   EXPECT_EQ(c->canvas()->prevSibling(), b->canvas());
   EXPECT_EQ(a->canvas()->prevSibling(), nullptr);
   EXPECT_EQ(b->parent(), parent);
   EXPECT_EQ(parent->parent(), nullptr) << "a top-level widget has no parent widget";
   EXPECT_EQ(parent->canvas()->parent(), glib_rootcanvas());

   // Removing the middle child shows that both neighbours are joined up again. The parent's
   // deletion at the end then takes the two that remain.
   delete b;
   EXPECT_EQ(a->canvas()->nextSibling(), c->canvas()) << "unlinked from the middle";
   EXPECT_EQ(walk(parent->canvas(), true), (std::vector<Glob*>{a, c}));
   delete parent;
}

TEST_F(ToolkitFixture, DeletingAWidgetDeletesItsSubtreeAndForgetsEveryPointer)
{
   Glob* parent = new Glob(100, 100);
   Glob* child = new Glob(10, 10, parent);
   Glob* grandchild = new Glob(5, 5, child);
   // The focus is put on the deepest widget, so it has to be dropped by a deletion that started
   // two levels higher.
   grandchild->claimKbdFocus();
   ASSERT_TRUE(is_good_glob_ptr(grandchild));
   // Built from the stamp rather than the pointer, so it can still be asked after the widget is
   // gone.
   const EventHandlerExistenceCheck check(grandchild->idStamp());
   ASSERT_TRUE(check.exists());

   delete parent;
   EXPECT_FALSE(is_good_glob_ptr(parent));
   EXPECT_FALSE(is_good_glob_ptr(child));
   EXPECT_FALSE(is_good_glob_ptr(grandchild));
   EXPECT_FALSE(check.exists());
   EXPECT_EQ(get_kbd_focus(), nullptr) << "the focus does not dangle";
   // The parent was the only top-level widget, so the root must be left with no child at all.
   EXPECT_EQ(glib_rootcanvas()->firstChild(), nullptr);
   EXPECT_FALSE(is_good_glob_ptr(nullptr));
}

TEST_F(ToolkitFixture, EveryWidgetGetsItsOwnStamp)
{
   // Widgets without a parent can live on the stack, since no other widget will delete them.
   Glob a(1, 1);
   Glob b(1, 1);
   EXPECT_FALSE(a.idStamp().isNull());
   EXPECT_NE(a.idStamp(), b.idStamp());
}

// Handles ----------------------------------------------------------------------------------------------

TEST_F(ToolkitFixture, AHandleIsValidOnlyForTheWidgetItWasSetOn)
{
   // The handle is declared for the base class but holds a button, so the typed getters have to go
   // by the real class of the widget.
   GlobHandle<Glob> handle(new Button(GlobCreationInfo(10, 10)));
   ASSERT_TRUE(handle.valid());
   EXPECT_NE(handle.getTyped<Button>(), nullptr);
   EXPECT_EQ(handle.getTyped<StandardPanel>(), nullptr) << "wrong class";

   // The raw pointer is used to delete the widget without telling the handle, which must then find
   // out by itself.
   Glob* widget = handle.get();
   delete widget;
   EXPECT_FALSE(handle.valid());
   EXPECT_EQ(handle.get(), nullptr);
   EXPECT_EQ(handle.getTyped<Button>(), nullptr);
   handle.deleteGlob(); // nothing to delete: no crash, no double free
   EXPECT_EQ(handle.get(), nullptr);
}

TEST_F(ToolkitFixture, DeleteThroughAHandleAndOwningHandlesDeleteWhenTheyGo)
{
   Glob* a = new Glob(10, 10);
   GlobHandle<Glob> handle(a);
   handle.deleteGlob();
   EXPECT_FALSE(is_good_glob_ptr(a));

   Glob* owned = new Glob(10, 10);
   {
      GlobHandle<Glob> owner(owned, true);
      // The copy is destroyed before the owner. If copying passed ownership on, both would try to
      // delete the same widget.
      GlobHandle<Glob> copy(owner);
      EXPECT_FALSE(copy.isOwning()) << "copies never own";
   }
   EXPECT_FALSE(is_good_glob_ptr(owned));

   Glob* kept = new Glob(10, 10);
   {
      GlobHandle<Glob> weak(kept);
   }
   EXPECT_TRUE(is_good_glob_ptr(kept)) << "a handle that does not own leaves the widget";
   delete kept;
}

TEST_F(ToolkitFixture, AnOwningHandleLeavesAWidgetAlreadyDeletedAlone)
{
   Glob* owned = new Glob(10, 10);
   {
      GlobHandle<Glob> owner(owned, true);
      delete owned;
      // A new widget may reuse the address; the stamp tells it apart.
      Glob* reused = new Glob(10, 10);
      // Holds whether or not the allocator hands out the old address again, so the test does not
      // depend on the reuse happening.
      EXPECT_FALSE(owner.valid());
      (void)reused;
   }
   // The first widget is gone, so a child still on the root is the newer one. An owner that
   // compared addresses alone could have deleted it.
   EXPECT_NE(glib_rootcanvas()->firstChild(), nullptr) << "the newer widget survives the owning handle";
}

// Geometry and placement -----------------------------------------------------------------------------

TEST_F(ToolkitFixture, RootCoordinatesAddUpThePositionsOfTheParents)
{
   Glob* a = new Glob(200, 200);
   a->setPos(10, 20);
   Glob* b = new Glob(50, 50, a);
   b->setPos(3, 4);
   // 10 + 3 = 13 across and 20 + 4 = 24 up, both counted from the root's bottom-left corner.
   EXPECT_EQ(b->getX(), 13);
   EXPECT_EQ(b->getY(), 24);
   EXPECT_TRUE(b->containsRootPoint(XY<int>(13, 24)));
   // The widget is 50 wide and 50 high, so it covers 13 to 62 across and 24 to 73 up. The points
   // at 13 + 50 = 63 and 24 + 50 = 74 are the first ones outside.
   EXPECT_FALSE(b->containsRootPoint(XY<int>(63, 24))) << "right edge is outside";
   EXPECT_FALSE(b->containsRootPoint(XY<int>(13, 74))) << "top edge is outside";
}

TEST_F(ToolkitFixture, PlacementsPutNewWidgetsWhereTheySay)
{
   Glob* root = canvas_to_glob(glib_rootcanvas());
   ASSERT_NE(root, nullptr);
   // The expected corners are worked out from the root's actual size, so the table holds for
   // whatever size the fixture gives it.
   const int W = root->width();
   const int H = root->height();

   struct Case
   {
      const char* what;
      GlobPlacement placement;
      // Chooses the parent only. The third row shows that a child can still be centred on the
      // root, because the last argument of Centre picks the reference: 2 for the root, 0 for the
      // parent.
      bool child;
      // The bottom-left corner in root coordinates, for a widget of 40 × 20. Centred in the parent
      // it is (400 - 40) / 2 = 180 and (300 - 20) / 2 = 140 from the parent's corner, so (280,
      // 190) on the root. At the user area it is 8 further in each way than the parent's corner,
      // so (108, 58).
      XY<int> rootCorner;
   };
   // The parent is at (100, 50), 400 × 300, its user area (8, 8)-(392, 277).
   const Case cases[] = {
      {"centred on the root", Glob::Centre(0, 0, 2), false, XY<int>((W - 40) / 2, (H - 20) / 2)},
      {"centred on the root with an offset", Glob::Centre(5, -5, 2), false, XY<int>((W - 40) / 2 + 5, (H - 20) / 2 - 5)},
      {"a child centred on the root", Glob::Centre(0, 0, 2), true, XY<int>((W - 40) / 2, (H - 20) / 2)},
      {"a child centred in its parent", Glob::Centre(0, 0, 0), true, XY<int>(100 + 180, 50 + 140)},
      {"a child at its parent's user area", Glob::UserBottomLeft(0, 0), true, XY<int>(108, 58)},
      {"a child at an offset", Glob::BottomLeft(7, 9), true, XY<int>(107, 59)},
   };
   for (const Case& c : cases) {
      StandardPanel::InitArgs panelArgs(400, 300);
      auto* panel = new StandardPanel(panelArgs);
      panel->setPos(100, 50);
      // A border of 8 on each side and 15 more at the top leaves a user area ending at 400 - 8 =
      // 392 and 300 - 8 - 15 = 277. Position and border are set before the widget is made, as the
      // expected corners count on both.
      panel->setBorder(StandardPanel::Border(0, 8, 15));
      GlobCreationInfo info(40, 20);
      info.placement = c.placement;
      info.parent = c.child ? panel : nullptr;
      Glob* g = new Glob(info);
      EXPECT_EQ(g->getX(), c.rootCorner.x) << c.what;
      EXPECT_EQ(g->getY(), c.rootCorner.y) << c.what;
      // The widget goes before the panel. In the rows where it is a child, deleting the panel
      // first would delete it too and this would be a second delete.
      delete g;
      delete panel;
   }
}

TEST_F(ToolkitFixture, RootPointsBecomeTopDownScreenPoints)
{
   const int H = canvas_to_glob(glib_rootcanvas())->height();
   // Root y counts up from the bottom and screen y counts down from the top, so y = 0 becomes the
   // full height while x is unchanged.
   const XY<int> p = glib_rootXYToScreenXY(XY<int>(10, 0));
   EXPECT_EQ(p.x, 10);
   EXPECT_EQ(p.y, H) << "the root's bottom is the screen's last row";
}

// Widget manager --------------------------------------------------------------------------------------

TEST_F(ToolkitFixture, TheManagerTellsCreationMovesAndDeletionsWhileTheWidgetIsWhole)
{
   // Has to exist before the first widget is made, or the creations would be missed.
   EventRecorder recorder;
   Glob* parent = new Glob(100, 100);
   Glob* child = new Glob(10, 10, parent);
   parent->setPos(5, 5);
   parent->setPos(5, 5); // no change: no event
   child->resize(20, 20);
   // The stamps are copied now because the widgets cannot be read after the deletion.
   const IdStamp parentStamp = parent->idStamp();
   const IdStamp childStamp = child->idStamp();
   delete parent;

   // Two creations, one move from setPos, one from resize, which is told as a move as well, and
   // two deletions.
   ASSERT_EQ(recorder.events.size(), 6u);
   const int expected[] = {GlobManager::eGlobCreated, GlobManager::eGlobCreated, GlobManager::eGlobMoved,
                           GlobManager::eGlobMoved, GlobManager::eGlobDeleted, GlobManager::eGlobDeleted};
   for (size_t i = 0; i < 6; ++i)
      EXPECT_EQ(recorder.events[i].type, expected[i]) << i;
   EXPECT_EQ(recorder.events[0].glob, parent);
   EXPECT_EQ(recorder.events[4].stamp, parentStamp) << "the parent is announced first";
   EXPECT_EQ(recorder.events[5].stamp, childStamp);
   EXPECT_TRUE(recorder.events[4].alive && recorder.events[5].alive) << "listeners can still read the widget";
}


TEST_F(ToolkitFixture, RecordedActionsAreToldWithTheirPositionOnTheRecordingThread)
{
   ZbTest::ActionRecorder recorder;
   Glob* anchor = new Glob(10, 10);
   WidgetPosition beside;
   beside.relativity = 1;
   beside.anchor = anchor;
   beside.gap = 3;
   GlobManager::instance()->recordAction(13, beside);
   std::thread::id worker;
   // Joined at once, so `worker` is written before it is read below and the two actions arrive in
   // a known order.
   std::thread([&] {
      worker = std::this_thread::get_id();
      GlobManager::instance()->recordAction(34, WidgetPosition());
   }).join();
   // Deleted before the count is checked, so the events of both its creation and its deletion have
   // had their chance to be taken for actions. The recorded anchor is only compared afterwards.
   delete anchor;

   ASSERT_EQ(recorder.actions.size(), 2u) << "widget events are not actions";
   EXPECT_EQ(recorder.actions[0].action, 13);
   EXPECT_EQ(recorder.actions[0].position.anchor, anchor);
   EXPECT_EQ(recorder.actions[0].position.gap, 3);
   EXPECT_EQ(recorder.actions[1].action, 34);
   EXPECT_EQ(recorder.actions[1].thread, worker);
   EXPECT_EQ(recorder.actions[1].position.relativity, 4) << "the default position is tied to no widget";
   EXPECT_EQ(recorder.actions[1].position.anchor, nullptr);
}

TEST_F(ToolkitFixture, TypesRegisterOnceAndCreateThroughTheirCreator)
{
   // Registrations are static and shared by all tests, so a "Tile" left by another one would make
   // the first expectations fail.
   GlobManager::clearRegistrations();
   // Runs when the test leaves its scope, also when a failed ASSERT returns early.
   const ZbTest::OnExit forget([] {
      GlobManager::setDumpEnable(false);
      GlobManager::clearRegistrations();
   });
   GlobCreationInfo* seen = nullptr;
   // Refers to a local variable, so it must not stay registered beyond this test. The guard above
   // clears it.
   const auto creator = [&seen](GlobCreationInfo* info) -> Glob* {
      seen = info;
      return new Glob(*info);
   };
   EXPECT_FALSE(GlobManager::canCreate("Tile"));
   EXPECT_TRUE(GlobManager::registerUiComponentType("Tile", creator, true));
   // The second creator returns null, so if it had replaced the first, the creation below would
   // give no widget.
   EXPECT_FALSE(GlobManager::registerUiComponentType("Tile", [](GlobCreationInfo*) -> Glob* { return nullptr; }, true))
      << "the first registration stays";
   // A type needs both a name and a creator that can be called. Lacking either, it is refused with
   // false.
   EXPECT_FALSE(GlobManager::registerUiComponentType("", creator, true));
   EXPECT_FALSE(GlobManager::registerUiComponentType("Empty", GlobManager::Creator(), true));
   EXPECT_TRUE(GlobManager::canCreate("Tile"));

   GlobCreationInfo info(30, 40);
   info.config.set("TutorialID", "7");
   Glob* made = GlobManager::create("Tile", info);
   ASSERT_NE(made, nullptr);
   // The creator is handed the caller's own record, not a copy of it.
   EXPECT_EQ(seen, &info);
   EXPECT_EQ(made->width(), 30);
   // The configuration set on the record can still be read from the finished widget.
   EXPECT_EQ(made->creationInfo().getConfig().read<LightweightString<char>>("TutorialID"), LightweightString<char>("7"));
   EXPECT_EQ(GlobManager::create("Unknown", info), nullptr);
   delete made;

   GlobManager::setDumpEnable(true);
   EXPECT_TRUE(GlobManager::isDumpEnabled());
}

// Placement after a resize of the root -----------------------------------------------------------------

namespace {

// A top-level widget made with a placement, taking the presses that reach it.
class Placed : public Glob
{
public:
   explicit Placed(const GlobCreationInfo& info) : Glob(info) {}
   int handleEvent(Event& event) override
   {
      // Only presses are counted, but the answer below is 1 for every event, so dispatch ends here
      // whatever arrives.
      if (mouse_down_event(event))
         ++presses;
      return 1;
   }
   int presses = 0;
};

} // namespace

TEST_F(ToolkitFixture, TopLevelWidgetsKeepTheirPlacesWhenTheRootIsResized)
{
   Glob* root = canvas_to_glob(glib_rootcanvas());
   const XY<int> original(root->width(), root->height());
   // Puts the root back to its old size on every way out of the test, a failed expectation
   // included.
   const ZbTest::OnExit originalSize([root, original] { root->resize(original.x, original.y); });
   // Every widget is made at this size. The first size it is then tried with is another one, so
   // the first step is a real resize.
   root->resize(800, 600);
   struct Case
   {
      const char* where;
      GlobPlacement placement;
      // The point of the widget that must stay in its place, from the root's bottom-left
      // corner, as a function of the root's size.
      XY<int> (*anchor)(XY<int> root);
      // The same point relative to the widget's bottom-left corner.
      XY<int> within;
   };
   const Case cases[] = {
      {"bottom-left corner", Glob::BottomLeft(0, 0), [](XY<int>) { return XY<int>(0, 0); }, {0, 0}},
      {"top-left corner", Glob::UserTopLeft(0, 0), [](XY<int> r) { return XY<int>(0, r.y - 1); }, {0, 39}},
      {"under the top edge", Glob::UserTopLeft(30, 10), [](XY<int> r) { return XY<int>(30, r.y - 11); }, {0, 39}},
      {"centre", Glob::Centre(0, 0, 2), [](XY<int> r) { return XY<int>((r.x - 100) / 2, (r.y - 40) / 2); }, {0, 0}},
   };
   // Larger, then smaller, then the starting size again, which leaves the root at 800 × 600 for
   // the next case.
   const XY<int> sizes[] = {{1000, 700}, {640, 480}, {800, 600}};
   for (const Case& c : cases) {
      SCOPED_TRACE(c.where);
      GlobCreationInfo info(100, 40);
      info.placement = c.placement;
      auto* widget = new Placed(info);
      for (const XY<int>& size : sizes) {
         root->resize(size.x, size.y);
         // With the root 700 high, "under the top edge" expects (30, 700 - 11 = 689). That is the
         // widget's top row, 39 above its bottom one, so its corner must be at y = 650. Centred on
         // 1000 × 700, the corner is ((1000 - 100) / 2, (700 - 40) / 2) = (450, 330).
         const XY<int> expected = c.anchor(size);
         EXPECT_EQ(widget->getX() + c.within.x, expected.x) << size.x << "x" << size.y;
         EXPECT_EQ(widget->getY() + c.within.y, expected.y) << size.x << "x" << size.y;
         // The count runs on over all the sizes, so only the difference made by this one click is
         // compared.
         const int before = widget->presses;
         Event click(eMouseLeftPress);
         click.mouse_.root = expected;
         Glob::dispatch(click);
         EXPECT_EQ(widget->presses, before + 1) << "a click at the place reaches the widget";
      }
      delete widget;
   }
}

// Dispatch ----------------------------------------------------------------------------------------------

TEST_F(ToolkitFixture, DispatchFindsTheWidgetAndAsksItsParentsInTurn)
{
   // The inner widget covers 10 to 59 both ways inside the back one, while the front one starts at
   // x = 300 and is clear of the clicks. Back and inner answer 0 and front answers 5, so the
   // result tells which of them was reached.
   auto* back = new Counting(200, 200, nullptr, 0);
   auto* inner = new Counting(50, 50, back, 0);
   inner->setPos(10, 10);
   auto* front = new Counting(200, 200, nullptr, 5);
   front->setPos(300, 0);

   Event click(eMouseLeftPress);
   click.mouse_.root = XY<int>(20, 30);
   EXPECT_EQ(Glob::dispatch(click), 0) << "no widget took it";
   EXPECT_EQ(inner->seen.size(), 1u) << "the deepest widget under the point first";
   EXPECT_EQ(back->seen.size(), 1u) << "then its parent";
   // The local point is counted from the widget's own corner: 20 - 10 = 10 across and 30 - 10 = 20
   // up.
   EXPECT_EQ(inner->lastLocal.x, 10);
   EXPECT_EQ(inner->lastLocal.y, 20);

   Event addressed(eMessageEvent);
   // An event that names a canvas goes straight to its widget, with no search by position.
   addressed.canvas_ = front->canvas();
   EXPECT_EQ(Glob::dispatch(addressed), 5);

   inner->setPickable(false);
   Event again(eMouseLeftPress);
   again.mouse_.root = XY<int>(20, 30);
   Glob::dispatch(again);
   EXPECT_EQ(inner->seen.size(), 1u) << "an unpickable widget is passed over";
   EXPECT_EQ(back->seen.size(), 2u);

   front->claimKbdFocus();
   Event key(eKeyPress);
   EXPECT_EQ(Glob::dispatch(key), 5) << "keys go to the focus";

   // Kept beyond the deletion on purpose: dispatch is given a dangling pointer and has to
   // recognise it without reading through it.
   Canvas* gone = inner->canvas();
   delete inner;
   Event late(eMessageEvent);
   late.canvas_ = gone;
   EXPECT_EQ(Glob::dispatch(late), 0) << "an event for a deleted widget goes nowhere";
}

namespace {

// Answers zoom requests with `answer` and counts them; wheel events are counted as events.
class Zooming : public Counting
{
public:
   // The base class gets 0 as its answer, so a plain wheel event is recorded but not taken. The
   // answer given here applies to zoom requests alone.
   Zooming(int w, int h, Glob* parent, int answer) : Counting(w, h, parent, 0), answer_(answer) {}
   int handleZoom(int direction) override
   {
      zooms.push_back(direction);
      return answer_;
   }
   std::vector<int> zooms;

private:
   int answer_;
};

} // namespace

TEST_F(ToolkitFixture, TheWheelWithControlAsksForAZoomFromTheWidgetUnderThePointerUp)
{
   const struct
   {
      const char* what;
      uint32_t modifiers;
      int innerAnswer;
      std::vector<int> innerZooms, outerZooms;
      // Zero in every zoom row: the request takes the place of the wheel event, even when the
      // inner widget declines it as in the last row.
      size_t innerEvents;
   } rows[] = {
      {"the wheel alone scrolls", 0, 1, {}, {}, 1},
      {"Shift with the wheel scrolls", KeyEvent::eShift, 1, {}, {}, 1},
      {"Control: the widget under the pointer zooms", KeyEvent::eControl, 1, {-1}, {}, 0},
      {"Control and Shift zoom too", KeyEvent::eControl | KeyEvent::eShift, 1, {-1}, {}, 0},
      {"Command (Ctrl on a Linux keyboard) zooms", KeyEvent::eCommand, 1, {-1}, {}, 0},
      {"a widget that does not zoom leaves it to its parent", KeyEvent::eControl, 0, {-1}, {-1}, 0},
   };
   for (const auto& row : rows) {
      // Always accepts a zoom, so an empty list here means that the request ended at the inner
      // widget.
      auto* outer = new Zooming(200, 200, nullptr, 1);
      auto* inner = new Zooming(50, 50, outer, row.innerAnswer);
      Event wheel(eMouseWheel);
      wheel.mouse_.root = XY<int>(20, 30);
      // The direction of the wheel is passed on as it is, hence the -1 expected in the zoom lists.
      wheel.mouse_.wheel = -1;
      wheel.keyboard_.modifiers = row.modifiers;
      Glob::dispatch(wheel);
      EXPECT_EQ(inner->zooms, row.innerZooms) << row.what;
      EXPECT_EQ(outer->zooms, row.outerZooms) << row.what;
      EXPECT_EQ(inner->seen.size(), row.innerEvents) << row.what;
      delete outer;
   }
}

TEST_F(ToolkitFixture, TheExitMessageToTheRootCanvasAsksForTheShutDown)
{
   // The unrelated message goes first, while no shutdown has been asked for. Sent after the exit
   // message, it could not show that it leaves the request alone.
   Event other(eMessageEvent);
   other.canvas_ = glib_rootcanvas();
   other.message_ = "something_else";
   Glob::dispatch(other);
   EXPECT_FALSE(Glib::shutdownRequested());

   Event exit(eMessageEvent);
   exit.canvas_ = glib_rootcanvas();
   exit.message_ = "exit_cobaltrine";
   EXPECT_NE(Glob::dispatch(exit), 0);
   EXPECT_TRUE(Glib::shutdownRequested());
}

TEST_F(ToolkitFixture, AWidgetMayDeleteItselfOrItsParentWhileHandlingAnEvent)
{
   struct Closer : Glob
   {
      Closer(Glob* parent, Glob* victim) : Glob(10, 10, parent), victim_(victim) {}
      int handleEvent(Event&) override
      {
         // The victim may be this very object, so no member may be touched after this line.
         // Returning 0 would normally send the event on to the parent, which may be gone as well.
         delete victim_;
         return 0;
      }
      Glob* victim_;
   };
   // A close button deleting its panel, and a widget deleting itself; neither is asked
   // about again, nor is any parent reached through the deleted widget.
   for (bool deleteParent : {true, false}) {
      Glob* panel = new Glob(100, 100);
      Glob* closer = nullptr;
      // Built without a victim, because in one of the two rounds the victim is the closer itself
      // and its address is known only after construction.
      closer = new Closer(panel, nullptr);
      static_cast<Closer*>(closer)->victim_ = deleteParent ? panel : closer;
      Event e(eMessageEvent);
      e.canvas_ = closer->canvas();
      EXPECT_EQ(Glob::dispatch(e), 0);
      EXPECT_FALSE(is_good_glob_ptr(closer));
      // The panel is gone only when it was the victim. In the other round it has merely lost its
      // child and is deleted below.
      EXPECT_EQ(is_good_glob_ptr(panel), !deleteParent);
      if (!deleteParent)
         delete panel;
   }
}

TEST_F(ToolkitFixture, TheManagerMakesAWidgetOfAClassFromItsRecord)
{
   StandardPanel::InitArgs args(60, 40);
   args.placement = Glob::Centre(0, 0, 2);
   // The class is named directly and its own record is passed, so no registered type name is
   // involved.
   StandardPanel* panel = GlobManager::create<StandardPanel>(args);
   Glob* root = canvas_to_glob(glib_rootcanvas());
   EXPECT_EQ(panel->getX(), (root->width() - 60) / 2);
   EXPECT_EQ(panel->getY(), (root->height() - 40) / 2);
   // Owns the panel, which is therefore deleted when the test ends.
   GlobHandle<StandardPanel> handle(panel, true);
   EXPECT_TRUE(handle.valid());
}

namespace {

// A widget whose constructor takes an argument after its record.
class Tagged : public Glob
{
public:
   Tagged(const GlobCreationInfo& info, int tag) : Glob(info), tag_(tag) {}
   int tag_;
};

} // namespace

TEST_F(ToolkitFixture, AChildIsMadeWithTheArgumentsItsClassTakesBesideTheRecord)
{
   // On the stack, so the children made below are deleted with it at the end of the test.
   StandardPanel panel(StandardPanel::InitArgs(100, 80));
   Button* before = panel.createChild<Button>(GlobCreationInfo(30, 10), Glob::BottomLeft(5, 6), UIString(L"Open"));
   // Placed relative to the button, which must therefore exist already.
   Tagged* after = panel.createChild<Tagged>(GlobCreationInfo(20, 10), Glob::Below(4, before), 7);
   EXPECT_EQ(before->parent(), &panel);
   EXPECT_EQ(before->getLabel().getString(), LightweightString<wchar_t>(L"Open")) << "an argument before the record";
   EXPECT_EQ(XY<int>(before->xpos(), before->ypos()), XY<int>(5, 6));
   EXPECT_EQ(after->parent(), &panel);
   EXPECT_EQ(after->tag_, 7) << "an argument after the record";
   // The button's bottom is at 6. A gap of 4 and the widget's own height of 10 put its corner at 6
   // - 4 - 10 = -8, below the panel's bottom edge, and the placement does not clamp it. The x of 5
   // is the button's.
   EXPECT_EQ(XY<int>(after->xpos(), after->ypos()), XY<int>(5, 6 - 4 - 10)) << "placed under its sibling";
}
