/*
 * Drives the toolkit's control widgets with made-up mouse, key and message events and checks the
 * values, layout and messages that result. The helpers click and mouseAt send events straight to a
 * widget; click goes through Glob::dispatch, while mouseAt calls handleEvent and returns its
 * answer, 1 for an event taken and 0 for one left alone. Small Owner globs record what reaches a
 * parent, and gated wizard pages let a test decide when the wizard may move. Some widgets vanish
 * only when pending calls run, so those tests run the calls before they look.
 */
#include "OS/iEventHandler.h"
#include "support/Text.h"
#include "support/ToolkitFixture.h"
#include "outside/toolkit/Checkbox.h"
#include "outside/toolkit/DropDownMenuButton.h"
#include "outside/toolkit/DropDownSearchPanelButton.h"
#include "outside/toolkit/Event.h"
#include "outside/toolkit/GlobHandle.h"
#include "outside/toolkit/GlobMessages.h"
#include "outside/toolkit/HTMLRenderer.h"
#include "outside/toolkit/LUTButton.h"
#include "outside/toolkit/ScrollBar.h"
#include "outside/toolkit/SignInWidget.h"
#include "outside/toolkit/Slider.h"
#include "outside/toolkit/StandardPanel.h"
#include "outside/toolkit/TabOrderManager.h"
#include "outside/toolkit/TabbedDialogue.h"
#include "outside/toolkit/TextBoxBase.h"
#include "outside/toolkit/TitledComboBox.h"
#include "outside/toolkit/UifStd.h"
#include "outside/toolkit/VerticalScrollingBase.h"
#include "outside/toolkit/WizardPanel.h"
#include "outside/toolkit/WizardStagePanel.h"
#include "outside/toolkit/ZbTTF.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using ZbTest::ToolkitFixture;

namespace {

// Turns the text into a standard string, which the test macros can compare and print.
std::wstring str(const LightweightString<wchar_t>& s)
{
   return s.c_str();
}

// A left click (press, release) at a point of the widget, straight to it.
void click(Glob* glob, int x, int y)
{
   // Press comes before release, as one full click. The root position is the local one shifted by
   // the widget's own position.
   for (uint32_t type : {uint32_t(eMouseLeftPress), uint32_t(eMouseLeftRelease)}) {
      Event event(type);
      event.canvas_ = glob->canvas();
      event.mouse_.local = XY<int>(x, y);
      event.mouse_.root = XY<int>(glob->getX() + x, glob->getY() + y);
      Glob::dispatch(event);
   }
}

// NaN compares false with everything, so a plain test against minimum and maximum would let it
// through.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

} // namespace

TEST_F(ToolkitFixture, SliderKeepsItsValueInRange)
{
   Slider slider(GlobCreationInfo(100, 20), -10.0, 10.0);
   EXPECT_EQ(slider.getValue(), -10.0) << "starts at the minimum";
   const struct
   {
      double asked, kept;
   } cases[] = {{3.5, 3.5}, {11.0, 10.0}, {-1e300, -10.0}, {kNaN, -10.0}};
   for (const auto& c : cases) {
      // Back to the minimum first, so a value left by the case before cannot make this one pass.
      slider.changePosition(-10.0);
      slider.changePosition(c.asked);
      EXPECT_EQ(slider.getValue(), c.kept) << "asked " << c.asked;
   }
   slider.changePosition(8.0);
   // The ends are given the wrong way round and are put in order: 5 and 0 become the range 0 to 5,
   // and the value 8 drops to 5.
   slider.setRange(5.0, 0.0);
   EXPECT_EQ(slider.getMinValue(), 0.0);
   EXPECT_EQ(slider.getMaxValue(), 5.0);
   EXPECT_EQ(slider.getValue(), 5.0) << "a narrower range pulls the value in";
}

TEST_F(ToolkitFixture, ScrollBarKeepsItsThumbWithinTheRoomLeftByTheView)
{
   ScrollBar bar(GlobCreationInfo(16, 200));
   // Position and view size are fractions of the whole, so the thumb can go no further than 1 -
   // 0.25 = 0.75; asking for 0.9 gives that.
   bar.setViewSize(0.25);
   const struct
   {
      double asked, kept;
   } cases[] = {{0.5, 0.5}, {0.9, 0.75}, {-0.1, 0.0}, {kNaN, 0.0}};
   for (const auto& c : cases) {
      bar.changeThumbPos(0.0);
      bar.changeThumbPos(c.asked);
      EXPECT_DOUBLE_EQ(bar.getThumbPos(), c.kept) << "asked " << c.asked;
   }
   bar.changeThumbPos(0.7);
   // A view size above 1 is held at 1, which leaves 1 - 1 = 0 for the position, so 0.7 falls to 0.
   bar.setViewSize(1.5);
   EXPECT_EQ(bar.getViewSize(), 1.0);
   EXPECT_EQ(bar.getThumbPos(), 0.0) << "a view of the whole leaves the thumb no room";
}

