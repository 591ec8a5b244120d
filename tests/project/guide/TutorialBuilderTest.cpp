// The tutorial builder and its phase editors: editors by kind, what each writes into its phase,
// the region grab's states, additions, deletion and saving through the store.
#include "OS/iEventHandler.h"
#include "outside/toolkit/DropDownMenuButton.h"
#include "outside/toolkit/HintWindow.h"
#include "outside/toolkit/TipWindow.h"
#include "outside/toolkit/UifStd.h"
#include "outside/toolkit/FilterStack.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/GlobHandle.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/toolkit/ImageButton.h"
#include "outside/toolkit/TabbedDialogue.h"
#include "outside/toolkit/TextLabel.h"
#include "outside/toolkit/TitleMenuButton.h"
#include "outside/toolkit/TitleTextBox.h"
#include "outside/toolkit/VerticalScrollingBase.h"
#include "outside/toolkit/ZbToolTip.h"
#include "outside/utility/Journal.h"
#include "outside/utility/StringConversion.h"
#include "project/guide/PhaseWidgets.h"
#include "project/guide/TutorialBuilderPanel.h"
#include "project/guide/TutorialViewerPanel.h"
#include "support/Files.h"
#include "support/Text.h"
#include "support/ToolkitFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <filesystem>
#include <limits>

namespace {

using Phase = Tutorial::Phase;
using PhasePtr = Zb::Ptr<Phase>;

// With all arguments left at their defaults the phase is of no kind and gets no editor. A test
// sets the one argument that gives the phase its kind; when several are set, a duration wins over
// a text. Fields not listed here, such as the message origin and the pointer position, keep what a
// new Phase holds.
PhasePtr makePhase(float duration = 0, const wchar_t* message = L"", const char* action = "",
                   const wchar_t* target = L"")
{
   PhasePtr p(new Phase);
   p->duration = duration;
   p->message.text = message;
   p->action.name = action;
   p->pointer.target = target;
   return p;
}

// The order matters, because tests pick regions by menu index. The message editor puts "None"
// first, so V1:Seg1 is item 2 there, while the pointer move editor starts with the regions
// themselves, so FixedViewer:Play is item 0.
const std::vector<iActiveRegion::Region> kRegions{{10, 10, 40, 30, L"FixedViewer:Play"},
                                                   {50, 10, 80, 30, L"V1:Seg1"}};

// Reads the text the user would see selected, so a test can check the editor's display apart from
// the value written into the phase.
std::wstring shown(const TitleMenuButton* button)
{
   return ZbTest::wstring(button->getBtn()->getSelectedItemNameW());
}

class TutorialBuilderTest : public ZbTest::ToolkitFixture
{
protected:
   // The store is a singleton that outlives a test, so deleting its files is not enough: without
   // the reload it would still hold the tutorials of the test before.
   void SetUp() override
   {
      ToolkitFixture::SetUp();
      std::filesystem::remove_all(toUTF8(TutorialsManager::getLocation()).c_str());
      store().reload();
   }
   // The files go after the base class has torn down, so whatever is written up to that point is
   // removed as well, and the reload leaves an empty store for the next test.
   void TearDown() override
   {
      ToolkitFixture::TearDown();
      std::filesystem::remove_all(toUTF8(TutorialsManager::getLocation()).c_str());
      store().reload();
   }
   static TutorialsManager& store() { return TutorialsManager::instance(); }

   // A builder on a clone of a stored tutorial with those phases, as the viewer opens it.
   TutorialBuilderPanel* build(std::vector<PhasePtr> phases, const std::vector<iActiveRegion::Region>& regions = kRegions)
   {
      // Each call makes a new tutorial and replaces stored_, so a test that builds twice must copy
      // the first tutorial's ID before the second call.
      stored_ = store().createTutorial(L"Lesson", L"Basics");
      // EXPECT is used because gtest's ASSERT macros return without a value, which does not
      // compile in a function that returns a pointer.
      EXPECT_TRUE(stored_);
      stored_->phases_ = std::move(phases);
      EXPECT_TRUE(store().save(stored_));
      // The builder gets a clone while stored_ stays the store's own object. Tests rely on this
      // split to tell an edit in the builder from a change that was saved.
      TutorialBuilderPanel::InitArgs args(store().clone(stored_), regions);
      return GlobManager::create<TutorialBuilderPanel>(args);
   }
   static std::vector<Glob*> editors(TutorialBuilderPanel* builder)
   {
      return builder->getPhaseList()->getManagedWidgets();
   }
   // A right press at the centre of a widget, as the window server would give it.
   static Event rightPressOver(const Glob* glob)
   {
      Event event(eMouseRightPress);
      // The point is in root coordinates, hence getX and getY and not the xpos and ypos used for
      // comparing rows. A widget at x 10 with width 300 is pressed at 160.
      event.mouse_.root = XY<int>(glob->getX() + glob->width() / 2, glob->getY() + glob->height() / 2);
      return event;
   }

