/*
 * Checks the elements that the factory makes for toolkit widgets: their texts, roles, state,
 * bounds, neighbours, hit testing, focus and use from other threads. The tests build widgets, ask
 * the factory for wrappers and mostly compare elements by their identity text, through idOf and
 * ids, not by pointer. Two registrations at namespace scope add test-only kinds to the shared
 * factory's table before the tests run. Focus commands and queries from other threads wait in a
 * queue, so a test sees their effect only after it has called Glib::runPendingCalls.
 */
#include "UIAutomationTestSupport.h"
#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "outside/toolkit/Event.h"
#include "outside/toolkit/MessageBase.h"
#include "uif/shell/automation/RootWidgetElement.h"
#include "uif/shell/automation/WidgetElement.h"
#include "uif/shell/automation/WidgetElementFactory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

using ZbTest::Element;
using ZbTest::idOf;
using ZbTest::ids;

namespace {

WidgetWrapperFactory& factory()
{
   return *WidgetWrapperFactory::instance();
}

// Two widget classes, one derived from the other, to see the kind table's order decide.
class PlainPanel : public Glob
{
public:
   using Glob::Glob;
};
class FancyPanel : public PlainPanel
{
public:
   using PlainPanel::PlainPanel;
};
class PlainPanelElement : public GlobWrapper
{
public:
   // The role is all that sets this element apart from a GlobWrapper, so getRole tells a test
   // which entry of the table made it.
   explicit PlainPanelElement(PlainPanel* glob) : GlobWrapper(glob) { role_ = iUIAutomation::eWidgetGroup; }
};
class FancyPanelElement : public GlobWrapper
{
public:
   explicit FancyPanelElement(FancyPanel* glob) : GlobWrapper(glob) { role_ = iUIAutomation::eSplitter; }
};
// The derived class is added later but with a lower order: it must still win.
WidgetKindRegistration plainKind(90, WidgetWrapperFactory::kindOf<PlainPanel, PlainPanelElement>());
// A FancyPanel is also a PlainPanel, so both entries fit it. Order 80 comes before 90 and gives it
// eSplitter; with the two orders swapped it would get eWidgetGroup.
WidgetKindRegistration fancyKind(80, WidgetWrapperFactory::kindOf<FancyPanel, FancyPanelElement>());

// The message is made without a parent. A test that needs it among a widget's children attaches
// its canvas there itself.
StatusMessage* newStatusMessage()
{
   return new StatusMessage(UIString(L"t"), UIString(L"x"), GlobCreationInfo(20, 10));
}

class WidgetElements : public ZbTest::AutomationFixture
{
};

} // namespace

// Texts and kinds ------------------------------------------------------------------------------------

TEST_F(WidgetElements, AGenericElementTakesItsTextsFromTheWidget)
{
   Glob* named = new Glob(40, 20);
   named->setIdString("SaveButton");
   named->setContextString(L"Saves the project");
   Glob* unnamed = new Glob(40, 20);
   unnamed->setContextString(L"Only a tip");

   // The identifier serves as both name and description here, which leaves the context text to the
   // hint.
   const Element e = factory().makeWrapper(named);
   EXPECT_STREQ(e->getID().c_str(), idOf(named).c_str());
   EXPECT_TRUE(e->getName() == L"SaveButton");
   EXPECT_TRUE(e->getDescription() == L"SaveButton");
   EXPECT_TRUE(e->getHint() == L"Saves the project");
   EXPECT_EQ(e->getRole(), iUIAutomation::eGeneric);

   // Only the name falls back to the context text. The description stays empty, so a client cannot
   // count on both being filled.
   const Element u = factory().makeWrapper(unnamed);
   EXPECT_TRUE(u->getName() == L"Only a tip") << "a widget without identifier is named by its context text";
   EXPECT_TRUE(u->getDescription().empty());
}