namespace {

// A mouse event at a point of the widget, straight to it; what the widget answered.
int mouseAt(Glob& glob, uint32_t type, int x, int y, uint32_t buttons = 0)
{
   // The root position stays unset, as these tests depend on the local point alone. For a move,
   // buttons tells whether a button is still held; 1 is the left one.
   Event event(type);
   event.canvas_ = glob.canvas();
   event.mouse_.local = XY<int>(x, y);
   event.mouse_.buttons = buttons;
   return glob.handleEvent(event);
}

} // namespace

TEST_F(ToolkitFixture, SliderFollowsTheLeftButtonWhileItIsHeld)
{
   Slider slider(GlobCreationInfo(100, 20), 0.0, 10.0);
   // Half way along a width of 100 is half way through the range 0 to 10, so the value is 5.
   EXPECT_EQ(mouseAt(slider, eMouseLeftPress, 50, 10), 1);
   EXPECT_DOUBLE_EQ(slider.getValue(), 5.0) << "a press moves the value to the pointer";
   EXPECT_EQ(mouseAt(slider, eMouseMove, 95, 10, 1), 1);
   // At 95 of 100 the value is already 10 and not 9.5: the range ends a little before the widget's
   // edge.
   EXPECT_DOUBLE_EQ(slider.getValue(), 10.0) << "a move with the button held drags it";
   // The release may have happened where the slider could not see it, so a move without the button
   // has to end the drag as well.
   EXPECT_EQ(mouseAt(slider, eMouseMove, 50, 10, 0), 0) << "a move with the button up ends the drag";
   // The button is down again but no press came first, so there is no drag to continue; otherwise
   // the value would fall towards 0.
   EXPECT_EQ(mouseAt(slider, eMouseMove, 5, 10, 1), 0);
   EXPECT_DOUBLE_EQ(slider.getValue(), 10.0) << "after the drag, moves leave it alone";

   EXPECT_EQ(mouseAt(slider, eMouseLeftPress, 50, 10), 1);
   EXPECT_EQ(mouseAt(slider, eMouseLeftRelease, 50, 10), 1);
   EXPECT_EQ(mouseAt(slider, eMouseMove, 5, 10, 1), 0) << "a release ends the drag";
   EXPECT_DOUBLE_EQ(slider.getValue(), 5.0);

   slider.setActive(false);
   // The answer is still 1, so the click does not go on to something else.
   EXPECT_EQ(mouseAt(slider, eMouseLeftPress, 95, 10), 1) << "an inactive slider swallows its clicks";
   EXPECT_DOUBLE_EQ(slider.getValue(), 5.0) << "and does not move";
}