   // The store's object, not the builder's copy. Tests that do not go through build() fill it
   // themselves.
   Zb::Ptr<Tutorial> stored_;
};

} // namespace

// Editors -----------------------------------------------------------------------------------------

TEST_F(TutorialBuilderTest, ThePauseEditorShowsTheLastLengthNotAboveThePhases)
{
   // The rule is the last listed length that does not exceed the duration: 0.3 falls back to 0.25,
   // and 99 to the final 10.00. Nothing in the list is at or below -1, and every comparison with
   // NaN is false, so both of these must fall back to 0.00.
   const struct
   {
      float duration;
      const wchar_t* item;
   } cases[] = {{2.0f, L"2.00"},
                {0.3f, L"0.25"},
                {-1.0f, L"0.00"},
                {std::numeric_limits<float>::quiet_NaN(), L"0.00"},
                {99.0f, L"10.00"}};
   for (const auto& c : cases) {
      const PhasePtr p = makePhase(c.duration);
      const GlobHandle<PauseWidget> editor(
         new PauseWidget(PhaseWidgetBase::InitArgs(p, 300, PhaseWidgetBase::calcHeight(1))), true);
      EXPECT_EQ(shown(editor->getDurationButton()), c.item) << "duration " << c.duration;
   }

   const PhasePtr p = makePhase(2.0f);
   const GlobHandle<PauseWidget> editor(new PauseWidget(PhaseWidgetBase::InitArgs(p, 300, PhaseWidgetBase::calcHeight(1))),
                                        true);
   // Items count from zero, so 2 is the 0.25 entry and 0 is the 0.00 entry. The editor shares p
   // with the test, so a choice can be read from the phase at once.
   editor->getDurationButton()->chooseItem(2);
   EXPECT_FLOAT_EQ(p->duration, 0.25f);
   editor->getDurationButton()->chooseItem(0);
   EXPECT_EQ(p->duration, 0.0f);
   EXPECT_EQ(PhaseWidgetBase::kindOf(*p), PhaseWidgetBase::kNoKind) << "a pause set to 0 has no kind left";
}

TEST_F(TutorialBuilderTest, TheMessageEditorPlacesAMessageByOriginOrBesideItsTarget)
{
   const PhasePtr p = makePhase(0, L"And then?");
   // A non-zero origin means the message is placed by origin; 0 means it is placed by its
   // relativity to a target. 17 is the origin shown as "Centre".
   p->message.origin = 17;
   const GlobHandle<MessageWidget> editor(new MessageWidget(MessageWidget::InitArgs(p, 400, kRegions)), true);
   TitleMenuButton* location = editor->getLocationButton();
   TitleMenuButton* target = editor->getTargetButton();
   EXPECT_EQ(shown(location), L"Centre");
   EXPECT_EQ(shown(target), L"None");
   // A target has a meaning just for a message placed beside something, so the target menu and the
   // grab button stay inactive while an origin is set.
   EXPECT_FALSE(target->isActive());
   EXPECT_FALSE(editor->getGrabButton()->isActive());
   ASSERT_EQ(target->getBtn()->getMenuData().size(), 3) << "no target, then the regions";

   // Choosing a relativity must also reset the origin to 0, since a non-zero origin would still
   // take precedence and the target controls would stay inactive.
   location->chooseItem(0); // "Above", a relativity
   EXPECT_EQ(p->message.origin, 0);
   EXPECT_EQ(p->message.relativity, int(eAbove));
   EXPECT_EQ(shown(location), L"Above");
   EXPECT_TRUE(target->isActive());
   EXPECT_TRUE(editor->getGrabButton()->isActive());

   // Item 0 is "None", so item 2 is the second region, kRegions[1].
   target->chooseItem(2);
   EXPECT_EQ(ZbTest::wstring(p->message.target), L"V1:Seg1");
   target->chooseItem(0);
   EXPECT_TRUE(p->message.target.empty()) << "the first item stands for no target";
   EXPECT_EQ(shown(target), L"None");

   // The target is set again first, so that the choice of an origin below has something to clear.
   target->chooseItem(1);
   // The four relativities take items 0 to 3, so the origins begin at item 4, which is origin 1.
   // The menu then shows "TopLeft" although the relativity still holds eAbove, because the
   // non-zero origin decides.
   location->chooseItem(4); // the first origin
   EXPECT_EQ(p->message.origin, 1);
   EXPECT_TRUE(p->message.target.empty()) << "an origin clears the target";
   EXPECT_EQ(p->message.relativity, int(eAbove)) << "the relativity stays";
   EXPECT_EQ(shown(location), L"TopLeft");
   EXPECT_EQ(shown(target), L"None");
}

