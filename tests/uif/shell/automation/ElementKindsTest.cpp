/*
 * Checks how each kind of widget appears in the UI automation tree: its role, its name, its state
 * bits and the patterns through which a client can act on it. The tests make a real widget, wrap()
 * it in an element, and ask pattern() for an interface, which is null when the element does not
 * offer it. A check box acts within the call, whereas text, choice, slider and scroll changes are
 * queued until Glib::runPendingCalls(), and clicks need Glib::runTurn(). Several tests look at the
 * widget both before and after that step, to pin down which of the two applies.
 */
#include "UIAutomationTestSupport.h"
#include "outside/toolkit/Button.h"
#include "outside/toolkit/Checkbox.h"
#include "outside/toolkit/DropDownMenuButton.h"
#include "outside/toolkit/Event.h"
#include "outside/toolkit/ImageView.h"
#include "outside/toolkit/ScrollBar.h"
#include "outside/toolkit/ScrollListGridViewItemBase.h"
#include "outside/toolkit/Slider.h"
#include "outside/toolkit/Splitter.h"
#include "outside/toolkit/Surround.h"
#include "outside/toolkit/TabbedDialogue.h"
#include "outside/toolkit/TextBoxBase.h"
#include "outside/toolkit/TextLabel.h"
#include "outside/toolkit/TipWindowBase.h"
#include "outside/toolkit/TitleGlob.h"
#include "outside/toolkit/TitleMenuButton.h"
#include "outside/toolkit/TitleTextBox.h"
#include "outside/toolkit/TitledComboBox.h"
#include "outside/toolkit/WidgetGroup.h"
#include "outside/toolkit/ZbTTF.h"
#include "uif/shell/automation/WidgetElementFactory.h"
#include "uif/shell/automation/WidgetElementKinds.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

using ZbTest::AutomationFixture;
using ZbTest::MessageListener;
using ZbTest::Element;
using ZbTest::pattern;
using ZbTest::wrap;

namespace {

// Gives a standard string that the test macros can compare with a wide literal by content.
std::wstring str(const LightweightString<wchar_t>& s)
{
   return s.c_str();
}

// A creation record for tests in which the size has no bearing; those that need room pass their
// own.
GlobCreationInfo sized(int w = 60, int h = 20)
{
   return GlobCreationInfo(w, h);
}

// Unsigned, like the state word, so that masks built from it compare without a signedness
// mismatch.
constexpr unsigned kInteractive = iUIAutomation::eInteractive;

} // namespace

class ElementKinds : public AutomationFixture
{
};