TEST_F(ToolkitFixture, ScrollBarPagesBesideItsThumbAndDragsIt)
{
   // Vertical, 200 high, a quarter in view: the thumb is 50 long, its travel measured from
   // the bottom edge.
   ScrollBar bar(GlobCreationInfo(16, 200));
   bar.setViewSize(0.25);
   // With y counted upwards, position 0 puts the thumb at the top, from 150 to 200. A press at 10
   // lies below it, so the thumb pages down by 0.25.
   EXPECT_EQ(mouseAt(bar, eMouseLeftPress, 8, 10), 1);
   EXPECT_DOUBLE_EQ(bar.getThumbPos(), 0.25) << "a press beyond the thumb moves it a view size";
   EXPECT_EQ(mouseAt(bar, eMouseMove, 8, 100, 1), 0) << "paging starts no drag";
   EXPECT_EQ(mouseAt(bar, eMouseLeftRelease, 8, 10), 1);
   // The thumb now covers 100 to 150, so 190 lies above it and pages it back to 0.
   EXPECT_EQ(mouseAt(bar, eMouseLeftPress, 8, 190), 1);
   EXPECT_DOUBLE_EQ(bar.getThumbPos(), 0.0) << "a press before the thumb moves it back";
   EXPECT_EQ(mouseAt(bar, eMouseLeftRelease, 8, 190), 1);

   // The thumb is back at 150 to 200. Gripped at 180, it is held 20 below its top, which is 20 /
   // 200 = 0.1 of the bar.
   EXPECT_EQ(mouseAt(bar, eMouseLeftPress, 8, 180), 1) << "a press on the thumb grips it a tenth in";
   EXPECT_DOUBLE_EQ(bar.getThumbPos(), 0.0);
   // The pointer at 100 is (200 - 100) / 200 = 0.5 down the bar; less the grip of 0.1 the position
   // is 0.4. Without the grip the thumb would jump to 0.5.
   EXPECT_EQ(mouseAt(bar, eMouseMove, 8, 100, 1), 1);
   EXPECT_DOUBLE_EQ(bar.getThumbPos(), 0.4) << "the thumb keeps its grip under the pointer";
   EXPECT_EQ(mouseAt(bar, eMouseLeftRelease, 8, 100), 1);
   EXPECT_EQ(mouseAt(bar, eMouseMove, 8, 50, 1), 0) << "a release ends the drag";
   EXPECT_DOUBLE_EQ(bar.getThumbPos(), 0.4);

   bar.setActive(false);
   EXPECT_EQ(mouseAt(bar, eMouseLeftPress, 8, 10), 1) << "an inactive bar swallows its clicks";
   EXPECT_DOUBLE_EQ(bar.getThumbPos(), 0.4) << "and does not move";
}

TEST_F(ToolkitFixture, VerticalScrollingBaseScrollsItsChildrenWithinTheirExtent)
{
   const int row = UifStd::getRowHeight();
   auto* area = new VerticalScrollingBase(VerticalScrollingBase::InitArgs(200, 3 * row, 0));
   // Six rows laid out top down from the top of the user area: twice the visible height.
   std::vector<Glob*> rows;
   for (int i = 0; i < 6; ++i) {
      GlobCreationInfo info(area->getUserArea().width(), row);
      info.parent = area;
      rows.push_back(new Glob(info));
      // Here y grows upwards, so each further row gets a lower position, and the last three start
      // below the visible area.
      rows.back()->setPos(0, area->getUserArea().y1 - (i + 1) * row);
   }
   // The contents are measured here, so it has to follow the adding and placing of the rows.
   area->reshape();
   EXPECT_EQ(area->contentsHeight(), 6 * row);
   // Three of six rows are in view, hence 0.5.
   EXPECT_DOUBLE_EQ(area->getScrollBar()->getViewSize(), 0.5);
   EXPECT_LE(area->getUserArea().x1, area->getScrollBar()->xpos()) << "children stay left of the bar";

   // A positive amount shows what lies lower, and the children move up by as much.
   EXPECT_TRUE(area->scrollBy(2 * row));
   EXPECT_EQ(rows[0]->ypos(), area->getUserArea().y1 - row + 2 * row) << "every child moved up";
   // The offset can be at most 6 - 3 = 3 rows, so the remaining request is cut short. The thumb
   // then stands at 3 / 6 = 0.5.
   EXPECT_TRUE(area->scrollBy(10 * row));
   EXPECT_EQ(area->getScrollOffset(), 3 * row) << "clamped at the last row";
   EXPECT_EQ(rows[5]->ypos(), 0) << "the last row rests on the bottom edge";
   EXPECT_DOUBLE_EQ(area->getScrollBar()->getThumbPos(), 0.5);

   Event wheel(eMouseWheel);
   wheel.canvas_ = area->canvas();
   wheel.mouse_.wheel = 1;
   EXPECT_EQ(area->handleEvent(wheel), 1);
   EXPECT_LT(area->getScrollOffset(), 3 * row) << "the wheel away from the user shows what lies higher";

   // Growing the area from the largest offset would leave empty space under the rows, so the
   // offset has to be brought back to 0.
   area->resize(200, 10 * row);
   area->reshape();
   EXPECT_EQ(area->getScrollOffset(), 0) << "a view taller than the contents shows them from the top";
   EXPECT_EQ(rows[0]->ypos(), area->getUserArea().y1 - row);
   EXPECT_DOUBLE_EQ(area->getScrollBar()->getViewSize(), 1.0);
}