TEST_F(TutorialBuilderTest, TheActionEditorNamesItsModifiersAndItsClick)
{
   // The phase stores the action under its name, "LeftClick", while the menu shows a label, "Left
   // click"; the editor has to map between them in both directions.
   const PhasePtr p = makePhase(0, L"", "LeftClick");
   const GlobHandle<ActionWidget> editor(new ActionWidget(ActionWidget::InitArgs(p, 400, PhaseWidgetBase::calcHeight(2))),
                                         true);
   auto* button = editor->getModifierButton()->getWidget();
   EXPECT_EQ(ZbTest::wstring(button->getLabel().getString()), L"None");
   EXPECT_EQ(shown(editor->getActionButton()), L"Left click");

   // The drop-down's rows: "<key> : Cancel" and "<key> : OK" for each key; OK sets the bit.
   const auto choose = [&](unsigned short key, int option) {
      // A drop-down left from an earlier choice is accepted too, so the helper can be called
      // repeatedly. A failed ASSERT here leaves just the lambda, not the test.
      ASSERT_TRUE(button->displayDropDown() || button->getDropDown());
      button->getDropDown()->choose(key, option);
      Glib::runPendingCalls();
   };
   // Option is chosen before shift on purpose: a label built in the order of choosing would read
   // "Alt, Shift" and fail the check below.
   choose(3, 1); // option
   choose(0, 1); // shift
   EXPECT_EQ(p->action.modifiers, uint32_t(KeyEvent::eShift | KeyEvent::eOption));
   EXPECT_EQ(ZbTest::wstring(button->getLabel().getString()), L"Shift, Alt") << "in table order, shift first";
   // Option 0 is the Cancel row, which clears that key's bit and leaves the others; after both
   // keys the mask is back to 0.
   choose(0, 0);
   choose(3, 0);
   EXPECT_EQ(p->action.modifiers, 0u);
   EXPECT_EQ(ZbTest::wstring(button->getLabel().getString()), L"None");

   editor->getActionButton()->chooseItem(1);
   Glib::runPendingCalls();
   EXPECT_EQ(std::string(p->action.name.c_str()), "RightClick");
}

TEST_F(TutorialBuilderTest, APointerMoveEditorListsTheRegionsAndShowsItsTarget)
{
   const PhasePtr p = makePhase(0, L"", "", L"V1:Seg1");
   MessageWidget::InitArgs args(p, 400, kRegions);
   // A pointer move takes the same arguments as a message but has one row, so the height is set to
   // what the builder gives such an editor.
   args.height = PhaseWidgetBase::calcHeight(1);
   const GlobHandle<PointerMoveWidget> editor(new PointerMoveWidget(args), true);
   EXPECT_EQ(shown(editor->getTargetButton()), L"V1:Seg1");
   // This menu has no "None" item, so item 0 is the first region. A pointer phase with an empty
   // target would have no kind.
   editor->getTargetButton()->chooseItem(0);
   EXPECT_EQ(ZbTest::wstring(p->pointer.target), L"FixedViewer:Play");
   // This is the position a new Phase starts with, as makePhase does not set one; picking a target
   // must leave it alone.
   EXPECT_EQ(p->pointer.position.x, -1234.0) << "the position is never changed here";
}