TEST_F(ElementKinds, EachWidgetClassGetsItsRoleAndBehaviour)
{
   // The one pattern a widget is expected to offer. eNone means that all five are absent.
   enum ePattern
   {
      eNone,
      eInvoke,
      eToggle,
      eValue,
      eRange,
      eScroll
   };
   struct Case
   {
      const char* what;
      // A function and not a widget, so each widget is made when its turn comes and deleted before
      // the next.
      std::function<Glob*()> make;
      int role;
      ePattern behaviour;
   };
   // The same class can appear with different roles: a TextBoxBase is editable text or plain text
   // depending on its flag, and offers a value in both cases. A grid item has the role of a check
   // box.
   const Case cases[] = {
      {"button", [] { return new Button(UIString(L"OK"), sized()); }, iUIAutomation::eButton, eInvoke},
      {"drop-down button",
       [] {
          // An ordinary Button; the identifier set on the next line is all that separates its role
          // from that of the "button" case.
          auto* b = new Button(UIString(L"v"), sized());
          b->setIdString("DropDownButton");
          return b;
       },
       iUIAutomation::eDropDownButton, eInvoke},
      {"column button", [] { return new ColumnButton(UIString(L"Name"), sized()); }, iUIAutomation::eColumnButton,
       eInvoke},
      {"drop-down menu button", [] { return new DropDownMenuButton(sized()); }, iUIAutomation::eDropDownMenuButton,
       eValue},
      {"check box", [] { return new Checkbox(UIString(L"Loop"), sized()); }, iUIAutomation::eCheckbox, eToggle},
      {"grid item", [] { return new ScrollListGridViewItemBase(UIString(L"Clip 1"), sized()); },
       iUIAutomation::eCheckbox, eToggle},
      {"label", [] { return new TextLabel(UIString(L"Clip"), sized()); }, iUIAutomation::eText, eNone},
      {"slider", [] { return new Slider(sized()); }, iUIAutomation::eSlider, eRange},
      {"image view", [] { return new ImageView(sized()); }, iUIAutomation::eImageView, eNone},
      {"tab", [] { return new Tab(UIString(L"Audio"), sized()); }, iUIAutomation::eTab, eInvoke},
      {"editable text box", [] { return new TextBoxBase(sized(), true); }, iUIAutomation::eEditableText, eValue},
      {"fixed text box", [] { return new TextBoxBase(sized(), false); }, iUIAutomation::eText, eValue},
      {"scroll bar", [] { return new ScrollBar(sized()); }, iUIAutomation::eScrollBar, eScroll},
      {"tabbed dialogue", [] { return new TabbedDialogue(sized()); }, iUIAutomation::eTabbedDialogue, eValue},
      {"splitter", [] { return new Splitter(sized()); }, iUIAutomation::eSplitter, eNone},
      {"widget group", [] { return new WidgetGroup(StandardPanel::InitArgs(60, 20)); }, iUIAutomation::eWidgetGroup,
       eNone},
      {"widget host", [] { return new WidgetHost(sized()); }, iUIAutomation::eWidgetGroup, eNone},
      {"title", [] { return new TitleGlob(L"Bins", sized()); }, iUIAutomation::eGeneric, eNone},
   };
   for (const Case& c : cases) {
      Glob* glob = c.make();
      const Element e = wrap(glob);
      ASSERT_TRUE(e) << c.what;
      EXPECT_EQ(e->getRole(), c.role) << c.what;
      // Grid items both toggle and invoke.
      const bool gridItem = dynamic_cast<ScrollListGridViewItemBase*>(glob) != nullptr;
      // Every pattern is checked for absence as well as presence, so a widget that offers one too
      // many fails too. The grid item is let through here because its table entry can name only
      // one behaviour, toggle.
      EXPECT_EQ(pattern<iUIAutomation::iInvoke>(e) != nullptr, c.behaviour == eInvoke || gridItem) << c.what;
      EXPECT_EQ(pattern<iUIAutomation::iToggle>(e) != nullptr, c.behaviour == eToggle) << c.what;
      EXPECT_EQ(pattern<iUIAutomation::iValue>(e) != nullptr, c.behaviour == eValue) << c.what;
      EXPECT_EQ(pattern<iUIAutomation::iRangeValue>(e) != nullptr, c.behaviour == eRange) << c.what;
      EXPECT_EQ(pattern<iUIAutomation::iScroll>(e) != nullptr, c.behaviour == eScroll) << c.what;
      // The element is still held when its widget goes, so letting go of an element must not need
      // the widget.
      delete glob;
   }
}

TEST_F(ElementKinds, ElementsAreNamedAsAPersonWouldNameTheirWidget)
{
   // In the utility font a letter stands for a picture, so the name has to be the word for that
   // picture: "A" must be read as "Play".
   auto* glyph = new Button(UIString(L"A"), sized());
   glyph->setFontDescription(FontDescription(getZbUtilityFontName(), 12));
   auto* unlabelled = new Button(UIString(), sized());
   unlabelled->setContextString(L"Close the bin");
   // The name is the text of the first styled run; the unstyled "of the clip" after it is left
   // out.
   auto* html = new TextLabel(UIString(L"<html><b>Duration</b> of the clip</html>"), sized());
   auto* fixed = new TextBoxBase(sized(), false);
   fixed->setString(UIString(L"00:01:02:03"));
   // What a user types is the box's value and changes all the time, so the identifier serves as
   // the name. The fixed box above has an identifier of no interest and is named by its text.
   auto* editable = new TextBoxBase(sized(), true);
   editable->setIdString("NameBox");
   editable->setString(UIString(L"typed"));
   auto* unlabelledBox = new Checkbox(UIString(), sized());
   unlabelledBox->setIdString("LoopBox");
   StandardPanel::InitArgs groupArgs(60, 20);
   auto* group = new WidgetGroup(groupArgs);
   group->setTitle(L"Audio settings");
   // Has an identifier as well, to show that an empty title is not replaced by it, unlike the
   // empty label of the check box above.
   auto* title = new TitleGlob(L"", sized());
   title->setIdString("TitleId");
   auto* tab = new Tab(UIString(L"Video"), sized());

   const struct
   {
      const char* what;
      Glob* glob;
      const wchar_t* name;
   } cases[] = {
      {"utility-font button: the glyph's words", glyph, L"Play"},
      {"unlabelled button: its context text", unlabelled, L"Close the bin"},
      {"HTML label: its first styled run", html, L"Duration"},
      {"fixed text box: its text", fixed, L"00:01:02:03"},
      {"editable text box: its identifier", editable, L"NameBox"},
      {"unlabelled check box: its identifier", unlabelledBox, L"LoopBox"},
      {"widget group: its panel title", group, L"Audio settings"},
      {"title widget: its title, even empty", title, L""},
      {"tab: its label", tab, L"Video"},
   };
   // The names are read after every widget is set up, so each one reflects the final label, font
   // and identifier.
   for (const auto& c : cases)
      EXPECT_EQ(str(wrap(c.glob)->getName()), c.name) << c.what;
}

