// Escape, clicks outside menus, message boxes and tool-tips: the rules over every widget.

#include "outside/toolkit/Button.h"
#include "outside/toolkit/DialogueRules.h"
#include "outside/toolkit/Event.h"
#include "outside/toolkit/GlobMessages.h"
#include "outside/toolkit/Menu.h"
#include "outside/toolkit/MessageBase.h"
#include "outside/toolkit/StandardPanel.h"
#include "outside/toolkit/TextLabel.h"
#include "outside/toolkit/YesNoDialogue.h"
#include "outside/toolkit/ZbToolTip.h"
#include "outside/toolkit/UifStd.h"
#include "outside/utility/StringConversion.h"
#include "support/RecordingRenderer.h"
#include "support/ToolkitFixture.h"

#include <gtest/gtest.h>

namespace ZbTest {
namespace {

// Counts how often it is run and answers 0. Tests hold it by Zb::Ptr and hand the same object to a
// WidgetCallback, so the count can still be read after the dialogue that called it has closed.
class Counter : public iCallbackBase<int, NotifyMsg>
{
public:
   int execute(const NotifyMsg&) override
   {
      ++count;
      return 0;
   }
   int count = 0;
};

// Builds a mouse event at root coordinates and hands it straight to Glob::dispatch, past the event
// queue, so its direct effects can be checked on the next line. With another type it sends other
// mouse events, such as the release of a press made before.
int press(int x, int y, uint32_t type = eMouseLeftPress)
{
   Event e(type);
   e.mouse_.root = XY<int>(x, y);
   return Glob::dispatch(e);
}

// Press and release go to the same point as two separate dispatches. When the press closes a menu
// or panel, the release is still sent, so the tests also cover where that second half ends up.
void click(int x, int y)
{
   press(x, y, eMouseLeftPress);
   press(x, y, eMouseLeftRelease);
}

// Returns dispatch's answer. The tests read any value but 0 as "somebody took the key" and 0 as
// "nobody did".
int key(uint32_t code)
{
   Event e(eKeyPress);
   e.keyboard_.key = code;
   return Glob::dispatch(e);
}

void moveTo(int x, int y)
{
   Event e(eMouseMove);
   e.mouse_.root = XY<int>(x, y);
   Glob::dispatch(e);
}

// One turn of the root's time tick, as the root window's timer sends it.
void tick()
{
   // The tick goes through the queue, and the turn is limited to one handler call. The queue must
   // therefore be empty beforehand: an older event waiting in it would use up the single call and
   // leave this tick unhandled.
   Event t(eTimeTick);
   t.canvas_ = glib_rootcanvas();
   event_send(t, false);
   Glib::runTurn(1);
}

// The height is the number of entries times kEntryHeight, so two entries fill the menu exactly.
// The entries share one id, and tests must tell them apart by their text.
Menu* makeMenu(int x, int y, const std::vector<const wchar_t*>& texts)
{
   MenuData data;
   for (const wchar_t* text : texts)
      data.add(MenuItem(UIString(text), "id"));
   // The size must follow the entry count, since tests aim their clicks at a given entry by its
   // height above the menu's lower edge.
   GlobCreationInfo info(120, int(texts.size()) * Menu::kEntryHeight);
   info.placement = GlobPlacement{GlobPlacement::eNone, x, y, 0};
   return new Menu(data, info);
}

// Makes a panel of 200 by 100 with its corner at the given point. The caller gets a plain pointer
// that dangles once the panel has been cancelled, so afterwards it may be passed to
// is_good_glob_ptr but not dereferenced.
StandardPanel* makePanel(int x, int y, bool cancellable)
{
   StandardPanel::InitArgs args(200, 100);
   args.placement = GlobPlacement{GlobPlacement::eNone, x, y, 0};
   auto* panel = new StandardPanel(args);
   if (cancellable)
      DialogueRules::setCancellable(panel);
   return panel;
}

// A widget at (100, 100), 100 by 40, whose tip is "What it does".
Glob* makeTipTarget()
{
   // The widget spans 100 to 200 across and 100 to 140 up. The points (120, 120) and (130, 125)
   // used by the tests are inside it, and (500, 500) is well outside.
   GlobCreationInfo info(100, 40);
   info.placement = GlobPlacement{GlobPlacement::eNone, 100, 100, 0};
   auto* target = new Glob(info);
   target->setContextString(L"What it does");
   return target;
}

// The ticks of a tip's delay at the speed, rounded up.
unsigned ticksOfDelay(int speed)
{
   // Adding period - 1 before the whole-number division rounds up. A delay of 500 ms at a period
   // of 200 ms gives (500 + 199) / 200 = 3 ticks, where plain division would give 2 and end before
   // the delay had passed.
   const unsigned period = DialogueRules::tickPeriodMs();
   return (DialogueRules::tipDelayMs(speed) + period - 1) / period;
}

// The tip's state belongs to DialogueRules and not to a fixture object, so it would carry over
// from one test to the next. It is reset after the toolkit is set up and again before the toolkit
// is taken down.
class DialogueRulesTest : public ToolkitFixture
{
protected:
   void SetUp() override
   {
      ToolkitFixture::SetUp();
      DialogueRules::resetTip();
   }
   void TearDown() override
   {
      DialogueRules::resetTip();
      ToolkitFixture::TearDown();
   }
};

// Each row builds its own screen, sends one Escape and compares what is left. The third row
// matters most: a plain panel on top neither takes the key nor shields the cancellable one beneath
// it, so the older panel goes and the newer stays.
TEST_F(DialogueRulesTest, EscapeClosesTheTopmostMenuElseTheTopmostCancellablePanelElseNothing)
{
   struct Case
   {
      const char* name;
      bool menu;
      bool olderCancellable;
      bool newerCancellable;
      // What is left after Escape: menu, older panel, newer panel; and whether Escape was taken.
      bool menuLeft, olderLeft, newerLeft, taken;
   };
   const Case cases[] = {
      {"menu over cancellable panels", true, true, true, false, true, true, true},
      {"the newer of two cancellable panels", false, true, true, false, true, false, true},
      {"a cancellable panel under a plain one", false, true, false, false, false, true, true},
      {"nothing cancellable", false, false, false, false, true, true, false},
   };
   for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      // Clears what the row before left standing. A surviving cancellable panel would otherwise be
      // a candidate for this row's Escape.
      deleteAllWidgets();
      // The order of creation is the stacking order here: the panel made second lies above the
      // first, and the menu, made last, above both.
      Glob* older = makePanel(10, 10, c.olderCancellable);
      Glob* newer = makePanel(300, 10, c.newerCancellable);
      Glob* menu = c.menu ? makeMenu(50, 300, {L"One", L"Two"}) : nullptr;
      EXPECT_EQ(key(27) != 0, c.taken);
      // Runs the calls still waiting, so that a deletion that was queued and not done at once is
      // also finished before the pointers are tested.
      Glib::runPendingCalls();
      if (c.menu) {
         EXPECT_EQ(is_good_glob_ptr(menu), c.menuLeft);
      }
      EXPECT_EQ(is_good_glob_ptr(older), c.olderLeft);
      EXPECT_EQ(is_good_glob_ptr(newer), c.newerLeft);
   }
}

// Escape must end in exactly one answer, and the harmless one. For the yes-no question that is the
// second callback; for the warning it is the button listed last, here "Keep". Both counters are
// checked, so an Escape that ran the two callbacks would fail as well.
TEST_F(DialogueRulesTest, EscapeAnswersAYesNoQuestionWithNoAndPressesAWarningsLastButton)
{
   Zb::Ptr<Counter> yes(new Counter), no(new Counter), first(new Counter), last(new Counter);
   auto* dialogue = makeYesNoDialogue(UIString(L"Delete"), UIString(L"Delete it?"), {WidgetCallback(yes, {}), WidgetCallback(no, {})},
                                      nullptr, 0, 0);
   EXPECT_NE(key(27), 0);
   Glib::runPendingCalls();
   EXPECT_EQ(yes->count, 0);
   EXPECT_EQ(no->count, 1);
   EXPECT_FALSE(is_good_glob_ptr(dialogue));

   // The warning is made after the first dialogue has gone, so the second Escape can reach nothing
   // but this one.
   Warn* warn = make_warn(UIString(L"Delete"), UIString(L"Delete it?"),
                          {{UIString(L"Delete"), WidgetCallback(first, {})}, {UIString(L"Keep"), WidgetCallback(last, {})}});
   EXPECT_NE(key(27), 0);
   Glib::runPendingCalls();
   EXPECT_EQ(first->count, 0);
   EXPECT_EQ(last->count, 1);
   EXPECT_FALSE(is_good_glob_ptr(warn));
}

// The button covers 400 to 480 by 400 to 430, so the click at (420, 410) would hit it if the menu
// let it through. The count of 0 shows that neither the press nor the release that follows it
// activates the button.
TEST_F(DialogueRulesTest, APressOutsideAMenuClosesItAndReachesNothingBeneath)
{
   GlobCreationInfo info(80, 30);
   info.placement = GlobPlacement{GlobPlacement::eNone, 400, 400, 0};
   auto* button = new Button(UIString(L"Beneath"), info);
   Menu* menu = makeMenu(10, 10, {L"One", L"Two"});
   click(420, 410);
   Glib::runPendingCalls();
   EXPECT_FALSE(is_good_glob_ptr(menu));
   EXPECT_EQ(button->activationCount(), 0u);
   // With the menu gone the button takes clicks again.
   click(420, 410);
   EXPECT_EQ(button->activationCount(), 1u);
}

TEST_F(DialogueRulesTest, APressInsideAMenuChoosesItsEntry)
{
   // The menu's lower edge is at y = 10, so the click at y = 15 lands 5 above it, in the bottom
   // entry. Since y grows upwards, that is the entry added last.
   Menu* menu = makeMenu(10, 10, {L"One", L"Two"});
   // The second entry is the lower one.
   click(30, 15);
   // No pending calls are run between the click and these checks. The menu has to be alive still,
   // because it is asked what was chosen.
   ASSERT_TRUE(is_good_glob_ptr(menu));
   EXPECT_EQ(menu->chosenCount(), 1u);
   EXPECT_EQ(menu->getChosenItem().getText().getString(), LightweightString<wchar_t>(L"Two"));
}

// The entries at 1 and 2 are added with false as the last argument and cannot be chosen, so the
// highlight has to jump from 0 to 3 and back.
TEST_F(DialogueRulesTest, ArrowsMoveTheHighlightOverChoosableEntriesAndReturnChooses)
{
   MenuData data;
   data.add(MenuItem(UIString(L"One"), "1"));
   data.add(MenuItem(UIString(L"-"), "", false));
   data.add(MenuItem(UIString(L"Off"), "2", false));
   data.add(MenuItem(UIString(L"Three"), "3"));
   GlobCreationInfo info(120, 4 * Menu::kEntryHeight);
   auto* menu = new Menu(data, info);
   struct Step
   {
      uint32_t key;
      unsigned short highlight;
   };
   // 0x08000050 moves the highlight down and 0x08000048 up. The first down lands on 0, the next
   // skips 1 and 2 to reach 3, the third stays on 3 because there is no wrapping round, the up
   // returns to 0 and the last down reaches 3 again.
   const Step steps[] = {{0x08000050, 0}, {0x08000050, 3}, {0x08000050, 3}, {0x08000048, 0}, {0x08000050, 3}};
   for (const Step& s : steps) {
      // The key counts as taken even when the highlight cannot move, as in the third step, so it
      // does not pass on to another widget.
      EXPECT_NE(key(s.key), 0);
      EXPECT_EQ(menu->getHighlight(), s.highlight);
   }
   EXPECT_NE(key(13), 0);
   EXPECT_EQ(menu->getChosenItem().getText().getString(), LightweightString<wchar_t>(L"Three"));
}

// The box is found by its name and its label by the name "Text" within it, so both names are part
// of what is tested. The button is activated directly, without a click, and the message must also
// have left a line in the journal.
TEST_F(DialogueRulesTest, MakeMessageShowsABoxWhoseTextTheTreeHoldsAndOKClosesIt)
{
   makeMessage(UIString(L"The disk is full"));
   Glob* box = findGlob("Message");
   ASSERT_NE(box, nullptr);
   auto* label = dynamic_cast<TextLabel*>(box->find("Text"));
   ASSERT_NE(label, nullptr);
   EXPECT_EQ(label->getText().getString(), LightweightString<wchar_t>(L"The disk is full"));
   EXPECT_TRUE(label->isShowing());
   auto* warn = dynamic_cast<Warn*>(box);
   ASSERT_NE(warn, nullptr);
   // This assertion guards the front() below, which may not be called on an empty list.
   ASSERT_EQ(warn->getButtons().size(), 1u);
   warn->getButtons().front()->activate();
   Glib::runPendingCalls();
   EXPECT_EQ(findGlob("Message"), nullptr);
   bool journalled = false;
   for (const std::string& line : Journal::lines())
      journalled = journalled || line.find("makeMessage") != std::string::npos;
   EXPECT_TRUE(journalled);
}

TEST_F(DialogueRulesTest, AMessageShowsItsMarkupAsStyledTextNeverAsTags)
{
   // The expected colour is read from the colour scheme in use, so the test does not depend on
   // what the scheme sets it to.
   const NormalisedRGB subheading = UifStd::getColourScheme().selectionColour(0);
   struct Case
   {
      const wchar_t* text;
      const char* shown;     // every text drawn, joined
      const char* coloured;  // drawn in the subheading colour
   };
   // Three kinds of text are covered: a known tag that colours its run, a paragraph with an entity
   // that must be decoded to "&", and a text with an unknown tag and a bare "&", which must come
   // out just as it was typed.
   const Case cases[] = {
      {L"<colour=subheading>127.0.0.1</colour> cannot be reached.", "127.0.0.1 cannot be reached.", "127.0.0.1"},
      {L"<p>Delete <colour=subheading>A &amp; B</colour>?</p>", "Delete A & B?", "A & B"},
      {L"Plain <text> & more", "Plain <text> & more", ""},
   };
   for (const Case& c : cases) {
      makeMessage(UIString(L"Sarn"), UIString(c.text));
      Glob* box = findGlob("Message");
      ASSERT_NE(box, nullptr);
      Zb::Ptr<RecordingRenderer> renderer(new RecordingRenderer);
      // Painting into a recorder shows what would reach the screen. A styled text may be drawn in
      // several pieces, one for each run.
      box->paint(renderer, 1000);
      std::string shown, coloured;
      for (const TextDescription& text : renderer->texts) {
         const std::string drawn = toUTF8(text.text).c_str();
         // The heading and the button's label are drawn through the same renderer. They are left
         // out so that the joined pieces make up the message alone.
         if (drawn == "Sarn" || drawn == "OK")
            continue;
         shown += drawn;
         if (text.colour == subheading)
            coloured += drawn;
      }
      EXPECT_EQ(shown, c.shown) << toUTF8(LightweightString<wchar_t>(c.text)).c_str();
      EXPECT_EQ(coloured, c.coloured) << toUTF8(LightweightString<wchar_t>(c.text)).c_str();
      // Compares the width with that of a box holding just "x". If the tags were measured as text,
      // the marked-up message would need a wider box than the one-letter one.
      const int width = MessageBase::calcSize(UIString(L"Sarn"), UIString(c.text), {UIString(L"OK")}).x;
      EXPECT_EQ(width, MessageBase::calcSize(UIString(L"Sarn"), UIString(L"x"), {UIString(L"OK")}).x)
         << "the short text takes the narrowest box, its tags no room";
      // Boxes are looked up by name, so this one must go before the next row makes another
      // "Message".
      delete box;
   }
}

TEST_F(DialogueRulesTest, AMessageTakesTheKeysReturnClosesItAndTheFocusGoesBack)
{
   // A widget that counts the keys it is sent, holding the keyboard.
   class KeyCounter : public Glob
   {
   public:
      using Glob::Glob;
      // Answers 1 for a key press, so a key that got this far would count as taken; the keys count
      // is what tells the two takers apart. Other events are answered 0 and left alone.
      int handleEvent(Event& event) override
      {
         if (event.type_ != eKeyPress)
            return 0;
         ++keys;
         return 1;
      }
      int keys = 0;
   };
   GlobCreationInfo info(80, 30);
   info.placement = GlobPlacement{GlobPlacement::eNone, 400, 400, 0};
   auto* behind = new KeyCounter(info);
   // The focus is claimed before the message is made, so there is a former holder for the keyboard
   // to go back to.
   behind->claimKbdFocus();
   makeMessage(UIString(L"The project has been deleted."));
   ASSERT_NE(findGlob("Message"), nullptr);
   // The message has no use for this key but takes it all the same; otherwise typing would go on
   // into the widget behind an open message.
   EXPECT_NE(key('x'), 0) << "taken by the message";
   EXPECT_NE(key(13), 0);
   Glib::runPendingCalls();
   EXPECT_EQ(findGlob("Message"), nullptr) << "Return presses its one button";
   EXPECT_EQ(behind->keys, 0) << "no key reached the widget behind";
   EXPECT_TRUE(behind->hasKbdFocus()) << "the keyboard is its again";
   // The same key that closed the message now reaches the widget. Its count goes from 0 to 1,
   // which shows that the focus really works and is not merely reported.
   key(13);
   EXPECT_EQ(behind->keys, 1);

   // A question of two buttons is answered by a button or Escape, never by Return.
   Zb::Ptr<Counter> first(new Counter), last(new Counter);
   Warn* warn = make_warn(UIString(L"Delete"), UIString(L"Delete it?"),
                          {{UIString(L"Delete"), WidgetCallback(first, {})}, {UIString(L"Keep"), WidgetCallback(last, {})}});
   // Return is taken but presses neither button, so it cannot choose between "Delete" and "Keep"
   // by accident.
   EXPECT_NE(key(13), 0);
   Glib::runPendingCalls();
   EXPECT_TRUE(is_good_glob_ptr(warn));
   EXPECT_EQ(first->count + last->count, 0);
   EXPECT_EQ(behind->keys, 1) << "nor did Return reach the widget behind";
}

// Being cancellable does not by itself make a panel react to presses outside it. That takes the
// third argument of setCancellable, and the test puts a panel without it beside one with it.
TEST_F(DialogueRulesTest, APressOutsideAPanelThatAsksForItCancelsItAndReachesNothingBeneath)
{
   GlobCreationInfo info(80, 30);
   info.placement = GlobPlacement{GlobPlacement::eNone, 400, 400, 0};
   auto* button = new Button(UIString(L"Beneath"), info);
   StandardPanel* plain = makePanel(10, 10, true);
   click(420, 410);
   Glib::runPendingCalls();
   EXPECT_TRUE(is_good_glob_ptr(plain)) << "a panel that does not ask stays";
   EXPECT_EQ(button->activationCount(), 1u);
   // Made as a plain panel and then registered by hand, because makePanel does not pass the flag
   // for outside presses. It lies exactly over the first panel.
   StandardPanel* asking = makePanel(10, 10, false);
   DialogueRules::setCancellable(asking, {}, true);
   press(20, 20);
   press(20, 20, eMouseLeftRelease);
   Glib::runPendingCalls();
   EXPECT_TRUE(is_good_glob_ptr(asking)) << "a press inside it";
   // The same click that reached the button a moment ago is now used up by cancelling the upper
   // panel. The lower one stays, and the button's count remains 1.
   click(420, 410);
   Glib::runPendingCalls();
   EXPECT_FALSE(is_good_glob_ptr(asking));
   EXPECT_EQ(button->activationCount(), 1u) << "the press went no further";
   EXPECT_TRUE(is_good_glob_ptr(plain));
}

TEST_F(DialogueRulesTest, ATipShowsAfterTheDelayAndGoesWhenThePointerMovesAway)
{
   // The speed is static and outlives the test, so it is set here to match the delay counted
   // below.
   ZbToolTip::speed_ = ZbToolTip::eNormal;
   makeTipTarget();
   const unsigned ticks = ticksOfDelay(ZbToolTip::eNormal);
   moveTo(120, 120);
   // The first tick notes where the pointer rests; then the delay runs.
   for (unsigned i = 0; i < ticks; ++i) {
      tick();
      EXPECT_EQ(DialogueRules::currentTip(), nullptr) << "tick " << i;
   }
   // This is tick number ticks + 1: one to note the resting place and then the full delay. The
   // loop above has shown that no earlier tick brings the tip.
   tick();
   auto* tip = dynamic_cast<ZbToolTip*>(DialogueRules::currentTip());
   ASSERT_NE(tip, nullptr);
   EXPECT_EQ(tip->getText(), LightweightString<wchar_t>(L"What it does"));
   // The tip must leave the resting point free and so may not be placed right under the pointer.
   EXPECT_FALSE(tip->containsRootPoint(XY<int>(120, 120)));
   // Moving inside the widget keeps it; leaving takes it away.
   moveTo(130, 125);
   EXPECT_NE(DialogueRules::currentTip(), nullptr);
   moveTo(500, 500);
   EXPECT_EQ(DialogueRules::currentTip(), nullptr);
}

// A button whose click now does something else says so in the tip already on show.
TEST_F(DialogueRulesTest, ATipOnShowFollowsItsWidgetsTextAndGoesWhenItHasNone)
{
   Glob* target = makeTipTarget();
   moveTo(120, 120);
   // The <= makes this one tick more than the delay, for the first tick that notes the resting
   // place.
   for (unsigned i = 0; i <= ticksOfDelay(ZbToolTip::speed_); ++i)
      tick();
   ASSERT_NE(DialogueRules::currentTip(), nullptr);
   target->setContextString(L"What it does now");
   // One tick is enough for the change to show: the text is followed while the tip is up, and no
   // second delay has to run.
   tick();
   // The tip is fetched again and not kept from before, so the checks hold whether the old tip was
   // altered or a new one put in its place.
   auto* tip = dynamic_cast<ZbToolTip*>(DialogueRules::currentTip());
   ASSERT_NE(tip, nullptr) << "the tip stays";
   EXPECT_EQ(tip->getText(), LightweightString<wchar_t>(L"What it does now"));
   EXPECT_EQ(tip->width(), ZbToolTip::calcSize(L"What it does now").x) << "sized to the new text";
   EXPECT_FALSE(tip->containsRootPoint(XY<int>(120, 120))) << "beside the pointer, as before";
   target->setContextString(L"");
   tick();
   EXPECT_EQ(DialogueRules::currentTip(), nullptr);
}

TEST_F(DialogueRulesTest, APressTakesTheTipAwayAndNoneComesBackUntilThePointerLeaves)
{
   makeTipTarget();
   const unsigned ticks = ticksOfDelay(ZbToolTip::speed_) + 1;
   moveTo(120, 120);
   for (unsigned i = 0; i < ticks; ++i)
      tick();
   ASSERT_NE(DialogueRules::currentTip(), nullptr);
   press(120, 120);
   EXPECT_EQ(DialogueRules::currentTip(), nullptr);
   // Twice the time a tip needs goes by with the pointer still on the widget. A rest that merely
   // began again after the press would bring a tip within this loop.
   for (unsigned i = 0; i < 2 * ticks; ++i)
      tick();
   EXPECT_EQ(DialogueRules::currentTip(), nullptr);
}

TEST_F(DialogueRulesTest, NoTipShowsWhileAMenuIsOpenAndOneOpeningTakesTheTipAway)
{
   ZbToolTip::speed_ = ZbToolTip::eNormal;
   makeTipTarget();
   const unsigned ticks = ticksOfDelay(ZbToolTip::eNormal) + 1;
   // Lets the given number of ticks pass with the pointer where it is.
   const auto rest = [&](unsigned count) {
      for (unsigned i = 0; i < count; ++i)
         tick();
   };
   const struct
   {
      const char* what;
      bool tipFirst; // the tip shows before the menu opens
   } rows[] = {{"a menu opened while the pointer rests", false}, {"a menu opened over a tip", true}};
   for (const auto& row : rows) {
      // Forgets the rest and the tip of the row before, so that both rows start from the same
      // state although the pointer goes to the same point.
      DialogueRules::resetTip();
      moveTo(120, 120);
      if (row.tipFirst) {
         rest(ticks);
         ASSERT_NE(DialogueRules::currentTip(), nullptr) << row.what;
      }
      // Beside the widget, as a widget's own menu opens at the pointer.
      Menu* menu = makeMenu(125, 40, {L"Open", L"Delete"});
      // No tick has run since the menu was made, so in the second row it is the opening itself
      // that takes the tip away, not the next look at the pointer.
      EXPECT_EQ(DialogueRules::currentTip(), nullptr) << row.what;
      rest(2 * ticks);
      EXPECT_EQ(DialogueRules::currentTip(), nullptr) << row.what << ": none over the open menu";
      delete menu;
      // Time spent under the open menu must not count. If it did, this first tick would bring the
      // tip at once, as twice the needed time has gone by.
      tick();
      EXPECT_EQ(DialogueRules::currentTip(), nullptr) << row.what << ": a fresh rest once the menu has gone";
      rest(ticks);
      EXPECT_NE(DialogueRules::currentTip(), nullptr) << row.what << ": then the tip as before";
   }
}

} // namespace
} // namespace ZbTest