TEST_F(TutorialBuilderTest, AGrabNeedsExactlyOneViewerAndEndsWithItsEditor)
{
   stored_ = store().createTutorial(L"Lesson", L"Basics");
   stored_->components_ = {{"RecordViewer", XY<double>(0.0, 0.3), XY<double>(0.0, 0.3), XY<double>(0.6, 0.6)}};
   const PhasePtr p = makePhase(0, L"", "", L"x");
   PointerMoveWidget::InitArgs args(p, 400, kRegions);
   GlobHandle<PointerMoveWidget> editor(new PointerMoveWidget(args), true);
   // The grab picks from the regions of an open viewer, and none exists yet, so it must refuse to
   // start.
   EXPECT_FALSE(editor->startRegionGrab()) << "no viewer";

   stored_->addPhase(makePhase(1.0f));
   stored_->addPhase(makePhase(1.0f));
   TutorialViewerPanel::InitArgs one(stored_);
   // Both viewers show the same tutorial. With two open the grab cannot tell which one is meant,
   // so it refuses, and the empty highlights show that it refuses before changing anything in the
   // first viewer.
   GlobHandle<TutorialViewerPanel> first(GlobManager::create<TutorialViewerPanel>(one), true);
   GlobHandle<TutorialViewerPanel> second(GlobManager::create<TutorialViewerPanel>(one), true);
   EXPECT_FALSE(editor->startRegionGrab()) << "two viewers";
   EXPECT_TRUE(first->getHighlights().empty());
   second.deleteGlob();

   // The stack is compared by difference, so interceptors put there by others do not affect the
   // test. It is measured after the second viewer is gone.
   const size_t interceptsBefore = getEventInterceptStack(0).size();
   // A running grab changes shared state: highlights in the viewer, one event interceptor,
   // tooltips, the mouse context logic and the cursor. Each is checked here and again after the
   // grab ends, since a forgotten one would affect the whole application.
   ASSERT_TRUE(editor->startRegionGrab());
   EXPECT_TRUE(editor->isGrabbing());
   const size_t highlights = first->getHighlights().size();
   EXPECT_GT(highlights, 0u) << "the viewer's regions are highlighted";
   EXPECT_EQ(getEventInterceptStack(0).size(), interceptsBefore + 1);
   EXPECT_FALSE(ZbTooltipsEnabled());
   EXPECT_FALSE(glib_mouseContextLogicEnabled());
   EXPECT_EQ(glib_getCursor(), 26);
   Event click(eMouseLeftPress);
   // A result of 1 means the interceptor took the event.
   EXPECT_EQ(getEventInterceptStack(0).filterThis(click), 1) << "the widgets hear no mouse while grabbing";

   // Starting again reports success but must not push a second interceptor, because ending the
   // grab once has to bring the stack back to its earlier size.
   EXPECT_TRUE(editor->startRegionGrab()) << "a second press keeps the grab running";
   EXPECT_EQ(first->getHighlights().size(), highlights) << "and adds nothing";
   EXPECT_EQ(getEventInterceptStack(0).size(), interceptsBefore + 1);

   // The grab is not ended by hand. The editor's destruction has to do it, otherwise the
   // interceptor would stay on the stack and keep swallowing mouse presses with no editor left to
   // receive the region.
   editor.deleteGlob();
   EXPECT_TRUE(first->getHighlights().empty()) << "an editor destroyed while grabbing ends its grab";
   EXPECT_EQ(getEventInterceptStack(0).size(), interceptsBefore);
   EXPECT_TRUE(ZbTooltipsEnabled());
   EXPECT_TRUE(glib_mouseContextLogicEnabled());
   EXPECT_EQ(glib_getCursor(), 0);
}

// Builder -----------------------------------------------------------------------------------------