TEST_F(WidgetElements, TheKindTableDecidesByOrderNotByTheOrderOfAdding)
{
   PlainPanel* plain = new PlainPanel(10, 10);
   FancyPanel* fancy = new FancyPanel(10, 10);
   Glob* other = new Glob(10, 10);
   EXPECT_EQ(factory().makeWrapper(plain)->getRole(), iUIAutomation::eWidgetGroup);
   EXPECT_EQ(factory().makeWrapper(fancy)->getRole(), iUIAutomation::eSplitter);
   EXPECT_EQ(factory().makeWrapper(other)->getRole(), iUIAutomation::eGeneric);
   // A widget of neither registered class still gets a GlobWrapper, while a null widget gives a
   // null element. Callers therefore have to test the result before they use it.
   EXPECT_TRUE(Zb::dynamicCast<GlobWrapper>(factory().makeWrapper(other)));
   EXPECT_FALSE(factory().makeWrapper(nullptr));
}

// The kind found for a class is kept for that class alone: classes met in turn, and one
// derived from a class of the table, each keep their own kind.
TEST_F(WidgetElements, EachClassKeepsTheKindTheTableGivesItWhateverTheOrderTheyAreMet)
{
   // This class has no entry of its own. It must get eSplitter through its base FancyPanel, not
   // the role of PlainPanel further up.
   class DerivedFancyPanel : public FancyPanel
   {
   public:
      using FancyPanel::FancyPanel;
   };
   struct Case {
      Glob* widget;
      int role;
   };
   // The base classes stand before the derived ones. If the kind found for Glob or PlainPanel were
   // kept for their derived classes too, the last two rows would show the wrong role.
   const Case cases[] = {
      {new Glob(10, 10), iUIAutomation::eGeneric},
      {new PlainPanel(10, 10), iUIAutomation::eWidgetGroup},
      {new DerivedFancyPanel(10, 10), iUIAutomation::eSplitter},
      {new FancyPanel(10, 10), iUIAutomation::eSplitter},
   };
   // The second round asks again when a kind has already been kept for each class, and it must
   // give the same roles as the first.
   for (int round = 0; round < 2; ++round)
      for (const Case& c : cases)
         EXPECT_EQ(factory().makeWrapper(c.widget)->getRole(), c.role) << round << " " << typeid(*c.widget).name();
}

// Child elements are made anew for each request, so a client has to compare getID, not pointers,
// to learn whether two of them mean the same widget.
TEST_F(WidgetElements, TwoRequestsGiveTwoElementsWithOneIdentity)
{
   Glob* parent = new Glob(50, 50);
   new Glob(10, 10, parent);
   const Element e = factory().makeWrapper(parent);
   const std::vector<Element> a = e->getChildren();
   const std::vector<Element> b = e->getChildren();
   ASSERT_EQ(a.size(), 1u);
   ASSERT_EQ(b.size(), 1u);
   EXPECT_NE(a[0].get(), b[0].get());
   EXPECT_EQ(idOf(a[0]), idOf(b[0]));
}

// State and bounds ------------------------------------------------------------------------------------

TEST_F(WidgetElements, StateFollowsActivityVisibilitySizeAndPickability)
{
   struct Case
   {
      const char* what;
      bool active, visible, pickable;
      int width;
      unsigned expected;
   };
   // The whole set of bits is compared, so a bit too many fails a row as well. Hidden and inactive
   // widgets keep ePickable, because pickability is judged apart from the other two; a width of 0
   // counts as invisible even though setVisible(true) was called.
   const Case cases[] = {
      {"plain", true, true, true, 10, iUIAutomation::ePickable},
      {"inactive", false, true, true, 10, iUIAutomation::eInactive | iUIAutomation::ePickable},
      {"hidden", true, false, true, 10, iUIAutomation::eInvisible | iUIAutomation::ePickable},
      {"zero width but shown", true, true, true, 0, iUIAutomation::eInvisible | iUIAutomation::ePickable},
      {"not pickable", true, true, false, 10, 0},
   };
   for (const Case& c : cases) {
      auto glob = std::make_unique<Glob>(c.width, 10);
      glob->setActive(c.active);
      glob->setVisible(c.visible);
      glob->setPickable(c.pickable);
      EXPECT_EQ(factory().makeWrapper(glob.get())->getState(), c.expected) << c.what;
   }
}