TEST_F(ToolkitFixture, StandardWidgetsOfADoItSetTakeAStripUnderTheUserArea)
{
   const int strip = UifStd::getRowHeight() + UifStd::getWidgetGap();
   // Sets 8 and 41 bring the do-it button and its strip, while 3 brings neither.
   for (int set : {8, 41, 3}) {
      auto panel = std::make_unique<StandardPanel>(StandardPanel::InitArgs(300, 200));
      panel->addStandardWidgets(set);
      const bool doIt = set != 3;
      EXPECT_EQ(panel->getDoItButton() != nullptr, doIt) << "set " << set;
      EXPECT_EQ(panel->getUserArea().y0, doIt ? strip : 0) << "set " << set;
      // The border adds 8 to the width and 18 to the height, giving 108 by 68; the strip adds to
      // the height alone. A panel of this size has room for the wanted 100 by 50 once its widgets
      // are in.
      EXPECT_EQ(StandardPanel::calcPanelSize(XY<int>(100, 50), set, StandardPanel::Border(0, 4, 10)),
                XY<int>(108, 68 + (doIt ? strip : 0)))
         << "set " << set;
      if (doIt) {
         Button* button = panel->getDoItButton();
         EXPECT_EQ(button->idstring(), LightweightString<char>("DoIt"));
         EXPECT_LT(button->ypos(), panel->getUserArea().y0) << "under the user area";
         // Adding the same set twice must not make a second button or leave a pointer from
         // getDoItButton() stale.
         panel->addStandardWidgets(set);
         EXPECT_EQ(panel->getDoItButton(), button) << "a second call keeps the first button";
      }
   }
   // Sized with set 40, a panel has room for the do-it strip that set 41 adds.
   EXPECT_EQ(StandardPanel::calcPanelSize(XY<int>(100, 50), 40, StandardPanel::Border(0, 4, 10)),
             StandardPanel::calcPanelSize(XY<int>(100, 50), 41, StandardPanel::Border(0, 4, 10)));
}

TEST_F(ToolkitFixture, CheckboxFlipsOnAClickOnlyWhileActive)
{
   auto* box = new Checkbox(UIString(L"Loop"), GlobCreationInfo(50, 20));
   // A click is a press and a release, and the box flips once for the pair; flipping on both would
   // leave it unchecked here.
   click(box, 5, 5);
   EXPECT_TRUE(box->getState());
   click(box, 5, 5);
   EXPECT_FALSE(box->getState());
   box->setActive(false);
   click(box, 5, 5);
   EXPECT_FALSE(box->getState()) << "an inactive box swallows the click";
}

TEST_F(ToolkitFixture, TextBoxTakesTypedKeysOnlyWhenEditable)
{
   TextBoxBase box(GlobCreationInfo(100, 20));
   // The text grows as a, ab, a, ac and then ac with the last sign; 8 is backspace, and 0x263A
   // shows that characters beyond ASCII are taken as well.
   for (unsigned key : {unsigned('a'), unsigned('b'), 8u, unsigned('c'), 0x263Au})
      EXPECT_EQ(box.handleKeyboardEvent(key), 1) << key;
   EXPECT_EQ(str(box.getString()), L"ac\u263A") << "backspace removed the b";
   EXPECT_EQ(box.handleKeyboardEvent(27), 0) << "control keys are not text";
   // 13 is Enter: it commits the text without becoming part of it, and the text stays in the box.
   EXPECT_EQ(box.handleKeyboardEvent(13), 1);
   EXPECT_EQ(box.commitCount(), 1u);
   EXPECT_EQ(str(box.committedString()), L"ac\u263A");

   box.setEditable(false);
   EXPECT_EQ(box.handleKeyboardEvent('x'), 0);
   // A box that cannot be edited leaves Enter alone too, so the key can serve someone else and
   // nothing is committed.
   EXPECT_EQ(box.handleKeyboardEvent(13), 0);
   EXPECT_EQ(str(box.getString()), L"ac\u263A");
}

TEST_F(ToolkitFixture, TabbedDialogueSelectsPagesByNameAndByItsTabs)
{
   auto* dialogue = new TabbedDialogue(GlobCreationInfo(300, 200));
   EXPECT_TRUE(dialogue->getCurrentTabName().empty());
   dialogue->addPage(L"General");
   Tab* audio = dialogue->addPage(L"Audio");
   EXPECT_EQ(str(dialogue->getCurrentTabName()), L"General") << "the first page is current";

   // A failed selection changes neither the current page nor the count. Making the first page
   // current did not count either.
   EXPECT_FALSE(dialogue->selectPage(L"audio", true, true)) << "names match exactly";
   EXPECT_EQ(str(dialogue->getCurrentTabName()), L"General");
   EXPECT_EQ(dialogue->selectionCount(), 0u);

   click(audio, 10, 10);
   EXPECT_EQ(str(dialogue->getCurrentTabName()), L"Audio");
   EXPECT_EQ(dialogue->selectionCount(), 1u);
   EXPECT_TRUE(dialogue->selectPage(L"General", false, false));
   EXPECT_EQ(dialogue->selectionCount(), 1u) << "a change without notify is not counted";
}