TEST_F(TutorialBuilderTest, EachPhaseGetsTheEditorOfItsKindInOrder)
{
   // It has both a duration and a text; the duration decides, so it must get a pause editor and
   // not a message editor.
   PhasePtr pauseWithText = makePhase(1.0f, L"ignored");
   // NaN counts as a pause too. A plain test for a duration above 0 would be false for NaN and
   // would leave this phase without an editor.
   PhasePtr nanPause = makePhase(std::numeric_limits<float>::quiet_NaN());
   PhasePtr message = makePhase(0, L"Hello");
   PhasePtr action = makePhase(0, L"", "RightClick");
   PhasePtr move = makePhase(0, L"", "", L"V1:Seg1");
   // The phase of no kind comes last, so indexes 0 to 4 mean the same in the phase list and in the
   // editor list, which the loop below depends on.
   PhasePtr none = makePhase();
   TutorialBuilderPanel* builder = build({pauseWithText, nanPause, message, action, move, none});
   ASSERT_TRUE(builder);
   EXPECT_EQ(ZbTest::wstring(builder->getTitle()), L"Lesson");
   EXPECT_EQ(builder->getTabs()->getPageNames(), (std::vector<LightweightString<wchar_t>>{L"Components", L"Phases"}));

   const struct
   {
      int index;
      const char* idstring;
      int rows;
   } expected[] = {{0, "PauseWidget", 1},   {1, "PauseWidget", 1},      {2, "MessageWidget", 3},
                   {3, "ActionWidget", 2}, {4, "PointerMoveWidget", 1}};
   const std::vector<Glob*> list = editors(builder);
   ASSERT_EQ(list.size(), 5u) << "a phase of no kind has no editor";
   for (const auto& e : expected) {
      Glob* editor = list[size_t(e.index)];
      EXPECT_EQ(std::string(editor->idstring().c_str()), e.idstring) << e.index;
      EXPECT_EQ(editor->height(), PhaseWidgetBase::calcHeight(e.rows)) << e.index;
      EXPECT_EQ(editor->width(), builder->getPhaseList()->getMaxWidgetWidth());
      // Editors are looked up by the phases of the builder's own tutorial, so the phase is fetched
      // from there and not from the pointers made above.
      EXPECT_EQ(builder->getEditor(builder->getTutorial()->getPhase(uint16_t(e.index))), editor);
   }
   // The y axis points up, so an earlier phase has the larger ypos.
   EXPECT_GT(list[0]->ypos(), list[1]->ypos()) << "listed from the top down";
   // The gap runs from the lower editor's top to the upper editor's bottom. If the lower one sits
   // at 100 and is 30 high, a gap of 5 puts the upper one at 135.
   EXPECT_EQ(list[0]->ypos() - (list[1]->ypos() + list[1]->height()), UifStd::getRowGap());
   EXPECT_EQ(dynamic_cast<PhaseWidgetBase*>(list[2])->getFaceColour(),
             PhaseWidgetBase::faceColour(PhaseWidgetBase::kMessage));
   EXPECT_EQ(builder->getEditor(builder->getTutorial()->getPhase(5)), nullptr);

   TutorialBuilderPanel* empty = build({});
   EXPECT_TRUE(editors(empty).empty());
}

TEST_F(TutorialBuilderTest, TheAddMenuAppendsPhasesOfEachKind)
{
   // One phase exists beforehand, so the checks can tell that new phases go to the end.
   TutorialBuilderPanel* builder = build({makePhase(1.0f)});
   auto* add = builder->getAddButton();
   EXPECT_EQ(ZbTest::wstring(add->getLabel().getString()), L"Add");
   // Items 0, 1 and 2 add a message, a pause and an action. These are plain items without OK and
   // Cancel rows, so the option passed is -1. The pending calls must run before the tutorial is
   // inspected.
   const auto addKind = [&](unsigned short item) {
      ASSERT_TRUE(add->displayDropDown());
      add->getDropDown()->choose(item, -1);
      Glib::runPendingCalls();
   };
   addKind(0);
   addKind(1);
   addKind(2);
   const Zb::Ptr<Tutorial>& t = builder->getTutorial();
   ASSERT_EQ(t->phases_.size(), 4u);
   EXPECT_EQ(ZbTest::wstring(t->phases_[1]->message.text), L"And then?");
   EXPECT_EQ(t->phases_[1]->message.origin, 17);
   EXPECT_EQ(t->phases_[2]->duration, 2.0f);
   EXPECT_EQ(std::string(t->phases_[3]->action.name.c_str()), "LeftClick");

   const std::vector<Glob*> list = editors(builder);
   ASSERT_EQ(list.size(), 4u);
   auto* message = dynamic_cast<MessageWidget*>(list[1]);
   ASSERT_TRUE(message);
   EXPECT_EQ(ZbTest::wstring(message->getTextBox()->getString()), L"And then?");
   EXPECT_EQ(shown(message->getLocationButton()), L"Centre");
   auto* pause = dynamic_cast<PauseWidget*>(list[2]);
   ASSERT_TRUE(pause);
   EXPECT_EQ(shown(pause->getDurationButton()), L"2.00");
   EXPECT_EQ(stored_->phases_.size(), 1u) << "the store's tutorial is not touched";
}