TEST_F(WidgetElements, BoundsAreTopDownScreenPixelsAndOutliveTheWidget)
{
   auto parent = std::make_unique<Glob>(200, 100);
   parent->setPos(10, 20);
   Glob* child = new Glob(30, 40, parent.get());
   child->setPos(5, 6);
   const Element e = factory().makeWrapper(child);
   // The child's corner lies at 10 + 5 = 15 and 20 + 6 = 26 in root coordinates, where y grows
   // upwards, so its top edge is at 26 + 40 = 66. Once (15, 66) is converted to the screen, y
   // grows downwards and the bottom is found by adding the height.
   const XY<int> topLeft = glib_rootXYToScreenXY(XY<int>(15, 26 + 40));
   const Zb::Rectangle<int> expected(topLeft.x, topLeft.y, topLeft.x + 30, topLeft.y + 40);
   EXPECT_EQ(e->getBounds(), expected);
   // The two queries made up to here are also what gives the element something to remember.
   // Without them the checks after the parent is gone would have no last state or bounds to find.
   const unsigned state = e->getState();

   // This element is made while its widget lives but is not asked for its bounds until the widget
   // has gone.
   const Element never = factory().makeWrapper(parent.get());
   parent.reset();
   EXPECT_EQ(e->getBounds(), expected) << "the last bounds seen";
   EXPECT_EQ(e->getState(), state) << "the last state seen";
   EXPECT_EQ(never->getBounds(), Zb::Rectangle<int>()) << "zeros when none were computed";
}

TEST_F(WidgetElements, AnElementOfAGoneWidgetAnswersEmptyAndChangesNothing)
{
   auto parent = std::make_unique<Glob>(100, 100);
   Glob* a = new Glob(10, 10, parent.get());
   new Glob(10, 10, parent.get());
   const Element e = factory().makeWrapper(a);
   // The child goes with its parent. It had a sibling and a parent until now, so the empty answers
   // below come from its being gone, not from a lack of relatives.
   parent.reset();
   EXPECT_FALSE(e->getNext());
   EXPECT_FALSE(e->getPrev());
   EXPECT_FALSE(e->getParent());
   EXPECT_TRUE(e->getChildren().empty());
   // The call must do no harm at once, nor later when the queue is run, so the focus is read only
   // after the pump.
   e->setFocus();
   Glib::runPendingCalls();
   EXPECT_EQ(get_kbd_focus(), nullptr);
   EXPECT_FALSE(e->getChildAt(XY<int>(0, 0))) << "no bounds were ever computed";
}

// Navigation -------------------------------------------------------------------------------------------

TEST_F(WidgetElements, ChildrenComeOldestFirstAndLeaveOutStatusMessages)
{
   Glob* parent = new Glob(100, 100);
   Glob* a = new Glob(10, 10, parent);
   StatusMessage* message = newStatusMessage();
   // The message is attached after a and before b is made, so it sits between them: a, message, b.
   message->canvas()->attach(parent->canvas());
   Glob* b = new Glob(10, 10, parent);

   const Element e = factory().makeWrapper(parent);
   EXPECT_EQ(ids(e->getChildren()), (std::vector<std::string>{idOf(a), idOf(b)}));
   EXPECT_EQ(idOf(factory().makeWrapper(a)->getNext()), idOf(b)) << "the walk steps over the message";
   EXPECT_EQ(idOf(factory().makeWrapper(b)->getPrev()), idOf(a));
   EXPECT_FALSE(factory().makeWrapper(b)->getNext());
   EXPECT_FALSE(factory().makeWrapper(a)->getPrev());
   EXPECT_EQ(idOf(factory().makeWrapper(a)->getParent()), idOf(parent));
   EXPECT_EQ(idOf(e->getParent()), "RootCanvasWrapperID") << "a top-level widget's parent is the root";
}