TEST_F(ElementKinds, ButtonsAreAlwaysInteractiveAndShowWhenPressed)
{
   auto* button = new Button(UIString(L"OK"), sized());
   const Element e = wrap(button);
   // The mask keeps the two bits of interest; equality with one of them shows at once that
   // interactive is set and pressed is not.
   EXPECT_EQ(e->getState() & (kInteractive | iUIAutomation::ePressed), kInteractive);
   button->setState(1);
   EXPECT_TRUE(e->getState() & iUIAutomation::ePressed);
   // The same element sees the change without being wrapped again, as the state is read from the
   // widget on each call.
   button->setActive(false);
   EXPECT_EQ(e->getState() & (kInteractive | iUIAutomation::eInactive), kInteractive | iUIAutomation::eInactive)
      << "an inactive button is still interactive";
}

TEST_F(ElementKinds, InvokeClicksTheButtonAndTheTab)
{
   auto* button = new Button(UIString(L"OK"), sized());
   // The click is sent as events, so the widget reacts during the turn that follows and not inside
   // invoke().
   pattern<iUIAutomation::iInvoke>(wrap(button))->invoke();
   Glib::runTurn();
   EXPECT_EQ(button->activationCount(), 1u);

   // Two pages, with the second one invoked, so the result cannot be just the page that was added
   // first.
   auto* dialogue = new TabbedDialogue(sized(300, 200));
   dialogue->addPage(L"General");
   Tab* audio = dialogue->addPage(L"Audio");
   pattern<iUIAutomation::iInvoke>(wrap(audio))->invoke();
   Glib::runTurn();
   EXPECT_EQ(str(dialogue->getCurrentTabName()), L"Audio");

   auto* item = new ScrollListGridViewItemBase(UIString(L"Clip 1"), sized());
   pattern<iUIAutomation::iInvoke>(wrap(item))->invoke();
   Glib::runTurn();
   EXPECT_EQ(item->openCount(), 1u) << "a grid item is opened by a double click";
}

TEST_F(ElementKinds, CheckboxToggleActsAtOnce)
{
   auto* box = new Checkbox(UIString(L"Loop"), sized());
   const Element e = wrap(box);
   auto* toggle = pattern<iUIAutomation::iToggle>(e);
   EXPECT_FALSE(toggle->isEnabled());
   // There is no runPendingCalls() or runTurn() before the next check, which is the point: on the
   // UI thread the tick is done within the call.
   toggle->setEnabled(true);
   EXPECT_TRUE(box->getState()) << "ticked without pumping";
   EXPECT_TRUE(toggle->isEnabled());
   EXPECT_EQ(e->getState() & (iUIAutomation::eChecked | kInteractive), iUIAutomation::eChecked | kInteractive);
}