TEST_F(TutorialBuilderTest, APointerMoveTakesTheLastTargetOrTheFirstRegion)
{
   PhasePtr earlier = makePhase(0, L"", "", L"Somewhere");
   earlier->pointer.position = XY<double>(5, 6);
   PhasePtr later = makePhase(0, L"", "", L"Elsewhere");
   later->pointer.position = XY<double>(7, 8);
   // The position travels with a copied target, which x verifies: 5 from the earlier phase, 7 from
   // the later one. With a region as the source it stays at the starting -1234. The trailing pause
   // in the first two rows makes the search look past a phase that has no target.
   const struct
   {
      const char* what;
      std::vector<PhasePtr> phases;
      std::vector<iActiveRegion::Region> regions;
      const wchar_t* target; // null: nothing added
      double x;
   } cases[] = {
      {"an earlier target wins", {earlier, makePhase(1.0f)}, kRegions, L"Somewhere", 5},
      {"of two earlier targets the last", {earlier, later, makePhase(1.0f)}, kRegions, L"Elsewhere", 7},
      {"else the first region", {makePhase(1.0f)}, kRegions, L"FixedViewer:Play", -1234},
      {"no region, an earlier target", {earlier}, {}, L"Somewhere", 5},
      {"no region and no target: nothing", {makePhase(1.0f)}, {}, nullptr, 0},
   };
   for (const auto& c : cases) {
      TutorialBuilderPanel* builder = build(c.phases, c.regions);
      const size_t before = builder->getTutorial()->phases_.size();
      builder->addPointerMove(NotifyMsg());
      const auto& phases = builder->getTutorial()->phases_;
      if (!c.target) {
         EXPECT_EQ(phases.size(), before) << c.what;
         // The count of phases serves for editors as well, because the one phase in this case is a
         // pause and so has an editor.
         EXPECT_EQ(editors(builder).size(), before) << c.what;
         continue;
      }
      ASSERT_EQ(phases.size(), before + 1) << c.what;
      EXPECT_EQ(ZbTest::wstring(phases.back()->pointer.target), c.target) << c.what;
      EXPECT_EQ(phases.back()->pointer.position.x, c.x) << c.what;
      EXPECT_TRUE(dynamic_cast<PointerMoveWidget*>(editors(builder).back())) << c.what;
   }
}

TEST_F(TutorialBuilderTest, TheMenuDeletesThePhaseUnderThePointerOrSaves)
{
   TutorialBuilderPanel* builder = build({makePhase(1.0f), makePhase(0, L"Two"), makePhase(3.0f)});
   builder->resize(builder->width(), builder->height());
   const std::vector<Glob*> before = editors(builder);
   ASSERT_EQ(before.size(), 3u);

   // Over a child of the second editor: only its deletion.
   Glob* inner = dynamic_cast<MessageWidget*>(before[1])->getLocationButton();
   MenuGlob* menu = builder->openMenu(rightPressOver(inner));
   ASSERT_EQ(menu->getItems().size(), 1u);
   EXPECT_EQ(ZbTest::wstring(menu->getItems()[0].getText().getString()), L"Delete tutorial...");
   EXPECT_TRUE(menu->getTitle().getString().empty());
   menu->choose(0, -1);
   Glib::runPendingCalls();
   const auto& phases = builder->getTutorial()->phases_;
   ASSERT_EQ(phases.size(), 2u);
   EXPECT_EQ(phases[0]->duration, 1.0f);
   EXPECT_EQ(phases[1]->duration, 3.0f);
   const std::vector<Glob*> after = editors(builder);
   // The pointers are compared, so the remaining editors must be the same objects as before and
   // not rebuilt ones.
   EXPECT_EQ(after, (std::vector<Glob*>{before[0], before[2]})) << "the others keep their order";
   EXPECT_GT(after[0]->ypos(), after[1]->ypos());

   // Over the tab strip: the tutorial's name and the save item.
   menu = builder->openMenu(rightPressOver(builder->getTabs()));
   ASSERT_EQ(menu->getItems().size(), 1u);
   EXPECT_EQ(ZbTest::wstring(menu->getTitle().getString()), L"Lesson");
   EXPECT_EQ(ZbTest::wstring(menu->getItems()[0].getText().getString()), L"Save...");
}