TEST_F(WidgetElements, OnlyChildrenBetweenTwoNeighboursRememberThem)
{
   // Moving a canvas to the end changes what the walk finds but not what was remembered.
   Glob* parent = new Glob(100, 100);
   Glob* a = new Glob(10, 10, parent);
   Glob* b = new Glob(10, 10, parent);
   Glob* c = new Glob(10, 10, parent);
   // The elements come in the order a, b, c. Only b, at index 1, has a neighbour on both sides, so
   // only its element keeps them; the other two look at the canvases each time they are asked.
   const std::vector<Element> three = factory().makeWrapper(parent)->getChildren();
   a->canvas()->attach(parent->canvas()); // now b, c, a
   EXPECT_EQ(idOf(three[1]->getPrev()), idOf(a)) << "the middle element remembers its neighbours";
   EXPECT_EQ(idOf(three[1]->getNext()), idOf(c));
   EXPECT_EQ(idOf(three[2]->getNext()), idOf(a)) << "the last one walks";
   EXPECT_EQ(idOf(three[0]->getPrev()), idOf(c)) << "the first one walks";

   // The list is now b, a. The element of b has to give up the c it remembered and walk, which
   // leads it to a.
   delete c;
   EXPECT_EQ(idOf(three[1]->getNext()), idOf(a)) << "a remembered neighbour that went is not used";

   Glob* pair = new Glob(100, 100);
   Glob* x = new Glob(10, 10, pair);
   Glob* y = new Glob(10, 10, pair);
   const std::vector<Element> two = factory().makeWrapper(pair)->getChildren();
   x->canvas()->attach(pair->canvas()); // now y, x
   // After the move y is first and x is last, so a walk from x finds nothing after it. Had x
   // remembered its neighbour, the answer would still be y.
   EXPECT_FALSE(two[0]->getNext()) << "of two children neither remembers";
   EXPECT_EQ(idOf(two[1]->getNext()), idOf(x));
   EXPECT_FALSE(two[1]->getPrev());
   (void)b;
   (void)y;
}

TEST_F(WidgetElements, HitTestingFindsTheDeepestFirstListedElement)
{
   Glob* parent = new Glob(100, 100);
   Glob* under = new Glob(50, 50, parent);
   Glob* over = new Glob(50, 50, parent); // same place, listed second
   Glob* inner = new Glob(10, 10, under);
   inner->setPos(20, 20);
   const Element e = factory().makeWrapper(parent);
   const Zb::Rectangle<int> b = e->getBounds();
   const Zb::Rectangle<int> innerBounds = factory().makeWrapper(inner)->getBounds();

   EXPECT_EQ(idOf(e->getChildAt(XY<int>(innerBounds.x0, innerBounds.y0))), idOf(inner));
   // The inner widget covers columns 20 to 29 of its parent, so x1 is column 30: outside inner,
   // but still within the 50 wide under and over. Both contain the point, and under is listed
   // first.
   EXPECT_EQ(idOf(e->getChildAt(XY<int>(innerBounds.x1, innerBounds.y0))), idOf(under))
      << "right edge belongs to the next pixel: the first listed child answers";
   // This is the last column inside the 100 wide parent. No child reaches it, so the parent itself
   // answers instead of null.
   EXPECT_EQ(idOf(e->getChildAt(XY<int>(b.x1 - 1, b.y0))), idOf(parent));
   EXPECT_FALSE(e->getChildAt(XY<int>(b.x1, b.y0))) << "x == right is outside";
   EXPECT_FALSE(e->getChildAt(XY<int>(b.x0, b.y1))) << "y == bottom is outside";
   (void)over;
}

// Root ---------------------------------------------------------------------------------------------------

TEST_F(WidgetElements, TheRootDescribesTheWindowAndListsTopLevelWidgetsNewestFirst)
{
   const Element root = factory().getRootWidget();
   // The root is one shared object, unlike the elements of widgets, which are made for each
   // request.
   EXPECT_EQ(root.get(), factory().getRootWidget().get());
   EXPECT_STREQ(root->getID().c_str(), "RootCanvasWrapperID");
   EXPECT_EQ(root->getRole(), iUIAutomation::eRootWindow);
   EXPECT_TRUE(root->getDescription() == L"The root window");
   EXPECT_TRUE(root->getName() == OS()->fileMgr()->getAppDescription());
   EXPECT_TRUE(root->getHint().empty());
   // The focus bit is masked out, so the check holds whether or not the window has the focus. The
   // remaining bits must match exactly.
   EXPECT_EQ(root->getState() & ~unsigned(iUIAutomation::eFocused), 0x88u);
   EXPECT_FALSE(root->getNext() || root->getPrev() || root->getParent());

   Glob* first = new Glob(10, 10);
   newStatusMessage();
   Glob* second = new Glob(10, 10);
   // This order is the reverse of what getChildren gives for a widget. The status message made
   // between the two is left out here as well.
   EXPECT_EQ(ids(root->getChildren()), (std::vector<std::string>{idOf(second), idOf(first)}));
}

// Focus and clicks -----------------------------------------------------------------------------------

