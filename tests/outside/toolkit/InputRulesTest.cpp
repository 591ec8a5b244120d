// Keyboard focus, Tab order, the default button, editing at the caret, and the repaints
// that follow changes of look.

#include "OS/iEventHandler.h"
#include "OS/iFont.h"
#include "OS/iOperatingSystem.h"
#include "OS/iShell.h"
#include "support/GlobalSetting.h"
#include "support/ToolkitFixture.h"
#include "outside/toolkit/Button.h"
#include "outside/toolkit/Checkbox.h"
#include "outside/toolkit/DropDownMenuButton.h"
#include "outside/toolkit/Event.h"
#include "outside/toolkit/Gauge.h"
#include "outside/toolkit/SignInWidget.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/Slider.h"
#include "outside/toolkit/TabOrderManager.h"
#include "outside/toolkit/TextBox.h"
#include "outside/toolkit/TextLabel.h"
#include "support/Text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace ZbTest {
namespace {

constexpr uint32_t kSpecial = KeyEvent::eSpecialKey;
// Special keys are a number added to the eSpecialKey base, which keeps them apart from character
// keys such as 'X', passed to press as they are.
constexpr uint32_t kLeft = kSpecial + 75, kRight = kSpecial + 77, kHome = kSpecial + 71, kEnd = kSpecial + 79,
                   kDelete = kSpecial + 83;

// A key press as the root window hands it on: to the keyboard focus, then its parents.
int press(uint32_t key, uint32_t modifiers = 0)
{
   Event e(eKeyPress);
   // The modifiers go into the key code as well as into their own field, so a handler sees them
   // whichever of the two it reads. The result of dispatch is passed back: the tests expect 1 for
   // a key that was taken and 0 for one that was not.
   e.keyboard_.key = key | modifiers;
   e.keyboard_.modifiers = modifiers;
   return Glob::dispatch(e);
}

// A left press and release at a point of a widget, found by the pointer's position.
void clickAt(Glob* glob, int x, int y)
{
   for (uint32_t type : {uint32_t(eMouseLeftPress), uint32_t(eMouseLeftRelease)}) {
      Event e(type);
      // The point is given from the widget's own origin and turned into root coordinates, because
      // dispatch finds the target by position. Anything lying over the widget there would get the
      // click instead.
      e.mouse_.root = XY<int>(glob->getX() + x, glob->getY() + y);
      Glob::dispatch(e);
   }
}

// A panel whose fields Tab visits in order.
class FormPanel : public Glob
{
public:
   FormPanel() : Glob(300, 200) {}
   // A key that the focused child leaves alone comes up to its parent, and this is where Tab
   // reaches the tab order.
   int handleEvent(Event& event) override { return tabOrder.handleEvent(event); }
   // Each new box is added at the end of the tab order, so the order of the calls is the order Tab
   // follows, whatever the positions.
   TextBox* field(int x, int y)
   {
      GlobCreationInfo info(120, 22);
      info.parent = this;
      info.placement = GlobPlacement{GlobPlacement::eNone, x, y, 0};
      auto* box = new TextBox(info);
      tabOrder.addTabStopsFrom(box, TabOrderManager::kAtEnd);
      return box;
   }
   // Unlike a field, a button is not entered in the tab order; a test gives it the focus directly.
   Button* button(const wchar_t* label, int x)
   {
      GlobCreationInfo info(80, 22);
      info.parent = this;
      info.placement = GlobPlacement{GlobPlacement::eNone, x, 10, 0};
      return new Button(UIString(label), info);
   }
   TabOrderManager tabOrder;
};

class InputRules : public ToolkitFixture
{
};

TEST_F(InputRules, AClickInATextBoxFocusesItAndPutsTheCaretAtTheClickedCharacter)
{
   auto* panel = new FormPanel;
   TextBox* box = panel->field(10, 100);
   box->setString(UIString(L"abcdef"));
   const Zb::Ptr<iFont> font = Glib::getDefaultFont(0);
   ASSERT_TRUE(font);
   // Measures the first n characters, which gives the x of the boundary after them, counted from
   // the start of the text.
   auto edge = [&](unsigned n) { return font->measure(LightweightString<wchar_t>(L"abcdef").substr(0, n), 0).x; };
   // The text starts one widget gap in; a click nearer a character's right edge goes after it.
   const int left = 4;
   struct Case
   {
      int x;
      unsigned caret;
   };
   // The second case lies one pixel past the boundary after "ab" and gives caret 2. The third lies
   // one pixel short of the boundary after "abc" and is rounded up to 3. A click left of the text
   // gives 0.
   const Case cases[] = {
      {1, 0},
      {left + edge(2) + 1, 2},
      {left + edge(3) - 1, 3},
      {110, 6}, // past the end
   };
   for (const Case& c : cases) {
      // No case expects caret 1, so a click that leaves the caret alone fails every row.
      box->setCaret(1);
      clickAt(box, c.x, 11);
      EXPECT_TRUE(box->hasKbdFocus()) << c.x;
      EXPECT_EQ(box->getCaret(), c.caret) << c.x;
      EXPECT_FALSE(box->hasSelection()) << c.x;
   }
   // The last case left the caret at 6, behind the "f", which is why the X ends the text.
   press('X');
   EXPECT_EQ(narrow(box->getString()), "abcdefX") << "typing goes to the clicked box, at the caret";
}

TEST_F(InputRules, AFocusChangeRepaintsTheBoxLosingAndTheBoxGainingIt)
{
   auto* panel = new FormPanel;
   TextBox* first = panel->field(10, 150);
   TextBox* second = panel->field(10, 100);
   first->claimKbdFocus();
   // Counts are taken after the first box has the focus, so the repaint caused by gaining it is
   // not mistaken for the one caused by losing it.
   const unsigned firstBefore = first->redrawCount(), secondBefore = second->redrawCount();
   clickAt(second, 5, 5);
   EXPECT_TRUE(second->hasKbdFocus());
   EXPECT_GT(first->redrawCount(), firstBefore) << "its caret goes";
   EXPECT_GT(second->redrawCount(), secondBefore) << "its caret comes";

   const unsigned again = second->redrawCount();
   second->claimKbdFocus();
   EXPECT_EQ(second->redrawCount(), again) << "claiming the focus it has changes nothing";
}

TEST_F(InputRules, TabAndShiftTabFollowThePanelsTabOrder)
{
   auto* panel = new FormPanel;
   std::vector<TextBox*> fields{panel->field(10, 150), panel->field(10, 120), panel->field(10, 90)};
   // With the middle field inactive only 0 and 2 can take the focus, so each step in either
   // direction, wrapping or not, leads from one to the other.
   fields[1]->setActive(false);
   struct Case
   {
      int from;
      bool shift;
      int to;
   };
   const Case cases[] = {
      {0, false, 2}, // the inactive field is passed over
      {2, false, 0}, // round from the last to the first
      {0, true, 2},
      {2, true, 0},
   };
   for (const Case& c : cases) {
      // Focus is set anew for each row, so no row depends on where the previous one ended.
      fields[size_t(c.from)]->claimKbdFocus();
      // Key 9 is the Tab character. The box must leave it to the panel, and the result 1 shows
      // that it was taken on the way.
      EXPECT_EQ(press(9, c.shift ? uint32_t(KeyEvent::eShift) : 0u), 1) << c.from << c.shift;
      EXPECT_TRUE(fields[size_t(c.to)]->hasKbdFocus()) << "from " << c.from << (c.shift ? " back" : " on");
   }
}

TEST_F(InputRules, AFocusedButtonTakesReturnAndTheSpaceBar)
{
   auto* panel = new FormPanel;
   Button* button = panel->button(L"Go", 10);
   button->claimKbdFocus();
   EXPECT_EQ(press(13), 1);
   EXPECT_EQ(press(' '), 1);
   EXPECT_EQ(button->activationCount(), 2u);
   button->setActive(false);
   // Once the button is inactive, Return is taken by nobody on the way up, and the count stays at
   // 2.
   EXPECT_EQ(press(13), 0);
   EXPECT_EQ(button->activationCount(), 2u);
}

TEST_F(InputRules, KeysEditAtTheCaret)
{
   struct Case
   {
      const char* name;
      const wchar_t* text;
      unsigned caret;
      std::vector<std::pair<uint32_t, uint32_t>> keys; // key, modifiers
      const char* after;
      unsigned caretAfter;
   };
   // In the arrow case two steps left bring the caret from 3 to 1, X gives "aXbc" with caret 2,
   // one step right gives 3, and Y gives "aXbYc" with caret 4. In the Shift case "bc" is selected
   // from caret 1, so X leaves "aXd" with caret 2.
   const Case cases[] = {
      {"typing inserts at the caret", L"ac", 1, {{'b', 0}}, "abc", 2},
      {"backspace removes before the caret", L"abc", 2, {{8, 0}}, "ac", 1},
      {"backspace at the start does nothing", L"abc", 0, {{8, 0}}, "abc", 0},
      {"Delete removes after the caret", L"abc", 1, {{kDelete, 0}}, "ac", 1},
      {"Delete at the end does nothing", L"abc", 3, {{kDelete, 0}}, "abc", 3},
      {"arrows move the caret", L"abc", 3, {{kLeft, 0}, {kLeft, 0}, {'X', 0}, {kRight, 0}, {'Y', 0}}, "aXbYc", 4},
      {"Home and End", L"abc", 1, {{kHome, 0}, {'<', 0}, {kEnd, 0}, {'>', 0}}, "<abc>", 5},
      {"Shift-arrows select, typing replaces", L"abcd", 1, {{kRight, KeyEvent::eShift}, {kRight, KeyEvent::eShift}, {'X', 0}},
       "aXd", 2},
      {"Delete removes the selection", L"abcd", 4, {{kHome, KeyEvent::eShift}, {kDelete, 0}}, "", 0},
      {"Control-A selects all", L"abcd", 2, {{'A', KeyEvent::eControl}, {'z', 0}}, "z", 1},
      {"other Control letters are not text", L"ab", 2, {{'S', KeyEvent::eControl}}, "ab", 2},
   };
   for (const Case& c : cases) {
      // The previous row's panel goes first, so every row starts with a fresh box and no leftover
      // selection or focus.
      deleteAllWidgets();
      auto* panel = new FormPanel;
      TextBox* box = panel->field(10, 100);
      box->setString(UIString(c.text));
      box->setCaret(c.caret);
      // The focus is claimed after the caret is placed, so the rows also rely on claimKbdFocus
      // leaving the caret where it is.
      box->claimKbdFocus();
      for (const auto& [key, modifiers] : c.keys)
         press(key, modifiers);
      EXPECT_EQ(narrow(box->getString()), c.after) << c.name;
      EXPECT_EQ(box->getCaret(), c.caretAfter) << c.name;
   }
}

TEST_F(InputRules, AChangeOfLookAsksForARepaint)
{
   GlobCreationInfo info(120, 22);
   struct Case
   {
      const char* name;
      // Preparation belongs in make, which runs before the repaint count is read; only what change
      // does is measured. The lambdas hold info by reference, so it has to outlive the table.
      std::function<Glob*()> make;
      std::function<void(Glob*)> change;
   };
   const Case cases[] = {
      {"a text box's text", [&] { return new TextBox(info); },
       [](Glob* g) { static_cast<TextBox*>(g)->setString(UIString(L"new")); }},
      {"a text box's caret", [&] {
          // The text is filled in here so that caret position 1 exists and setting the text does
          // not count as the repaint.
          auto* b = new TextBox(info);
          b->setString(UIString(L"abc"));
          return b;
       },
       [](Glob* g) { static_cast<TextBox*>(g)->setCaret(1); }},
      {"a text box's selection", [&] {
          auto* b = new TextBox(info);
          b->setString(UIString(L"abc"));
          return b;
       },
       [](Glob* g) { static_cast<TextBox*>(g)->selectAll(); }},
      {"a button's label", [&] { return new Button(UIString(L"a"), info); },
       [](Glob* g) { static_cast<Button*>(g)->setLabel(UIString(L"b")); }},
      {"a button's state", [&] { return new Button(UIString(L"a"), info); },
       [](Glob* g) { static_cast<Button*>(g)->setState(1); }},
      {"a button pressed down", [&] { return new Button(UIString(L"a"), info); },
       [](Glob* g) {
          // Only the press is sent, without a release, so the repaint must come from the button
          // going down.
          Event e(eMouseLeftPress);
          e.mouse_.root = XY<int>(g->getX() + 2, g->getY() + 2);
          Glob::dispatch(e);
       }},
      {"a check box ticked", [&] { return new Checkbox(UIString(L"a"), info); },
       [](Glob* g) { static_cast<Checkbox*>(g)->setState(true); }},
      {"a label's text", [&] { return new TextLabel(UIString(L"a"), info); },
       [](Glob* g) { static_cast<TextLabel*>(g)->setText(UIString(L"b")); }},
      {"a slider's value", [&] { return new Slider(info, 0, 1); },
       [](Glob* g) { static_cast<Slider*>(g)->changePosition(0.5); }},
      {"a gauge's measure", [&] { return new Gauge(Gauge::InitArgs(info)); },
       [](Glob* g) { static_cast<Gauge*>(g)->setMeasure(0.5); }},
      {"a menu button's choice", [&] {
          // The strings must be there before the count is read, since the change picks the second
          // of them.
          auto* b = new DropDownMenuButton(info);
          b->setStrings({UIString(L"a"), UIString(L"b")});
          return b;
       },
       [](Glob* g) { static_cast<DropDownMenuButton*>(g)->chooseItem(1); }},
   };
   for (const Case& c : cases) {
      Glob* g = c.make();
      const unsigned before = g->redrawCount();
      c.change(g);
      EXPECT_GT(g->redrawCount(), before) << c.name;
      // All these widgets are made from the same info, so one left alive could lie over a later
      // one and catch its mouse press.
      delete g;
   }
}

TEST_F(InputRules, APasteIntoAOneLineBoxIsCutToWhatTheBoxHoldsAndTheCutIsSaid)
{
   auto* panel = new FormPanel;
   TextBox* box = panel->field(10, 100);
   box->setString(UIString(L"abcdef"));
   box->claimKbdFocus();
   const iShell* shell = OS()->shell();
   // A limit of "0" or one that is not a number falls back to 65536 characters.
   const struct
   {
      const char* limit;
      size_t held;
   } cases[] = {{"10", 10}, {"6", 6}, {"0", 65536}, {"x", 65536}};
   for (const auto& c : cases) {
      // The setting lasts for one pass of the loop, so each row sees its own limit.
      const ZbTest::ScopedGlobalSetting limit("OneLineTextLimit", c.limit);
      shell->setClipboardText(LightweightString<wchar_t>(unsigned(c.held * 2), L'p'));
      box->setString(UIString(L"abcdef"));
      // Selects "bc", which the paste replaces, so four characters stay. With a limit of 10 the 20
      // pasted ones are cut to 6, giving "a", six p and "def", with the caret at 1 + 6 = 7.
      box->select(1, 3);
      testing::internal::CaptureStdout();
      EXPECT_EQ(press('V', KeyEvent::eControl), 1);
      // Output still in the stdio buffer has to be written out before the captured text is read.
      std::fflush(stdout);
      const std::string log = testing::internal::GetCapturedStdout();
      const std::string text = narrow(box->getString());
      // This has to stop the test on a mismatch: with fewer than three characters, the size() - 3
      // below would wrap round to a huge position.
      ASSERT_EQ(text.size(), c.held) << c.limit;
      EXPECT_EQ(text.substr(0, 1) + text.substr(text.size() - 3), "adef") << c.limit;
      EXPECT_EQ(box->getCaret(), unsigned(c.held - 3));
      EXPECT_NE(log.find("a paste of " + std::to_string(c.held * 2) + " characters is cut to " + std::to_string(c.held - 4)),
                std::string::npos)
         << log;
   }
   // What fits is taken whole and unsaid.
   const ZbTest::ScopedGlobalSetting limit("OneLineTextLimit", "10");
   // The final line feed is dropped, not turned into a space, so 6 + 4 characters fill the limit
   // of 10 exactly and nothing is reported as cut.
   shell->setClipboardText(LightweightString<wchar_t>(L"1234\n"));
   box->setString(UIString(L"abcdef"));
   box->select(6, 6);
   testing::internal::CaptureStdout();
   EXPECT_EQ(press('V', KeyEvent::eControl), 1);
   std::fflush(stdout);
   EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
   EXPECT_EQ(narrow(box->getString()), "abcdef1234");
}

TEST_F(InputRules, ControlCXAndVCopyCutAndPasteThroughTheClipboard)
{
   auto* panel = new FormPanel;
   TextBox* box = panel->field(10, 100);
   box->setString(UIString(L"abcdef"));
   box->claimKbdFocus();
   const iShell* shell = OS()->shell();
   auto clipboard = [&] { return narrow(shell->getClipboardText()); };

   box->select(1, 4);
   EXPECT_EQ(press('C', KeyEvent::eControl), 1);
   EXPECT_EQ(clipboard(), "bcd");
   EXPECT_EQ(narrow(box->getString()), "abcdef") << "a copy leaves the text";
   // Command works like Control here. The cut also relies on the copy before it having left "bcd"
   // selected.
   EXPECT_EQ(press('X', KeyEvent::eCommand), 1);
   EXPECT_EQ(clipboard(), "bcd");
   EXPECT_EQ(narrow(box->getString()), "aef");
   EXPECT_EQ(box->getCaret(), 1u);

   // A one-line box joins the lines it is given.
   shell->setClipboardText(LightweightString<wchar_t>(L"srv.example\r\nport 80\n"));
   // Replaces the "e" of "aef". The carriage return and the line feed become a space each, and the
   // final line feed is dropped, so the caret lands at 1 + 11 + 2 + 7 = 21.
   box->select(1, 2);
   EXPECT_EQ(press('V', KeyEvent::eControl), 1);
   EXPECT_EQ(narrow(box->getString()), "asrv.example  port 80f");
   EXPECT_EQ(box->getCaret(), 21u) << "the caret after the pasted text";

   box->setEditable(false);
   // The clipboard still holds text at this point, so the refusal comes from the box and not from
   // having nothing to paste.
   EXPECT_EQ(press('V', KeyEvent::eControl), 0) << "a box that is not editable takes no paste";
   EXPECT_EQ(narrow(box->getString()), "asrv.example  port 80f");

   // A password never reaches the clipboard.
   GlobCreationInfo info(120, 22);
   info.parent = panel;
   auto* password = new PasswordTextBox(info);
   password->setString(UIString(L"secret"));
   password->claimKbdFocus();
   password->selectAll();
   press('C', KeyEvent::eControl);
   press('X', KeyEvent::eControl);
   // The text put there earlier serves as a witness: neither key replaced it or emptied it. The
   // refused cut must also leave the password in its box.
   EXPECT_EQ(clipboard(), "srv.example\r\nport 80\n");
   EXPECT_EQ(narrow(password->getString()), "secret");
}

} // namespace
} // namespace ZbTest