TEST_F(ToolkitFixture, TabsMadeInAShortDialogueGrowWithItAndStayAlongItsTop)
{
   // As a pane's dialogue is made before its split is known.
   auto* dialogue = new TabbedDialogue(GlobCreationInfo(300, 4));
   // Tabs are added while the dialogue is lower than a tab wants to be, so they take its whole
   // height of 4.
   dialogue->addPage(L"File card");
   dialogue->addPage(L"Marker fields");
   for (const Tab* tab : dialogue->getTabs())
      EXPECT_EQ(tab->height(), 4);

   dialogue->resize(300, 200);
   for (const Tab* tab : dialogue->getTabs()) {
      // A tab is as high as minHeight() or the dialogue, whichever is less, and this is worked out
      // anew on each resize. Its position keeps it at the upper edge, since y counts from the
      // bottom.
      EXPECT_EQ(tab->height(), TabbedDialogue::minHeight());
      EXPECT_EQ(tab->ypos(), 200 - TabbedDialogue::minHeight());
   }
   // Shrinking works the same way: at 10 the tabs fill the height and so start at 0.
   dialogue->resize(300, 10);
   for (const Tab* tab : dialogue->getTabs()) {
      EXPECT_EQ(tab->height(), 10);
      EXPECT_EQ(tab->ypos(), 0);
   }
}

TEST_F(ToolkitFixture, TheSignInFieldsNameThemselvesWhileEmpty)
{
   SignInWidget fields(GlobCreationInfo(200, SignInWidget::calcHeight()));
   // The two names sit in separate boxes, so exchanged boxes fail here as well as missing labels.
   EXPECT_EQ(str(fields.getUserNameBox()->getGhostLabel().getString()), L"User name");
   EXPECT_EQ(str(fields.getPasswordBox()->getGhostLabel().getString()), L"Password");
}

TEST_F(ToolkitFixture, DropDownMenuButtonNamesItsSelectedEntry)
{
   DropDownMenuButton button(GlobCreationInfo(100, 20));
   DropDownMenuData& data = button.getMenuData();
   data.add(MenuItem(UIString(L"25 fps")));
   data.add(MenuItem(UIString(L"30 fps")));
   EXPECT_TRUE(button.getSelectedItemNameW().empty()) << "nothing selected at first";
   // Entries count from 0, so with two of them 2 is the first index out of range. The refusal
   // leaves the selection alone and is not counted, which is why the count below is 1.
   EXPECT_FALSE(data.setSelectedItemPhysical(2, true)) << "no entry at 2";
   EXPECT_TRUE(data.setSelectedItemPhysical(data.findItem(L"30 fps"), true));
   EXPECT_EQ(str(button.getSelectedItemNameW()), L"30 fps");
   EXPECT_EQ(data.selectionCount(), 1u);
}

TEST_F(ToolkitFixture, ATitledComboBoxOfNoWidthTakesTheRoomOfItsWholeTitle)
{
   const UIString title(L"Handle length");
   // The width of 0 asks the widget to fit itself; 60 is the width of the entry and 20 the height,
   // which also sets the side of the menu button.
   TitledComboBox fitted(TitledComboBox::InitArgs(title, UIString(L"2"), {UIString(L"1")}, 60, 0, 20));
   // The title gets its text width and a gap on either side.
   const int titleRoom = UifStd::calcTextWidth(title.getString()) + 2 * UifStd::getWidgetGap();
   EXPECT_EQ(fitted.width(), titleRoom + 60 + 20) << "title, entry and a square menu button";
   EXPECT_EQ(fitted.getTextBox()->xpos(), titleRoom) << "the title keeps all of its room";
   EXPECT_EQ(fitted.getTextBox()->width(), 60);

   TitledComboBox given(TitledComboBox::InitArgs(title, UIString(L"2"), {}, 60, 200, 20));
   EXPECT_EQ(given.width(), 200) << "a given width stays";
}