TEST_F(ElementKinds, ATickThroughTheTreeIsToldToTheBoxsOwnerAsAClickIs)
{
   auto* owner = new MessageListener(sized(200, 100));
   GlobCreationInfo inside = sized();
   // The owner is the parent named in the creation record, and that is where the box sends its
   // messages.
   inside.parent = owner;
   auto* box = new Checkbox(UIString(L"Loop"), inside);
   const Element boxE = wrap(box);
   auto* toggle = pattern<iUIAutomation::iToggle>(boxE);
   // From clear, the first call ticks the box and tells the owner, the second finds it ticked and
   // says nothing, and the third clears it and tells the owner again: three calls, two messages.
   toggle->setEnabled(true);
   toggle->setEnabled(true);
   toggle->setEnabled(false);
   EXPECT_EQ(owner->heard, (std::vector<std::string>{Checkbox::tickedMsg, Checkbox::clearedMsg}))
      << "one message per change, none for a box already so";

   inside.parent = owner;
   auto* tile = new ScrollListGridViewItemBase(UIString(L"Clip 1"), inside);
   // Drops the check box's messages, so an empty list can be put down to the tile.
   owner->heard.clear();
   const Element tileE = wrap(tile);
   pattern<iUIAutomation::iToggle>(tileE)->setEnabled(true);
   EXPECT_TRUE(tile->getState());
   EXPECT_TRUE(owner->heard.empty()) << "a tile is selected, not clicked";
}

TEST_F(ElementKinds, AChoiceThroughTheTreeReachesTheMenusOwnerAndRunsItsEntry)
{
   auto* owner = new MessageListener(sized(300, 100));
   int runs = 0;
   // Counts into a variable of the test through a reference, so the variable must outlive the
   // menu's use of the callback.
   struct Count : iCallbackBase<int, NotifyMsg>
   {
      explicit Count(int& n) : n_(n) {}
      int execute(const NotifyMsg&) override { return ++n_; }
      int& n_;
   };
   // Both entries share this callback, so the count shows that an entry ran, and the value read
   // back shows which one was chosen.
   const WidgetCallback counted(Zb::Ptr<iCallbackBase<int, NotifyMsg>>(new Count(runs)), {});
   TitleMenuButton::InitArgs args(UIString(L"Frame rate"), {MenuItem(UIString(L"25 fps"), counted), MenuItem(UIString(L"30 fps"), counted)},
                                  0, 200, 20);
   args.parent = owner;
   auto* menu = new TitleMenuButton(args);
   const Element button = wrap(menu->getBtn());
   ASSERT_TRUE(pattern<iUIAutomation::iValue>(button)->setValue(L"30 fps"));
   // The choice is queued by setValue(); the displayed value, the entry's command and the owner's
   // message all follow from this call.
   Glib::runPendingCalls();
   EXPECT_EQ(str(pattern<iUIAutomation::iValue>(button)->getValue()), L"30 fps");
   EXPECT_EQ(runs, 1) << "the entry's command ran";
   // The whole list is compared, so a second message for the same choice would fail.
   EXPECT_EQ(owner->heard, (std::vector<std::string>{DropDownMenuButton::dropDownMenuButtonMsg}));
}

TEST_F(ElementKinds, TitledControlsAreGroupsNamedByTheirTitles)
{
   auto* textBox = new TitleTextBox(TitleTextBox::InitArgs(UIString(L"Project name"), UIString(L"Trip"), 80, 200, 20,
                                                           TitleTextBox::eTitleLeft));
   auto* menu = new TitleMenuButton(TitleMenuButton::InitArgs(UIString(L"Monitor delay"), {}, 0, 200, 20));
   auto* combo = new TitledComboBox(TitledComboBox::InitArgs(UIString(L"Soft cut"), UIString(L"0"), {}, 40, 200, 20));
   // No title at all, which leaves nothing to name the group by except its class.
   auto* untitled = new TitleMenuButton(TitleMenuButton::InitArgs(UIString(), {}, 0, 200, 20));
   for (const auto& [glob, name] : std::vector<std::pair<Glob*, std::wstring>>{
           {textBox, L"Project name"}, {menu, L"Monitor delay"}, {combo, L"Soft cut"}, {untitled, L"TitleMenuButton"}}) {
      const Element e = wrap(glob);
      EXPECT_EQ(e->getRole(), iUIAutomation::eWidgetGroup) << std::string(name.begin(), name.end());
      EXPECT_EQ(str(e->getName()), name) << "an empty title leaves the generic name";
   }
   // Exactly one child is expected: the title is given as the group's name and does not appear as
   // an element of its own.
   const std::vector<Element> parts = wrap(textBox)->getChildren();
   ASSERT_EQ(parts.size(), 1u);
   EXPECT_EQ(str(pattern<iUIAutomation::iValue>(parts[0])->getValue()), L"Trip") << "the box is the group's child";
}