TEST_F(WidgetElements, FocusIsClaimedOnTheUserInterfaceThreadOnlyForALiveWidget)
{
   Glob* kept = new Glob(10, 10);
   auto gone = std::make_unique<Glob>(10, 10);
   const Element keptElement = factory().makeWrapper(kept);
   const Element goneElement = factory().makeWrapper(gone.get());
   // The call only queues the command, so the thread can end before anything is pumped. The widget
   // is then deleted while the command still waits for it.
   std::thread([&] { goneElement->setFocus(); }).join();
   gone.reset();
   Glib::runPendingCalls();
   EXPECT_EQ(get_kbd_focus(), nullptr) << "the queued command found its widget gone";

   keptElement->setFocus();
   Glib::runPendingCalls();
   EXPECT_EQ(get_kbd_focus(), kept);
}

TEST_F(WidgetElements, ClicksPressAndReleaseAtTheCentreByDefault)
{
   Glob* glob = new Glob(101, 51);
   glob->setPos(7, 9);
   // The point (-1234, -1234) is taken as a request for the centre: 101 / 2 = 50 and 51 / 2 = 25
   // in whole numbers. The point (3, 4) of the single click must be kept as given.
   WidgetWrapperBase::sendDoubleClickEvent(glob, XY<int>(-1234, -1234));
   WidgetWrapperBase::sendClickEvent(glob, XY<int>(3, 4));

   // The first four events belong to the double click and the last two to the single click. The
   // second pair of the double click has the types of the first with 0x8000 added.
   const uint32_t types[] = {0x122, 0x121, 0x8122, 0x8121, 0x122, 0x121};
   for (int i = 0; i < 6; ++i) {
      Event* event = event_receive();
      ASSERT_NE(event, nullptr) << i;
      const XY<int> local = i < 4 ? XY<int>(50, 25) : XY<int>(3, 4);
      EXPECT_EQ(event->type_, types[i]) << i;
      EXPECT_EQ(event->subtype_, 0u);
      EXPECT_EQ(event->mouse_.local.x, local.x) << i;
      EXPECT_EQ(event->mouse_.local.y, local.y) << i;
      // Root coordinates are the widget's position plus the local point, so the centre is at 7 +
      // 50 = 57 and 9 + 25 = 34.
      EXPECT_EQ(event->mouse_.root.x, 7 + local.x) << i;
      EXPECT_EQ(event->mouse_.root.y, 9 + local.y) << i;
      EXPECT_EQ(event->canvas_, glob->canvas());
      event_free(event);
   }
   EXPECT_EQ(event_receive(), nullptr);
}

// Threads ------------------------------------------------------------------------------------------------

TEST_F(WidgetElements, QueriesFromAnotherThreadAreAnsweredOnTheUserInterfaceThread)
{
   Glob* parent = new Glob(100, 100);
   Glob* child = new Glob(10, 10, parent);
   const Element e = factory().makeWrapper(parent);
   std::atomic<bool> done{false};
   std::vector<Element> children;
   Zb::Rectangle<int> bounds;
   std::thread client([&] {
      children = e->getChildren();
      bounds = e->getBounds();
      done = true;
   });
   // The client's queries are answered only while this thread pumps. Joining first would leave
   // both untaken until they gave up and came back empty.
   while (!done)
      Glib::runPendingCalls();
   client.join();
   ASSERT_EQ(children.size(), 1u);
   EXPECT_EQ(idOf(children[0]), idOf(child));
   EXPECT_EQ(bounds.width(), 100);
}

TEST_F(WidgetElements, AQueryTheUserInterfaceThreadDoesNotTakeUpAnswersEmpty)
{
   Glob* parent = new Glob(100, 100);
   new Glob(10, 10, parent);
   const Element e = factory().makeWrapper(parent);
   // The list starts with one null element, so finding it empty proves that the call returned an
   // empty answer and did not just leave the list alone.
   std::vector<Element> children{Element()};
   std::thread([&] { children = e->getChildren(); }).join(); // nobody pumps: gives up
   EXPECT_TRUE(children.empty());
   // The abandoned query is still in the queue and counts as one call when it is taken out, but it
   // must no longer write to children.
   EXPECT_EQ(Glib::runPendingCalls(), 1u);
   EXPECT_TRUE(children.empty()) << "an abandoned query never runs later";
}