TEST(HTMLRenderer, TellsHTMLAndSplitsItIntoStyledRuns)
{
   // Leading spaces and the case of the tag do not matter, but a tag further on does not turn
   // plain text into HTML.
   EXPECT_TRUE(HTMLRenderer::isHTML(L"  <HTML><b>x</b></HTML>"));
   EXPECT_FALSE(HTMLRenderer::isHTML(L"plain <b>text</b>"));

   // The escaped brackets become characters of the text and are not read as a tag. The p tag opens
   // a second paragraph, and the end of the bold tag begins a new run.
   const auto doc = HTMLRenderer::parse(L"<html><b>Bold</b> then &lt;plain&gt;<p>Second</p></html>", UifStd::getColourScheme());
   ASSERT_EQ(doc.size(), 2u);
   ASSERT_EQ(doc[0].runs.size(), 2u);
   EXPECT_EQ(str(doc[0].runs[0].text), L"Bold");
   EXPECT_EQ(doc[0].runs[0].style, HTMLRenderer::eBold);
   EXPECT_EQ(str(doc[0].runs[1].text), L" then <plain>");
   EXPECT_EQ(doc[0].runs[1].style, 0);
   EXPECT_EQ(str(doc[1].runs[0].text), L"Second");

   // Markup without words gives no paragraph at all, so callers must allow for an empty result.
   EXPECT_TRUE(HTMLRenderer::parse(L"<html></html>", UifStd::getColourScheme()).empty());

   // A line feed is white space: the words on either side stay apart, once.
   const auto lines = HTMLRenderer::parse(L"First.\n\nSecond\r\nthird", UifStd::getColourScheme());
   ASSERT_EQ(lines.size(), 1u);
   ASSERT_EQ(lines[0].runs.size(), 1u);
   EXPECT_EQ(str(lines[0].runs[0].text), L"First. Second third");

   // Its words, for widgets that show plain text.
   EXPECT_EQ(str(HTMLRenderer::plainText(L"<p><colour=inactive>/Volumes/a</p><p>/Volumes/b</p>", L", ")),
             L"/Volumes/a, /Volumes/b");
   EXPECT_EQ(str(HTMLRenderer::plainText(L"a <p> b", L", ")), L"a <p> b") << "plain text as it is";
}

TEST(ZbTTF, DescribesGlyphsInWords)
{
   EXPECT_EQ(str(ZbTTF::getDescription(ZbTTF::ePlay)), L"Play");
   // A code without a name of its own is described by its value in hexadecimal.
   EXPECT_EQ(str(ZbTTF::getDescription(0x7A)), L"Glyph 7A");
}

TEST_F(ToolkitFixture, TabOrderVisitsTheStopsInOrderAndPassesOverUnusableOnes)
{
   Glob panel(GlobCreationInfo(400, 300));
   // Makes a text box inside the panel. The id string tells the boxes apart.
   auto box = [&](const char* id) {
      GlobCreationInfo info(100, 20);
      info.parent = &panel;
      auto* made = new TextBoxBase(info);
      made->setIdString(id);
      return made;
   };
   TextBoxBase* first = box("first");
   TextBoxBase* last = box("last");
   GlobCreationInfo fieldsInfo(100, SignInWidget::calcHeight());
   fieldsInfo.parent = &panel;
   auto* fields = new SignInWidget(fieldsInfo);
   TabOrderManager order;
   order.addTabStopsFrom(first, TabOrderManager::kAtEnd);
   order.addTabStopsFrom(last, TabOrderManager::kAtEnd);
   // One call can add several stops: the sign-in widget yields its two boxes, both put in at index
   // 1, between first and last.
   order.addTabStopsFrom(fields, 1);
   // A null widget adds nothing, as the expected list shows.
   order.addTabStopsFrom(nullptr, 0);
   const std::vector<Glob*> expected = {first, fields->getUserNameBox(), fields->getPasswordBox(), last};
   ASSERT_EQ(order.getTabStops(), expected);

   auto press = [&](uint32_t key, uint32_t modifiers) {
      Event event(eKeyPress);
      event.keyboard_.key = key;
      event.keyboard_.modifiers = modifiers;
      return order.handleEvent(event);
   };
   const uint32_t shift = KeyEvent::eShift;
   struct Step
   {
      uint32_t key;
      uint32_t modifiers;
      Glob* focus;
   };
   // The key is Tab, code 9, and with shift held the flag appears in the key as well as in the
   // modifiers. Backwards from first leads to last, and forwards from last leads to first.
   const std::vector<Step> steps = {
      {9, 0, first}, // from no stop: the first
      {9, 0, fields->getUserNameBox()},
      {9 | shift, shift, first},
      {9 | shift, shift, last}, // wraps round
      {9, 0, first},
   };
   for (size_t i = 0; i < steps.size(); ++i) {
      EXPECT_EQ(press(steps[i].key, steps[i].modifiers), 1) << i;
      EXPECT_EQ(get_kbd_focus(), steps[i].focus) << i;
   }
   EXPECT_EQ(press('a', 0), 0) << "other keys are not the tab order's";

   fields->getUserNameBox()->setActive(false);
   fields->getPasswordBox()->setVisible(false);
   // Deleted while still a stop: the order must drop it by itself and not keep a dangling pointer.
   delete last;
   // Focus is on first. Both sign-in boxes are unusable and last is gone, so the search goes all
   // the way round and ends at first again.
   press(9, 0);
   EXPECT_EQ(get_kbd_focus(), first) << "inactive, hidden and deleted stops are passed over";
   // The deleted stop has left the list, while the inactive and hidden ones stay in it and may
   // become usable again.
   EXPECT_EQ(order.getTabStops().size(), 3u);

   EXPECT_TRUE(order.removeTabStop(0));
   // With three stops before the removal, 5 is past the end and changes nothing.
   EXPECT_FALSE(order.removeTabStop(5));
   EXPECT_EQ(order.getTabStops().front(), fields->getUserNameBox());
   order.clear();
   EXPECT_EQ(press(9, 0), 0) << "no stops: the key goes on";
}