TEST_F(ElementKinds, TextBoxValueIsTypedAndCommittedOnTheUIThread)
{
   auto* box = new TextBoxBase(sized(), true);
   box->setString(UIString(L"old"));
   const Element e = wrap(box);
   auto* value = pattern<iUIAutomation::iValue>(e);
   EXPECT_EQ(str(value->getValue()), L"old");

   // True means that the value was accepted and queued, not that the box already shows it.
   EXPECT_TRUE(value->setValue(L"Reel 1"));
   EXPECT_EQ(str(box->getString()), L"old") << "queued, not done at once";
   Glib::runPendingCalls();
   EXPECT_EQ(str(box->getString()), L"Reel 1");
   // The commit count rises along with the text, so a client's value is entered as if the user had
   // pressed Return.
   EXPECT_EQ(box->commitCount(), 1u);

   // The empty string is a value like any other: it is accepted, queued and committed, and brings
   // the count to 2.
   EXPECT_TRUE(value->setValue(L""));
   Glib::runPendingCalls();
   EXPECT_TRUE(box->getString().empty()) << "an empty value clears the box";
   EXPECT_EQ(box->commitCount(), 2u) << "and presses Return";

   EXPECT_FALSE(e->getState() & iUIAutomation::eFocused);
   // Focus is claimed on the widget itself, and the element must report it without any pumping.
   box->claimKbdFocus();
   EXPECT_EQ(e->getState() & (kInteractive | iUIAutomation::eFocused), kInteractive | iUIAutomation::eFocused);

   box->setEditable(false);
   EXPECT_FALSE(value->setValue(L"refused")) << "a box that cannot be edited takes nothing";
   // Focus was claimed above and not given up, yet neither bit is reported once the box cannot be
   // edited.
   EXPECT_EQ(e->getState() & (kInteractive | iUIAutomation::eFocused), 0u);
}

// A name is looked up when setValue() is called, so a client learns of a wrong one from the return
// value, and nothing is queued for it.
TEST_F(ElementKinds, ChoiceValuesAcceptOnlyNamesThatExist)
{
   auto* dropDown = new DropDownMenuButton(sized());
   dropDown->getMenuData().add(MenuItem(UIString(L"25 fps")));
   dropDown->getMenuData().add(MenuItem(UIString(L"30 fps")));
   auto* dialogue = new TabbedDialogue(sized(300, 200));
   dialogue->addPage(L"General");
   dialogue->addPage(L"Audio");

   const Element menuE = wrap(dropDown), pageE = wrap(dialogue);
   auto* menuValue = pattern<iUIAutomation::iValue>(menuE);
   EXPECT_FALSE(menuValue->setValue(L"60 fps"));
   EXPECT_TRUE(menuValue->setValue(L"30 fps"));
   auto* pageValue = pattern<iUIAutomation::iValue>(pageE);
   EXPECT_FALSE(pageValue->setValue(L"Video"));
   EXPECT_TRUE(pageValue->setValue(L"Audio"));
   // Four values were offered and two accepted, one for the menu and one for the dialogue, so
   // exactly two calls are waiting.
   EXPECT_EQ(Glib::runPendingCalls(), 2u) << "only the accepted values were queued";

   EXPECT_EQ(str(menuValue->getValue()), L"30 fps");
   EXPECT_EQ(str(pageValue->getValue()), L"Audio");
   // One selection only: neither adding the pages nor the refused name counted as one.
   EXPECT_EQ(dialogue->selectionCount(), 1u);
}

TEST_F(ElementKinds, SliderValueIsSetOnTheUIThreadAndKeptInRange)
{
   auto* slider = new Slider(sized(), 0.0, 100.0);
   const Element e = wrap(slider);
   auto* range = pattern<iUIAutomation::iRangeValue>(e);
   EXPECT_EQ(range->getMaxValue(), 100.0);
   range->setValue(42.0);
   // Still the lower end of the range, since the new value is waiting in the queue.
   EXPECT_EQ(range->getValue(), 0.0) << "queued";
   Glib::runPendingCalls();
   EXPECT_EQ(range->getValue(), 42.0);
   // Out of range on purpose. The value is accepted and limited to the maximum, so 250 ends as
   // 100.
   range->setValue(250.0);
   Glib::runPendingCalls();
   EXPECT_EQ(slider->getValue(), 100.0);
}