// The phases show first; the "Components" tab shows a line per sandbox widget instead (where
// it sits, where it moves to, its size), and "Phases" brings the editors back.
TEST_F(TutorialBuilderTest, TheComponentsTabShowsTheSandboxWidgetsAndPhasesTheEditors)
{
   stored_ = store().createTutorial(L"Lesson", L"Basics");
   // Each entry gives a name, a starting position, an end position and a size. The first widget
   // starts and ends at the same place, so its line has no "moving to" part; the second goes from
   // x 0.1 to 0.5 and gets one.
   stored_->components_ = {{"RecordViewer", XY<double>(0.04, 0.32), XY<double>(0.04, 0.32), XY<double>(0.62, 0.64)},
                           {"Look here", XY<double>(0.1, 0.2), XY<double>(0.5, 0.2), XY<double>(0.25, 0.05)}};
   stored_->phases_ = {makePhase(1.0f), makePhase(0, L"Hello")};
   ASSERT_TRUE(store().save(stored_));
   TutorialBuilderPanel::InitArgs args(store().clone(stored_), kRegions);
   TutorialBuilderPanel* builder = GlobManager::create<TutorialBuilderPanel>(args);
   ASSERT_TRUE(builder);
   TabbedDialogue* tabs = builder->getTabs();
   VerticalScrollingBase* components = builder->getComponentList();
   ASSERT_TRUE(components);
   EXPECT_EQ(ZbTest::wstring(tabs->getCurrentTabName()), L"Phases");
   EXPECT_TRUE(builder->getPhaseList()->isVisible());
   EXPECT_TRUE(builder->getAddButton()->isVisible());
   EXPECT_FALSE(components->isVisible());

   // Page 0 is "Components" and page 1 is "Phases". The steps go there, back and there again, so
   // both directions are covered and the component list is showing when its lines are read.
   struct
   {
      unsigned short tab;
      bool phases;
   } const steps[] = {{0, false}, {1, true}, {0, false}};
   for (const auto& step : steps) {
      tabs->selectPage(step.tab, true, true);
      Glib::runPendingCalls();
      EXPECT_EQ(builder->getPhaseList()->isVisible(), step.phases) << step.tab;
      EXPECT_EQ(builder->getAddButton()->isVisible(), step.phases) << step.tab;
      EXPECT_EQ(components->isVisible(), !step.phases) << step.tab;
   }

   std::vector<std::wstring> lines;
   // Rows that are not text labels are skipped, so just the text lines are compared. Numbers
   // appear with two decimals, as 0.1 becomes 0.10.
   for (Glob* row : components->getManagedWidgets())
      if (auto* label = dynamic_cast<TextLabel*>(row))
         lines.push_back(ZbTest::wstring(label->getText().getString()));
   EXPECT_EQ(lines, (std::vector<std::wstring>{L"RecordViewer: at 0.04, 0.32; size 0.62 \u00d7 0.64",
                                               L"Look here: at 0.10, 0.20, moving to 0.50, 0.20; size 0.25 \u00d7 0.05"}));
   EXPECT_GT(components->getManagedWidgets()[0]->ypos(), components->getManagedWidgets()[1]->ypos()) << "in order, down";
}

TEST_F(TutorialBuilderTest, SavingReachesTheFileAndClosingWithoutSavingLeavesIt)
{
   TutorialBuilderPanel* builder = build({makePhase(1.0f)});
   // Copied now, since the second build below replaces stored_.
   const LightweightString<wchar_t> id = stored_->getID();
   builder->addPause(NotifyMsg());
   GlobHandle<TutorialBuilderPanel> closing(builder);
   closing.deleteGlob();
   // The reload makes the store read its files again, so the count reflects what is on disk and
   // not what is in memory.
   store().reload();
   EXPECT_EQ(store().getTutorial(id)->phases_.size(), 1u) << "closing saves nothing";

   builder = build({makePhase(1.0f)});
   const LightweightString<wchar_t> savedId = stored_->getID();
   builder->addMessage(NotifyMsg());
   builder->addEvent(NotifyMsg());
   builder->getTutorial()->name_ = L"Renamed";
   // Keeps hold of the object stored before the save, to show later that saving updates it in
   // place and does not merely swap in another tutorial.
   const Zb::Ptr<Tutorial> before = stored_;
   ASSERT_NE(before, builder->getTutorial()) << "the builder edits a copy";
   builder->handleSave(NotifyMsg());
   // "Save..." says what it did.
   ASSERT_EQ(Journal::count("makeMessage"), 1u) << "the user hears of the save";
   const std::vector<std::string> lines = Journal::lines();
   // rfind with position 0 matches at the start of the line or not at all, so this finds the line
   // that begins with the call's name.
   const auto said = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("makeMessage", 0) == 0; });
   ASSERT_NE(said, lines.end());
   EXPECT_NE(said->find("\"Renamed\" is saved"), std::string::npos) << *said;
   // Whoever holds the tutorial as it was stored (a viewer) sees what was saved.
   EXPECT_EQ(ZbTest::wstring(before->name_), L"Renamed");
   EXPECT_EQ(before->phases_.size(), 3u);
   store().reload();
   // The tutorial was renamed before saving, yet it is found under its old ID, so the ID does not
   // follow the name.
   const Zb::Ptr<Tutorial> read = store().getTutorial(savedId);
   ASSERT_TRUE(read);
   ASSERT_EQ(read->phases_.size(), 3u) << "read back from its file";
   EXPECT_EQ(ZbTest::wstring(read->phases_[1]->message.text), L"And then?");
   EXPECT_EQ(read->phases_[1]->message.origin, 17);
   EXPECT_EQ(std::string(read->phases_[2]->action.name.c_str()), "LeftClick");
}