TEST_F(ToolkitFixture, ASearchDropDownTellsTheButtonsParentEachNewSearch)
{
   class Owner : public Glob
   {
   public:
      using Glob::Glob;
      int handleEvent(Event& event) override
      {
         if (event.type_ != eMessageEvent)
            return 0;
         // Keeps the message texts in order of arrival, so the test can compare the whole
         // sequence.
         heard.push_back(event.message_.c_str());
         return 1;
      }
      std::vector<std::string> heard;
   };
   Owner owner(GlobCreationInfo(400, 300));
   DropDownSearchPanelButton::InitArgs args(DropDownButtonInitArgs(false, 20, 20), DropDownSearchPanel::InitArgs(160, 20));
   args.parent = &owner;
   auto* button = new DropDownSearchPanelButton(args);
   button->press();
   ASSERT_NE(button->getSearchBox(), nullptr);
   // The box keeps its text after a search: ab is searched, Enter alone repeats it and is ignored,
   // and c makes it abc.
   for (const wchar_t* typed : {L"ab\r", L"\r", L"c\r"})
      button->getSearchBox()->type(typed);
   EXPECT_EQ(owner.heard, (std::vector<std::string>{"StartSearch=ab", "StartSearch=abc"}))
      << "the same text again starts no search";

   button->setAllowRepeatedSearch(true);
   button->press();
   button->press();
   button->getSearchBox()->type(L"x\r");
   button->getSearchBox()->type(L"\r");
   // The two earlier messages are joined by one for x and one for Enter on the unchanged text.
   EXPECT_EQ(owner.heard.size(), 4u) << "repeated searches allowed";
}

TEST_F(ToolkitFixture, ADropDownsOwnCloseRequestTakesAwayOnlyTheDropDown)
{
   class Owner : public Glob
   {
   public:
      using Glob::Glob;
      int handleEvent(Event& event) override
      {
         if (event.type_ == eMessageEvent)
            heard.push_back(event.message_.c_str());
         // Left unhandled on purpose, so a message is recorded but not stopped here.
         return 0;
      }
      std::vector<std::string> heard;
   };
   for (const bool lut : {true, false}) {
      Owner owner(GlobCreationInfo(400, 300));
      Glob* dropDown = nullptr;
      Button* button = nullptr;
      if (lut) {
         LUTButton::InitArgs args(L"None", 80, 20);
         args.parent = &owner;
         auto* b = new LUTButton(args);
         b->press();
         dropDown = b->getDropDown();
         button = b;
      } else {
         DropDownSearchPanelButton::InitArgs args(DropDownButtonInitArgs(false, 20, 20), DropDownSearchPanel::InitArgs(160, 20));
         args.parent = &owner;
         auto* b = new DropDownSearchPanelButton(args);
         b->press();
         dropDown = b->getDropDown();
         button = b;
      }
      ASSERT_NE(dropDown, nullptr) << (lut ? "LUT" : "search");
      // A raw pointer cannot tell whether its button still exists; the handle can.
      const GlobHandle<Button> alive(button);
      // This is the request a drop-down gets to close. It must end at the button and not travel on
      // to the owner, which would then take itself as meant.
      sendMsg(dropDown, nullptr, "poot");
      // The drop-down goes in a pending call, so the checks have to wait for it.
      Glib::runPendingCalls();
      EXPECT_FALSE(is_good_glob_ptr(dropDown)) << (lut ? "LUT" : "search") << ": the drop-down went";
      EXPECT_TRUE(alive.valid()) << "the button stays";
      EXPECT_EQ(button->getState(), 0) << "and is up again";
      EXPECT_EQ(std::count(owner.heard.begin(), owner.heard.end(), "poot"), 0) << "the parent is not asked to go";
   }
}