// The bar stores the thumb as a fraction of the whole, while the element gives it as a fraction of
// what the view leaves free, 1 minus the view size.
TEST_F(ElementKinds, ScrollBarPositionIsAFractionOfTheRoomLeftByTheView)
{
   auto* bar = new ScrollBar(sized(16, 200), 0);
   const Element e = wrap(bar);
   auto* scroll = pattern<iUIAutomation::iScroll>(e);
   EXPECT_EQ(scroll->getOrientation(), 0);
   EXPECT_EQ(scroll->getViewSize(), 1.0);
   // With a view size of 1 no room is left, and the division by that room has to be avoided; the
   // answer is 0.
   EXPECT_EQ(scroll->getViewPosition(), 0.0) << "a view of the whole";

   // A view of 0.25 leaves room of 0.75, so a thumb at 0.6 is reported as 0.6 / 0.75 = 0.8.
   bar->setViewSize(0.25);
   bar->changeThumbPos(0.6);
   EXPECT_DOUBLE_EQ(scroll->getViewPosition(), 0.8);

   // A page is one view size, 0.25. Forward from 0.6 would give 0.85 and stops at the end of the
   // room, 0.75; back gives 0.35; a change that is neither of the two leaves the thumb at 0.6.
   const struct
   {
      iUIAutomation::iScroll::ePosChange change;
      double thumb;
   } pages[] = {{iUIAutomation::iScroll::ePageForward, 0.75},
                {iUIAutomation::iScroll::ePageBack, 0.35},
                {iUIAutomation::iScroll::ePosChange(1), 0.6}};
   for (const auto& p : pages) {
      // Each case starts from the same thumb position, so the steps do not add up.
      bar->changeThumbPos(0.6);
      scroll->setViewPosition(p.change);
      Glib::runPendingCalls();
      EXPECT_DOUBLE_EQ(bar->getThumbPos(), p.thumb) << "change " << int(p.change);
   }

   // The opposite conversion: half of the 0.75 left free is a thumb position of 0.375.
   scroll->setViewPosition(0.5);
   Glib::runPendingCalls();
   EXPECT_DOUBLE_EQ(bar->getThumbPos(), 0.375);
}

TEST_F(ElementKinds, AnInactiveSplitterIsNotPickable)
{
   auto* splitter = new Splitter(sized(4, 100));
   const Element e = wrap(splitter);
   // Shows that the splitter starts out pickable; otherwise the missing bit below would prove
   // nothing.
   ASSERT_TRUE(e->getState() & iUIAutomation::ePickable) << "an attached, pickable canvas";
   splitter->setActive(false);
   // Only these two bits are compared: inactive must have come on and pickable must have gone.
   EXPECT_EQ(e->getState() & (iUIAutomation::ePickable | iUIAutomation::eInactive), unsigned(iUIAutomation::eInactive));
}

// The four widgets are made in a row, so stepping from the first button must pass over the tip
// window and the surround and arrive at the second button.
TEST_F(ElementKinds, TipWindowsAndSurroundsAreLeftOutOfTheTree)
{
   auto* before = new Button(UIString(L"A"), sized());
   new TipWindowBase(L"tip", sized());
   new Surround(WidgetSurround(), sized());
   auto* after = new Button(UIString(L"B"), sized());
   const Element next = wrap(before)->getNext();
   ASSERT_TRUE(next);
   // Elements are compared by identifier, which comes from the widget's stamp, so this names the
   // exact widget and not just another button.
   EXPECT_EQ(next->getID(), after->idStamp().asString());
}