TEST_F(TutorialBuilderTest, AFailedSaveIsShownAndKeepsTheOldFile)
{
   TutorialBuilderPanel* builder = build({makePhase(1.0f)});
   // The ID is appended directly to the location, so the location must end with a separator.
   const std::string file = toUTF8(TutorialsManager::getLocation()).c_str() + std::string(toUTF8(stored_->getID()).c_str()) + ".json";
   ASSERT_TRUE(std::filesystem::exists(file));
   const std::string before = ZbTest::readFile(file);
   // The added messages make the new file larger than the old one. Without this growth the size
   // limit below would not be hit and the save would succeed.
   for (int i = 0; i < 50; ++i)
      builder->addMessage(NotifyMsg());
   {
      // The limit equals the old file's size and lasts for this block alone, so the checks after
      // it run without the limit.
      const ZbTest::FileSizeLimit limit(before.size());
      builder->handleSave(NotifyMsg());
   }
   EXPECT_EQ(Journal::count("makeMessage"), 1u) << "the user hears of it";
   EXPECT_EQ(ZbTest::readFile(file), before) << "the old file stays";
   // This compares pointers: after a failed save the store must still hand out the same object,
   // and the next check shows that its contents were not updated either.
   EXPECT_EQ(store().getTutorial(stored_->getID()), stored_) << "and the store's tutorial";
   EXPECT_EQ(stored_->phases_.size(), 1u);
}

TEST_F(TutorialBuilderTest, AMessageShowsInTheViewerOnTheSideItsEditorNames)
{
   stored_ = store().createTutorial(L"Lesson", L"Basics");
   stored_->components_ = {{"RecordViewer", XY<double>(0.2, 0.3), XY<double>(0.2, 0.3), XY<double>(0.5, 0.5)}};
   // The tutorial, the viewer and the editor all work on this one phase, so what the editor writes
   // is what the viewer shows next.
   const PhasePtr p = makePhase(0, L"Look");
   stored_->addPhase(p);
   TutorialViewerPanel::InitArgs args(stored_);
   const GlobHandle<TutorialViewerPanel> viewer(GlobManager::create<TutorialViewerPanel>(args), true);
   // ASSERT is needed here, as calling front() on an empty list is undefined behaviour.
   ASSERT_FALSE(viewer->getRegions().empty());
   // The region comes from the open viewer and not from kRegions, because the message's place is
   // compared with its real coordinates.
   const iActiveRegion::Region r = viewer->getRegions().front();
   p->message.target = r.name;
   const GlobHandle<MessageWidget> editor(new MessageWidget(MessageWidget::InitArgs(p, 400, viewer->getRegions())), true);
   const struct
   {
      unsigned short item; // of "Location"
      const char* side;
   } cases[] = {{0, "above"}, {1, "below"}, {2, "right"}, {3, "left"}};
   for (const auto& c : cases) {
      editor->getLocationButton()->chooseItem(c.item);
      // Setting the tutorial again makes the viewer pick up the changed relativity. The message
      // widget is fetched afterwards, so no pointer from an earlier round is used.
      viewer->setTutorial(stored_, 1);
      const Glob* m = viewer->getMessageWidget();
      ASSERT_TRUE(m) << c.side;
      EXPECT_TRUE(dynamic_cast<const TipWindow*>(m)) << "a message beside a region is a tip";
      const std::string side = c.side;
      // The y axis points up and a region's corners may come in either order, hence min and max.
      // For a region from y 10 to 30, a message above must begin at 30 or higher, and one below
      // must end at 10 or lower; touching the edge is allowed.
      if (side == "above")
         EXPECT_GE(m->getY(), std::max(r.y1, r.y2));
      else if (side == "below")
         EXPECT_LE(m->getY() + m->height(), std::min(r.y1, r.y2));
      else if (side == "right")
         EXPECT_GE(m->getX(), std::max(r.x1, r.x2));
      else
         EXPECT_LE(m->getX() + m->width(), std::min(r.x1, r.x2));
   }
}