namespace {

// A page that lets the wizard go on, or complete, only when told to.
class GatedPage : public WizardStagePanel
{
public:
   using WizardStagePanel::WizardStagePanel;
   // The two gates are separate: advance lets the wizard leave the page, and complete lets it
   // finish on the last one. Both start closed.
   bool canAdvance() const override { return advance; }
   bool requestCompletion() override { return complete; }
   bool advance = false;
   bool complete = false;
};

class GatedStage : public iWizardStage
{
public:
   explicit GatedStage(const wchar_t* title) : title_(title) {}
   Glob* createPage(Glob* parent, const XY<int>& size, const WidgetPosition& position) override
   {
      // Counts the pages made, so the test can tell a page that was kept from one built again.
      ++made;
      StandardPanel::InitArgs args(size.x, size.y);
      return parent->createChild<GatedPage>(args, Glob::Placement{Glob::Placement::eNone, position.offset.x,
                                                                   position.offset.y, 0});
   }
   UIString getTitle() const override { return UIString(title_); }
   int made = 0;

private:
   const wchar_t* title_;
};

// Kept outside any object because the callback is a plain function and has nowhere else to store
// its count.
int completions = 0;
int countCompletion(const NotifyMsg&)
{
   return ++completions;
}

} // namespace

TEST_F(ToolkitFixture, WizardPanelGoesOnOnlyWhereItsPageLetsItAndCompletesOnce)
{
   auto* first = new GatedStage(L"First");
   auto* last = new GatedStage(L"Last");
   // The counter lives as long as the program, so a repeated run would otherwise start from the
   // old count.
   completions = 0;
   const WizardPanel::InitArgs args({Zb::Ptr<iWizardStage>(first), Zb::Ptr<iWizardStage>(last)},
                                    Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new FunctionCallback<NotifyMsg, int>(&countCompletion)),
                                    XY<int>(400, 300));
   auto* wizard = new WizardPanel(args);
   const GlobHandle<WizardPanel> alive(wizard);
   EXPECT_EQ(std::string(ZbTest::narrow(wizard->getTitle())), "First");
   auto* page = dynamic_cast<GatedPage*>(wizard->getPage(0));
   ASSERT_NE(page, nullptr);
   EXPECT_EQ(last->made, 0) << "a page is made when its stage first shows";

   // The gate is still closed, so the request is ignored and the stage stays 0.
   wizard->goForward();
   EXPECT_EQ(wizard->getCurrentStage(), 0u) << "the page keeps the wizard";
   page->advance = true;
   wizard->goForward();
   ASSERT_EQ(wizard->getCurrentStage(), 1u);
   wizard->goBack();
   // The first page is the same object as before, so its gate is still open and the wizard goes
   // forward again.
   wizard->goForward();
   EXPECT_EQ(last->made, 1) << "a page is kept for when its stage shows again";

   auto* lastPage = dynamic_cast<GatedPage*>(wizard->getPage(1));
   lastPage->advance = true;
   // On the last page, going forward asks for completion. Being allowed to advance is not enough
   // while complete is false.
   wizard->goForward();
   EXPECT_EQ(completions, 0) << "the last page refused completion";
   lastPage->complete = true;
   wizard->goForward();
   // The wizard is complete but still exists at this point, so a second request must not run the
   // callback again.
   wizard->goForward();
   EXPECT_EQ(completions, 1) << "the callback runs once";
   EXPECT_TRUE(wizard->isCompleted());
   // The wizard is removed later and not inside goForward, which is why isCompleted() could still
   // be asked above. These calls let the removal happen.
   Glib::runPendingCalls();
   Glib::runTurn();
   EXPECT_FALSE(alive.valid()) << "the wizard goes after completion";
}