// The widgets are given states that differ from the answers expected once they are gone, so a
// stale copy would show up.
TEST_F(ElementKinds, ElementsOfGoneWidgetsAnswerEmptyValuesAndChangeNothing)
{
   auto* button = new Button(UIString(L"OK"), sized());
   auto* box = new Checkbox(UIString(L"Loop"), sized());
   // Ticked, so the false read later has to come from the widget being gone.
   box->setState(true);
   auto* text = new TextBoxBase(sized(), true);
   // Its range of 10 to 20 cannot be confused with the 0 to 1 that is answered afterwards.
   auto* slider = new Slider(sized(), 10.0, 20.0);
   auto* bar = new ScrollBar(sized(16, 200), 0);
   auto* dialogue = new TabbedDialogue(sized(300, 200));
   dialogue->addPage(L"General");
   const Element buttonE = wrap(button), boxE = wrap(box), textE = wrap(text), sliderE = wrap(slider),
                 barE = wrap(bar), dialogueE = wrap(dialogue);
   // Commands queued before the widgets go must leave them alone.
   pattern<iUIAutomation::iValue>(textE)->setValue(L"late");
   // Left in the queue on purpose, together with the text above and the scroll below: each call
   // still refers to a widget that is deleted before it runs.
   pattern<iUIAutomation::iRangeValue>(sliderE)->setValue(15.0);
   pattern<iUIAutomation::iScroll>(barE)->setViewPosition(0.5);
   ZbTest::deleteAllWidgets();
   // Runs the three queued changes after their widgets have gone; each has to notice this and do
   // nothing.
   Glib::runPendingCalls();

   // A button's element reports interactive whatever happens to its widget, as it does for an
   // inactive one.
   EXPECT_TRUE(buttonE->getState() & kInteractive);
   pattern<iUIAutomation::iInvoke>(buttonE)->invoke();
   EXPECT_EQ(event_queue_size(), 0u) << "no click sent";
   EXPECT_FALSE(pattern<iUIAutomation::iToggle>(boxE)->isEnabled());
   // There is nothing to read back; the call simply has to return without touching the deleted
   // box.
   pattern<iUIAutomation::iToggle>(boxE)->setEnabled(false);
   EXPECT_TRUE(pattern<iUIAutomation::iValue>(textE)->getValue().empty());
   EXPECT_FALSE(pattern<iUIAutomation::iValue>(textE)->setValue(L"x"));
   // "General" was a real page, so the refusal comes from the missing dialogue and not from an
   // unknown name.
   EXPECT_FALSE(pattern<iUIAutomation::iValue>(dialogueE)->setValue(L"General"));
   auto* range = pattern<iUIAutomation::iRangeValue>(sliderE);
   EXPECT_EQ(range->getValue(), 0.0);
   EXPECT_EQ(range->getMinValue(), 0.0);
   EXPECT_EQ(range->getMaxValue(), 1.0);
   auto* scroll = pattern<iUIAutomation::iScroll>(barE);
   // The bar was made with orientation 0, so 1 is the answer for a missing widget.
   EXPECT_EQ(scroll->getOrientation(), 1);
   EXPECT_EQ(scroll->getViewPosition(), 0.0);
   EXPECT_EQ(scroll->getViewSize(), 1.0);
   scroll->setViewPosition(iUIAutomation::iScroll::ePageForward);
   // None of the setters called since the deletion may have put anything in the queue.
   EXPECT_EQ(Glib::runPendingCalls(), 0u) << "nothing queued for a gone widget";
}

TEST_F(ElementKinds, AClientOnAnotherThreadReadsAndChangesWidgetsOnTheUIThread)
{
   auto* box = new Checkbox(UIString(L"Loop"), sized());
   auto* slider = new Slider(sized(), 0.0, 10.0);
   // Moved away from 0, so the client's reading of 4 cannot be a default.
   slider->changePosition(4.0);
   auto* text = new TextBoxBase(sized(), true);
   const Element boxE = wrap(box), sliderE = wrap(slider), textE = wrap(text);
   // Set by the client as its last act, and atomic because this thread polls it while the client
   // is running.
   std::atomic<bool> done{false};
   // Lies outside the slider's range, so a reading that was not made cannot look like a valid one.
   double read = -1;
   bool accepted = false;
   std::thread client([&] {
      pattern<iUIAutomation::iToggle>(boxE)->setEnabled(true);
      read = pattern<iUIAutomation::iRangeValue>(sliderE)->getValue();
      accepted = pattern<iUIAutomation::iValue>(textE)->setValue(L"typed");
      done = true;
   });
   // This thread plays the UI thread and has to keep serving calls while the client works. Joining
   // first would leave the client's calls with nobody to run them.
   while (!done)
      Glib::runPendingCalls();
   // Once the client has been joined, `read` and `accepted`, which are not atomic, can be read
   // here without a race.
   client.join();
   // The text is queued without waiting, so it may still be pending when the loop ends; this last
   // run makes sure it has been typed.
   Glib::runPendingCalls();
   EXPECT_TRUE(box->getState());
   EXPECT_EQ(read, 4.0);
   EXPECT_TRUE(accepted);
   EXPECT_EQ(str(text->getString()), L"typed");
}
