/*
 * Exercises the tutorial viewer panel end to end: a test puts tutorials in the on-disk store,
 * opens a viewer by tutorial ID, drives it by direct calls, dispatched events or invented clock
 * readings, and then reads back the panel's state. The store, the hint manager, the key bindings
 * and the event queue are shared by the whole process, so the fixture empties or restores them
 * around each test. Store notices and some dialogue actions take effect only when pending calls
 * run, which is why many checks come after a pump. A phase change or a timer reading, by contrast,
 * is checked straight after the call.
 */
#include "outside/toolkit/Button.h"
#include "outside/toolkit/DialogueRules.h"
#include "outside/toolkit/EventTimeServer.h"
#include "outside/toolkit/FilterStack.h"
#include "outside/toolkit/Gauge.h"
#include "outside/toolkit/GenIcon.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/toolkit/Menu.h"
#include "outside/toolkit/SymbolButton.h"
#include "outside/toolkit/TextBox.h"
#include "outside/toolkit/TitleTextBox.h"
#include "outside/toolkit/TitledComboBox.h"
#include "outside/toolkit/TreeView.h"
#include "outside/toolkit/UifStd.h"
#include "outside/toolkit/YesNoDialogue.h"
#include "outside/toolkit/ZbToolTip.h"
#include "outside/toolkit/ZbTTF.h"
#include "outside/utility/CommandMap.h"
#include "outside/utility/EditorPreferences.h"
#include "outside/utility/Journal.h"
#include "outside/utility/KeybindingManager.h"
#include "outside/utility/StringConversion.h"
#include "project/guide/HintManager.h"
#include "project/guide/TutorialBuilderPanel.h"
#include "project/guide/TutorialCreatorPanel.h"
#include "project/guide/TutorialViewerPanel.h"
#include "project/layouts/FixedTimeLines.h"
#include "support/SoundFile.h"
#include "support/Text.h"
#include "support/ToolkitFixture.h"
#include "support/Keys.h"
#include "support/Widgets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace {

// Builds a phase from only the parts a test cares about. A duration of 0 does not simply mean "no
// time": the viewer then works the length out from the message, the action or the pointer's
// travel, as PhasesLastAsTheirKindSays checks.
Zb::Ptr<Tutorial::Phase> phase(float duration = 0, const wchar_t* message = L"", const char* action = "",
                               const wchar_t* target = L"")
{
   Zb::Ptr<Tutorial::Phase> p(new Tutorial::Phase);
   p->duration = duration;
   p->message.text = message;
   p->action.name = action;
   p->pointer.target = target;
   return p;
}

// A fresh store on disk, the viewer's creator registered, no widgets, the test clock.
class TutorialViewerPanelTest : public ZbTest::ToolkitFixture
{
protected:
   // The folder is removed before reload(), so the store reads an empty folder rather than the
   // tutorials an earlier run left there. Tests that count categories or expect "the first
   // tutorial" depend on this.
   void SetUp() override
   {
      ToolkitFixture::SetUp();
      std::filesystem::remove_all(toUTF8(TutorialsManager::getLocation()).c_str());
      store().reload();
      GlobManager::registerUiComponentType("TutorialViewerPanel", &TutorialViewerPanel::create, true);
      // Playback switches hints off and some tests set them outright, so the value is taken here,
      // before the test body can change it.
      hintsBefore_ = HintManager::instance()->getHintsEnabled();
   }
   // Puts back each piece of shared state a test may have altered: queued events, the hints
   // setting, key bindings and stored tutorials. The folder goes before reload() for the same
   // reason as in SetUp; the other way round the store would still hold the tutorials just read.
   void TearDown() override
   {
      ToolkitFixture::TearDown();
      event_queue_clear();
      HintManager::instance()->setHintsEnabled(hintsBefore_, false);
      KeybindingManager::instance()->resetToDefault();
      std::filesystem::remove_all(toUTF8(TutorialsManager::getLocation()).c_str());
      store().reload();
   }
   // Returns the one instance that the viewer uses too, so what a test creates, saves or deletes
   // here is what an open viewer is told about.
   static TutorialsManager& store() { return TutorialsManager::instance(); }

   // A stored tutorial with those phases and components.
   Zb::Ptr<Tutorial> stored(const wchar_t* name, const wchar_t* category,
                            std::vector<Zb::Ptr<Tutorial::Phase>> phases = {},
                            std::vector<Tutorial::UIComponent> components = {})
   {
      Zb::Ptr<Tutorial> t = store().createTutorial(name, category);
      EXPECT_TRUE(t);
      // Phases and components are written straight onto the object the store handed out, without a
      // save(). A viewer opened by ID shows this same object, so a test may go on changing it
      // through the returned pointer while the viewer is open.
      t->phases_ = std::move(phases);
      t->components_ = std::move(components);
      return t;
   }

   // Goes through the same factory function that SetUp registers, handing over the tutorial as an
   // ID in the creation config. The result is null when the factory gives nothing or another type,
   // so callers assert on it before use.
   TutorialViewerPanel* open(const Zb::Ptr<Tutorial>& t)
   {
      GlobCreationInfo info;
      info.config.set("TutorialID", toUTF8(t->getID()));
      return dynamic_cast<TutorialViewerPanel*>(TutorialViewerPanel::create(&info));
   }

   // Hands a key event straight to intercept stack 0 and returns the filter's verdict: 1 means the
   // key was consumed, 0 that it passes on to the rest of the toolkit. The event is not dispatched
   // any further here.
   static int sendKey(uint32_t type, uint32_t key)
   {
      Event event(type);
      event.keyboard_.key = key;
      return getEventInterceptStack(0).filterThis(event);
   }

   // Hints setting as found before the test; TearDown writes it back.
   bool hintsBefore_ = true;
};

// A sandbox widget that asks for a cursor everywhere on it.
class AsksForCursor : public Glob
{
public:
   AsksForCursor(int width, int height, Glob* parent, int cursor) : Glob(width, height, parent), cursor_(cursor) {}
   int contextCursor(const XY<int>&) const override { return cursor_; }
   // Left public and changeable so that a test can switch the requested cursor between two
   // updatePointer() calls while the same widget stays under the pointer.
   int cursor_;
};

const Tutorial::UIComponent kViewer{"RecordViewer", XY<double>(0.0, 0.3), XY<double>(0.0, 0.3), XY<double>(0.6, 0.6)};
// A name that stands for no special widget becomes a text label showing that name. The name is
// also what matches a component to its existing widget when the phase or tutorial changes.
const Tutorial::UIComponent kLabel{"Look here", XY<double>(0.7, 0.1), XY<double>(0.7, 0.1), XY<double>(0.2, 0.1)};

} // namespace

TEST_F(TutorialViewerPanelTest, TheBuilderCommandOpensTheFirstTutorialInItsAdminForm)
{
   // Clears earlier journal entries so that the count of one message below belongs to this command
   // alone.
   Journal::clear();
   EXPECT_TRUE(CommandMap::instance()->callCommand("TutorialBuilder", Cmd::Context(Cmd::eSingleCall)));
   EXPECT_FALSE(ZbTest::findWidget("TutorialViewerPanel")) << "no tutorials: nothing opens";
   EXPECT_EQ(Journal::count("makeMessage"), 1u) << "but the person is told, rather than left with a control that does nothing";

   // The tutorial of the later category is stored first on purpose: choosing by order of creation
   // would open "Later" and fail the test.
   stored(L"Later", L"B category");
   const Zb::Ptr<Tutorial> first = stored(L"First", L"A category");
   EXPECT_TRUE(CommandMap::instance()->callCommand("TutorialBuilder", Cmd::Context(Cmd::eSingleCall)));
   auto* viewer = dynamic_cast<TutorialViewerPanel*>(ZbTest::findWidget("TutorialViewerPanel"));
   ASSERT_TRUE(viewer);
   EXPECT_EQ(viewer->getTutorial(), first) << "the first tutorial of the first category";
   EXPECT_TRUE(viewer->getSettingsButton()) << "the admin form";
   EXPECT_EQ(viewer->getTree()->getSelectedItemKey(), first->getID());
}

TEST_F(TutorialViewerPanelTest, TreeListsCategoriesThenTheirTutorials)
{
   const Zb::Ptr<Tutorial> a = stored(L"Alpha", L"Basics");
   stored(L"Beta", L"Basics");
   // Stored last but expected as the first root, so the rows cannot be following the order of
   // creation.
   stored(L"Gamma", L"Advanced");
   TutorialViewerPanel* viewer = open(a);
   ASSERT_TRUE(viewer);
   const Palette palette = UifStd::getColourScheme();

   // An empty parent key asks for the root rows. A category row uses the category's name as its
   // key, which is why the next query for children passes "Basics".
   const auto roots = viewer->getChildItems(L"");
   ASSERT_EQ(roots.size(), 2u);
   EXPECT_EQ(roots[0].id, LightweightString<wchar_t>(L"Advanced")) << "categories in the store's order";
   EXPECT_EQ(TutorialViewerPanel::itemKind(roots[0]), int(TutorialViewerPanel::kCategoryItem));
   EXPECT_EQ(roots[0].colour, palette.subheadingText());
   const auto basics = viewer->getChildItems(L"Basics");
   ASSERT_EQ(basics.size(), 2u);
   EXPECT_EQ(basics[0].id, a->getID());
   EXPECT_EQ(basics[0].text.getString(), LightweightString<wchar_t>(L"Alpha"));
   EXPECT_EQ(TutorialViewerPanel::itemKind(basics[1]), int(TutorialViewerPanel::kTutorialItem));
   EXPECT_EQ(basics[1].colour, palette.text(0));
   // Two category rows and three tutorial rows make five. Closed categories would leave fewer
   // items in the tree.
   EXPECT_EQ(viewer->getTree()->getItems().size(), 5u) << "every category open";

   // The selection is changed and the handler then called by hand, so the check covers the
   // handler's own decision and does not wait for a notification from the tree.
   viewer->getTree()->changeSelectedItem(L"Advanced");
   viewer->handleTutorialSelection(NotifyMsg());
   EXPECT_EQ(viewer->getTutorial(), a) << "a category row keeps the tutorial shown";
   viewer->getTree()->changeSelectedItem(L"Gamma");
   viewer->handleTutorialSelection(NotifyMsg());
   EXPECT_EQ(viewer->getTutorial()->name_, LightweightString<wchar_t>(L"Gamma"));
}

// The numbers 10, 11 and 12 in the failure texts are the store's notices for a created, a saved
// and a deleted tutorial. One viewer stays open throughout, so each step starts from the tutorial
// the previous one left on show.
TEST_F(TutorialViewerPanelTest, FollowsTheStoresNotices)
{
   const Zb::Ptr<Tutorial> shown = stored(L"Shown", L"Basics", {phase(1), phase(1)});
   const Zb::Ptr<Tutorial> other = stored(L"Other", L"Basics");
   TutorialViewerPanel* viewer = open(shown);
   ASSERT_TRUE(viewer);

   const Zb::Ptr<Tutorial> added = store().createTutorial(L"Added", L"New");
   // The notice arrives through the message loop, not inside createTutorial(), so the test pumps
   // until the viewer has switched.
   ZbTest::pumpUntil([&] { return viewer->getTutorial() == added; });
   EXPECT_EQ(viewer->getTutorial(), added) << "10: the new tutorial is shown";
   EXPECT_EQ(viewer->getTree()->getSelectedItemKey(), added->getID());

   viewer->setTutorial(shown, 0);
   // A clone is a separate object with the same ID. Editing the clone leaves the stored tutorial
   // alone until save() puts the clone in its place.
   const Zb::Ptr<Tutorial> edited = store().clone(other);
   edited->name_ = L"Other, edited";
   store().save(edited);
   // Nothing is expected to change, so there is no condition to pump for; running the pending
   // calls once gives the notice its chance to do harm.
   Glib::runPendingCalls();
   EXPECT_EQ(viewer->getTutorial(), shown) << "11 for another tutorial changes nothing";
   const Zb::Ptr<Tutorial> saved = store().clone(shown);
   saved->phases_.push_back(phase(2));
   store().save(saved);
   ZbTest::pumpUntil([&] { return viewer->getTutorial() == saved; });
   EXPECT_EQ(viewer->getTutorial(), saved) << "11 for the shown one reloads it";
   // The original phases of 1 s and 1 s plus the added one of 2 s make 4 s, which shows that the
   // durations were worked out again and not just the pointer swapped.
   EXPECT_FLOAT_EQ(viewer->getTotalDuration(), 4.0f);

   store().deleteTutorial(saved);
   ZbTest::pumpUntil([&] { return viewer->getTutorial() != saved; });
   // With the shown tutorial gone, "Basics" still holds the edited one and "New" holds "Added".
   // "Basics" comes first, so its remaining tutorial is taken. The comparison is with the clone,
   // since save() made that the stored object.
   EXPECT_EQ(viewer->getTutorial(), edited) << "12: the first tutorial of the first category with any";
}

// Reaches the question by two routes, the menu entry and a direct call, and answers No the first
// time and Yes the second. The order matters, since a Yes leaves nothing in the store to ask
// about.
TEST_F(TutorialViewerPanelTest, DeletingTheShownTutorialAsksFirst)
{
   const Zb::Ptr<Tutorial> shown = stored(L"Doomed", L"Basics");
   TutorialViewerPanel* viewer = open(shown);
   ASSERT_TRUE(viewer);
   const MenuData menu = viewer->reviewMenu();
   ASSERT_EQ(menu.size(), 3u);
   // Entries that open a dialogue end in the ellipsis mark "...", not two dots.
   EXPECT_EQ(ZbTest::wstring(menu.getItem(0).getText().getString()), L"Create...");
   EXPECT_EQ(ZbTest::wstring(menu.getItem(2).getText().getString()), L"Delete tutorial...");

   menu.getItem(2).getCallback().run();
   // The menu callback brings the dialogue up by way of the message loop, so it has to be pumped
   // for. The direct deleteTutorial() call further down has its dialogue in place on return and
   // needs no pump.
   ZbTest::pumpUntil([] { return ZbTest::findWidget("YesNoDialogue") != nullptr; });
   auto* question = dynamic_cast<YesNoDialogue*>(ZbTest::findWidget("YesNoDialogue"));
   ASSERT_TRUE(question);
   EXPECT_NE(std::wstring(question->getText().getString().c_str()).find(L"\"Doomed\""), std::wstring::npos);
   question->noButton()->activate();
   Glib::runPendingCalls();
   EXPECT_TRUE(store().getTutorial(shown->getID())) << "No deletes nothing";

   viewer->deleteTutorial(NotifyMsg());
   question = dynamic_cast<YesNoDialogue*>(ZbTest::findWidget("YesNoDialogue"));
   ASSERT_TRUE(question);
   question->yesButton()->activate();
   Glib::runPendingCalls();
   EXPECT_FALSE(store().getTutorial(shown->getID()));
   // The store has forgotten the tutorial, but the viewer's own reference keeps the object alive,
   // so it can still be shown and compared.
   EXPECT_EQ(viewer->getTutorial(), shown) << "with no other tutorial the viewer keeps showing it";
}

TEST_F(TutorialViewerPanelTest, APointersRightPressOpensTheMenuAndChoosingAnItemClosesIt)
{
   TutorialViewerPanel* viewer = open(stored(L"Menu", L"Basics"));
   ASSERT_TRUE(viewer);
   // The pointer's press (no canvas: the toolkit finds the widget) on the panel's face, just
   // right of the end button.
   const Glob* end = viewer->getEndButton();
   // Sets only the root position and leaves the canvas unset, so dispatch itself has to find the
   // widget at that point, as it would for a real pointer.
   const auto pointer = [](uint32_t type, int x, int y) {
      Event event(type);
      event.mouse_.root = XY<int>(x, y);
      Glob::dispatch(event);
   };
   pointer(eMouseRightPress, end->getX() + end->width() + 4, end->getY() + end->height() / 2);
   const Glob* menu = ZbTest::findWidget("TutorialMenu");
   ASSERT_TRUE(menu) << "the press opened the menu";
   // Its second entry, "edit", clicked.
   const int x = menu->getX() + menu->width() / 2;
   // Y grows upwards, so getY() + height() is the top of the menu. One and a half entry heights
   // below it is the middle of the second entry: with entries of 20, the second spans 20 to 40
   // below the top and the click lands at 30. Multiplying before dividing keeps the half entry in
   // integer arithmetic.
   const int y = menu->getY() + menu->height() - Menu::kEntryHeight * 3 / 2;
   pointer(eMouseLeftPress, x, y);
   pointer(eMouseLeftRelease, x, y);
   // Waits for both effects of the click, the builder opening and the menu closing, so the checks
   // do not depend on which comes first.
   ZbTest::pumpUntil([&] { return viewer->getBuilder() && !ZbTest::findWidget("TutorialMenu"); });
   EXPECT_TRUE(viewer->getBuilder()) << "edit opened the builder";
   EXPECT_FALSE(ZbTest::findWidget("TutorialMenu")) << "the menu went once chosen";
}

TEST_F(TutorialViewerPanelTest, TheCreatorFormMakesATutorialOnlyWithNameAndCategory)
{
   const Zb::Ptr<Tutorial> shown = stored(L"Shown", L"Basics");
   TutorialViewerPanel* viewer = open(shown);
   ASSERT_TRUE(viewer);
   viewer->createNewTutorial(NotifyMsg());
   auto* form = dynamic_cast<TutorialCreatorPanel*>(viewer->getCreator());
   ASSERT_TRUE(form);
   EXPECT_EQ(form->getNameBox()->getTextBox()->getGhostLabel().getString(), UIString(12201).getString());

   struct Row
   {
      const wchar_t* name;
      const wchar_t* category;
      bool made;
   };
   // The incomplete rows come first and must leave the form open, because the same form pointer is
   // used again for the next row. The category starts with one tutorial, so the count stays at 1
   // for those two rows and becomes 2 only with the complete one.
   for (const Row& row : {Row{L"", L"Basics", false}, Row{L"Cutting", L"", false}, Row{L"Cutting", L"Basics", true}}) {
      form->getNameBox()->setString(row.name);
      form->getCategoryBox()->setString(row.category);
      form->handleDoIt();
      Glib::runPendingCalls();
      EXPECT_EQ(store().getCategoryContents(L"Basics").size(), row.made ? 2u : 1u) << row.name << "/" << row.category;
   }
   EXPECT_FALSE(viewer->getCreator()) << "the form closed";
   EXPECT_EQ(viewer->getTutorial()->name_, LightweightString<wchar_t>(L"Cutting")) << "and the viewer shows the new one";
}

TEST_F(TutorialViewerPanelTest, ClosingTheViewerClosesItsBuilderAndCreator)
{
   const Zb::Ptr<Tutorial> shown = stored(L"Shown", L"Basics", {phase(1)});
   TutorialViewerPanel* viewer = open(shown);
   ASSERT_TRUE(viewer);
   viewer->handleEditRequest(NotifyMsg());
   TutorialBuilderPanel* builder = viewer->getBuilder();
   ASSERT_TRUE(builder);
   // The copy has the original's ID but is another object, so edits in the builder do not show in
   // the viewer before they are saved.
   EXPECT_NE(builder->getTutorial(), shown) << "the builder works on a copy";
   EXPECT_EQ(builder->getTutorial()->getID(), shown->getID());
   viewer->handleEditRequest(NotifyMsg());
   EXPECT_EQ(viewer->getBuilder(), builder) << "edit while a builder is open does nothing";
   viewer->createNewTutorial(NotifyMsg());
   ASSERT_TRUE(viewer->getCreator());
   // The handles are taken while both panels are alive. After the viewer is deleted the raw
   // pointers would dangle, whereas a handle can still be asked whether its widget exists.
   const GlobHandle<Glob> builderHandle(builder), creatorHandle(viewer->getCreator());
   delete viewer;
   EXPECT_FALSE(builderHandle.valid());
   EXPECT_FALSE(creatorHandle.valid());
}

TEST_F(TutorialViewerPanelTest, SandboxWidgetsLiveAcrossPhasesByName)
{
   Tutorial::UIComponent moving = kLabel;
   // Gives the label different start and end positions, so widget reuse is also checked for a
   // component that moves.
   moving.pos2 = XY<double>(0.9, 0.1);
   const Zb::Ptr<Tutorial> t = stored(L"Widgets", L"Basics", {phase(1), phase(1)}, {kViewer, moving});
   TutorialViewerPanel* viewer = open(t);
   ASSERT_TRUE(viewer);
   // Widgets are listed in the order of the tutorial's components: index 0 is the viewer, index 1
   // the label. The pointers are kept to compare identity after the phase change.
   const auto before = viewer->getComponentWidgets();
   ASSERT_EQ(before.size(), 2u);
   EXPECT_TRUE(dynamic_cast<::TutorialViewer*>(before[0].second));
   EXPECT_EQ(before[0].second->idstring(), LightweightString<char>("FixedViewer"));

   viewer->setPhase(t->phases_[1], 1);
   const auto after = viewer->getComponentWidgets();
   ASSERT_EQ(after.size(), 2u);
   EXPECT_EQ(after[0].second, before[0].second) << "the same widget in the next phase";
   EXPECT_EQ(after[1].second, before[1].second);

   const Zb::Ptr<Tutorial> other = stored(L"Other", L"Basics", {phase(1)}, {kLabel});
   // This widget is about to be destroyed by setTutorial(), so it is watched through a handle. The
   // label's raw pointer is only compared afterwards, never followed.
   const GlobHandle<Glob> oldViewer(before[0].second);
   viewer->setTutorial(other, 1);
   EXPECT_FALSE(oldViewer.valid()) << "a component the new tutorial lacks goes";
   ASSERT_EQ(viewer->getComponentWidgets().size(), 1u);
   EXPECT_EQ(viewer->getComponentWidgets()[0].second, before[1].second) << "one it keeps stays";
}

TEST_F(TutorialViewerPanelTest, SandboxWidgetsAreMadeAtTheComponentsSizes)
{
   // Removes any stored choice so that the default applies, under which track sync counts as on.
   // The timeline's options checked below depend on it.
   prefs().removePreference("Behaviour : Track sync");
   Tutorial::UIComponent viewerComponent = kViewer;
   // Only one of the two dimensions is 0. That is still a real size, so the width of 0.6 must be
   // applied; the size is passed over only when both are 0.
   viewerComponent.size = XY<double>(0.6, 0.0);
   const Tutorial::UIComponent timelineComponent{"RecordTimeLine", XY<double>(0.0, 0.0), XY<double>(0.0, 0.0),
                                                 XY<double>(1.0, 0.3)};
   Tutorial::UIComponent small = kLabel;
   small.name = "A long text for a small label";
   const Zb::Ptr<Tutorial> t = stored(L"Sizes", L"Basics", {phase(1)}, {viewerComponent, timelineComponent, small});
   TutorialViewerPanel* viewer = open(t);
   ASSERT_TRUE(viewer);
   const Glob* window = viewer->getComponentsWindow();
   const int w = window->width();
   const int h = window->height();
   const auto widgets = viewer->getComponentWidgets();
   ASSERT_EQ(widgets.size(), 3u);

   // The expected values repeat the viewer's truncation towards zero: for a window 333 wide, 0.6 *
   // 333 is 199.8 and the width is 199. Rounding on either side would make the tests fail at some
   // window sizes.
   EXPECT_EQ(widgets[0].second->width(), int(0.6 * w)) << "the viewer is resized to its size, a 0 in it too";

   auto* timeline = dynamic_cast<FixedTimeLine*>(widgets[1].second);
   ASSERT_NE(timeline, nullptr);
   EXPECT_EQ(timeline->getDisplayOptions(), FixedTimeLine::getFlags());
   // 0x301 is 769, and track sync adds 0x80, or 128, which gives 897. The literal guards against
   // getFlags() and the widget changing together unnoticed.
   EXPECT_EQ(timeline->getDisplayOptions(), 897u) << "0x301 with track sync";
   EXPECT_EQ(timeline->width(), w);
   EXPECT_EQ(timeline->height(), int(0.3 * h));

   EXPECT_EQ(widgets[2].second->width(), int(0.2 * w)) << "a label keeps its size, whatever its text";
   EXPECT_EQ(widgets[2].second->height(), int(0.1 * h));
   EXPECT_EQ(widgets[2].second->xpos(), int(0.7 * w));
   EXPECT_EQ(widgets[2].second->ypos(), int(0.1 * h));
}

TEST_F(TutorialViewerPanelTest, APhaseChangeMovesAndResizesKeptWidgetsButASizeOfNoneKeepsTheirSize)
{
   // Four phases for three steps: opening the viewer shows phase 0, and each step then moves on to
   // a phase not shown yet.
   const Zb::Ptr<Tutorial> t = stored(L"Moves", L"Basics", {phase(1), phase(1), phase(1), phase(1)}, {kLabel});
   TutorialViewerPanel* viewer = open(t);
   ASSERT_TRUE(viewer);
   const Glob* window = viewer->getComponentsWindow();
   const int w = window->width();
   const int h = window->height();
   Glob* label = viewer->getComponentWidgets()[0].second;
   ASSERT_EQ(label->width(), int(0.2 * w));

   // The second step has a size of 0 by 0, so the expected width and height are still those of the
   // first step, 0.3 and 0.2 of the window. The third has a 0 in one dimension only, so it counts
   // as a size and the width does become 0.
   struct Step
   {
      XY<double> pos, size;
      int x, y, width, height;
   } steps[] = {
      {XY<double>(0.5, 0.4), XY<double>(0.3, 0.2), int(0.5 * w), int(0.4 * h), int(0.3 * w), int(0.2 * h)},
      {XY<double>(0.1, 0.2), XY<double>(0.0, 0.0), int(0.1 * w), int(0.2 * h), int(0.3 * w), int(0.2 * h)},
      {XY<double>(0.1, 0.2), XY<double>(0.0, 0.5), int(0.1 * w), int(0.2 * h), 0, int(0.5 * h)},
   };
   uint16_t phaseIndex = 0;
   for (const Step& step : steps) {
      ++phaseIndex;
      SCOPED_TRACE(phaseIndex);
      // The viewer shows this very object, so the new geometry is picked up by the next setPhase()
      // without a save or a reload.
      t->components_[0].pos1 = t->components_[0].pos2 = step.pos;
      t->components_[0].size = step.size;
      viewer->setPhase(t->phases_[phaseIndex], 1);
      ASSERT_EQ(viewer->getComponentWidgets()[0].second, label) << "the same widget";
      EXPECT_EQ(label->xpos(), step.x);
      EXPECT_EQ(label->ypos(), step.y);
      EXPECT_EQ(label->width(), step.width);
      EXPECT_EQ(label->height(), step.height);
   }
}

TEST_F(TutorialViewerPanelTest, RegionsAreNamedByWidgetAndLabel)
{
   const Zb::Ptr<Tutorial> t = stored(L"Regions", L"Basics", {phase(1)}, {kViewer});
   TutorialViewerPanel* viewer = open(t);
   ASSERT_TRUE(viewer);
   const auto regions = viewer->getActiveRegions();
   ASSERT_FALSE(regions.empty());
   for (const auto& region : regions) {
      // The part before the colon is the id of the sandbox widget, not the component's name, which
      // is "RecordViewer" here.
      EXPECT_TRUE(region.name.startsWith(L"FixedViewer:", true)) << ZbTest::wstring(region.name);
      EXPECT_GT(region.x2, region.x1);
      EXPECT_GT(region.y2, region.y1);
   }
   // A glyph button is named by the glyph's description, a blank one by its tooltip, any
   // other by its text.
   Glob* sandboxViewer = viewer->getComponentWidgets()[0].second;
   // The three buttons are 20 wide and start at 0, 30 and 60, so they do not overlap. They are
   // added after the viewer was built and still have to appear, so getActiveRegions() must look at
   // the widgets anew on each call.
   sandboxViewer->createChild<SymbolButton>(GlobCreationInfo(20, 20), Glob::BottomLeft(0, 0), unsigned(ZbTTF::ePlay));
   sandboxViewer->createChild<Button>(GlobCreationInfo(20, 20), Glob::BottomLeft(30, 0), UIString())
      ->setContextString(L"Mystery");
   sandboxViewer->createChild<Button>(GlobCreationInfo(20, 20), Glob::BottomLeft(60, 0), UIString(L"Mark"));
   std::vector<std::wstring> names;
   for (const auto& region : viewer->getActiveRegions())
      names.push_back(ZbTest::wstring(region.name));
   // Only presence is checked, not order or count, because the sandbox viewer has regions of its
   // own besides these three.
   for (const std::wstring& expected : {L"FixedViewer:" + ZbTest::wstring(ZbTTF::getDescription(ZbTTF::ePlay)),
                                       std::wstring(L"FixedViewer:Mystery"), std::wstring(L"FixedViewer:Mark")})
      EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
}

TEST(TutorialTimelineRegions, ASegmentGivesFourNamedRegions)
{
   std::vector<iActiveRegion::Region> regions;
   // Handles 4 and 5 are the two ends of one segment, so both must give the number 3; halving and
   // adding one fits, as 4 / 2 + 1 and 5 / 2 + 1 are both 3 in integer arithmetic.
   for (int handle : {4, 5}) {
      regions.clear();
      TutorialTimeline::addSegmentRegions(L"V1", {handle, 100, 110, 190, 200}, 10, 30, 4, regions);
      ASSERT_EQ(regions.size(), 4u);
      // With a gap of 4, the body is the inner span 110 to 190. The head runs from 100 + 4 to 110,
      // the tail from 190 to 200 - 4, and the cut covers 4 on each side of 200, from 196 to 204.
      // The regions therefore meet without overlapping, and all share the strip's height of 10 to
      // 30.
      EXPECT_EQ(regions[0], (iActiveRegion::Region{110, 10, 190, 30, L"V1:Seg3"})) << handle;
      EXPECT_EQ(regions[1], (iActiveRegion::Region{104, 10, 110, 30, L"V1:Seg3:Head"}));
      EXPECT_EQ(regions[2], (iActiveRegion::Region{190, 10, 196, 30, L"V1:Seg3:Tail"}));
      EXPECT_EQ(regions[3], (iActiveRegion::Region{196, 10, 204, 30, L"V1:Seg3:Cut"}));
   }
}

TEST_F(TutorialViewerPanelTest, HighlightsCoverRegionsClippedToTheSandbox)
{
   EXPECT_FALSE(TutorialViewerPanel::showActiveRegions(true)) << "no viewer";
   Tutorial::UIComponent overhanging = kViewer;
   // The component starts at 0.7 and is 0.6 wide, so it would end at 1.3: about the right-hand
   // half of it lies outside the sandbox, and some region has to be cut short.
   overhanging.pos1 = overhanging.pos2 = XY<double>(0.7, 0.3);
   const Zb::Ptr<Tutorial> t = stored(L"Highlights", L"Basics", {phase(1)}, {overhanging});
   TutorialViewerPanel* viewer = open(t);
   ASSERT_TRUE(viewer);
   ASSERT_TRUE(TutorialViewerPanel::showActiveRegions(true));
   const Glob* window = viewer->getComponentsWindow();
   const auto& highlights = viewer->getHighlights();
   ASSERT_FALSE(highlights.empty());
   bool clipped = false;
   for (const RegionHighlight* h : highlights) {
      EXPECT_GE(h->getX(), window->getX());
      EXPECT_LE(h->getX() + h->width(), window->getX() + window->width());
      const auto region = h->getActiveRegion();
      // A highlight keeps its region's full coordinates, so being narrower than that region is the
      // sign that it was clipped.
      clipped = clipped || h->width() < region.x2 - region.x1;
   }
   EXPECT_TRUE(clipped) << "the viewer hangs over the sandbox's right edge";
   // The count is copied because highlights refers to the viewer's own list, which later calls
   // change.
   const size_t shown = highlights.size();
   EXPECT_LE(shown, viewer->getRegions().size());
   TutorialViewerPanel::showActiveRegions(true);
   EXPECT_EQ(viewer->getHighlights().size(), shown) << "a second show adds none";

   // showActiveRegions() is static and has to find the viewer itself, so it acts only when exactly
   // one is open. Deleting the second makes the next call work again.
   TutorialViewerPanel* second = open(t);
   EXPECT_FALSE(TutorialViewerPanel::showActiveRegions(false)) << "two viewers: nothing";
   delete second;
   EXPECT_TRUE(TutorialViewerPanel::showActiveRegions(false));
   EXPECT_TRUE(viewer->getHighlights().empty());
}

TEST_F(TutorialViewerPanelTest, PhasesLastAsTheirKindSays)
{
   const Zb::Ptr<Tutorial> t = stored(L"Timing", L"Basics",
                                      {phase(0, L"              "), phase(0, L"a b c d"), phase(1, L"one two three four five six seven"),
                                       phase(0, L"Click", "LeftClick"), phase(0, L"", "Wave"), phase(0)});
   TutorialViewerPanel* viewer = open(t);
   ASSERT_TRUE(viewer);
   // A message without a duration gets one from its text, even if that is only spaces. An explicit
   // duration wins, so the seven words last 1 s and not longer. An action lasts 0.5 s with or
   // without a message, and a phase with nothing in it takes no time.
   const float expected[] = {2.8f, 2.0f, 1.0f, 0.5f, 0.5f, 0.0f};
   for (uint16_t i = 0; i < 6; ++i)
      EXPECT_FLOAT_EQ(viewer->getDuration(i), expected[i]) << "phase " << i;
   EXPECT_FLOAT_EQ(viewer->getDuration(6), 0.0f) << "past the end";
   EXPECT_FLOAT_EQ(viewer->getTotalDuration(), 6.8f);
   // The phases before it last 2.8 s and 2.0 s, so the third starts at 4.8 s.
   EXPECT_FLOAT_EQ(viewer->getStartTime(t->phases_[2]), 4.8f);

   struct Row
   {
      double t;
      int phase;
   };
   // The phases start at 0, 2.8, 4.8, 5.8, 6.3 and 6.8 s. A phase includes its start and excludes
   // its end, so 2.79 is still in phase 0 and 2.8 is already in phase 1. Times past the total of
   // 6.8 give the last phase, not null.
   for (const Row& row : {Row{0.0, 0}, Row{2.79, 0}, Row{2.8, 1}, Row{4.8, 2}, Row{6.3, 4}, Row{6.8, 5}, Row{99, 5}})
      EXPECT_EQ(viewer->getPhaseAtTime(row.t), t->phases_[size_t(row.phase)]) << "at " << row.t << " s";

   // Phase 4 has no text of its own, so the lookup goes back to phase 3 and finds "Click". Phase 1
   // has its own text, which comes before anything earlier.
   EXPECT_EQ(viewer->getMessage(t->phases_[4]).text, LightweightString<wchar_t>(L"Click")) << "a message stays in force";
   EXPECT_EQ(viewer->getMessage(t->phases_[1]).text, LightweightString<wchar_t>(L"a b c d"));
}

TEST_F(TutorialViewerPanelTest, ThePointerGlidesToNamedRegionsAt150PixelsASecond)
{
   const Zb::Ptr<Tutorial> t = stored(L"Pointer", L"Basics", {phase(), phase(), phase()}, {kViewer});
   TutorialViewerPanel* viewer = open(t);
   ASSERT_TRUE(viewer);
   const auto regions = viewer->getRegions();
   ASSERT_FALSE(regions.empty());
   const auto& target = regions.back();
   // The region names are known only once a viewer has laid out the sandbox, so the targets are
   // filled in after opening. Setting the tutorial again makes the viewer work with them.
   t->phases_[0]->pointer.target = target.name;
   t->phases_[1]->pointer.target = L"FixedViewer:No such button";
   viewer->setTutorial(t, 1);

   // The position for a phase is where the pointer is when that phase begins. The target of phase
   // 0 is therefore reached at the start of phase 1.
   const XY<int> centre = viewer->getPointerPosition(t->phases_[0]);
   const XY<int> at = viewer->getPointerPosition(t->phases_[1]);
   // Regions are in root coordinates and pointer positions are relative to the panel, hence the
   // subtraction of the panel's origin.
   EXPECT_EQ(at, XY<int>(target.x1 + (target.x2 - target.x1) / 2 - viewer->getX(),
                         target.y1 + (target.y2 - target.y1) / 2 - viewer->getY()));
   EXPECT_EQ(viewer->getPointerPosition(t->phases_[2]), at) << "an unknown target leaves the pointer where it was";
   const double dx = at.x - centre.x, dy = at.y - centre.y;
   // The distance is cut to whole pixels before it is divided. For a move of 100 by 100 it is
   // 141.4, cut to 141, and the glide takes 0.94 s.
   const float travel = float(int(std::sqrt(dx * dx + dy * dy))) / 150.0f;
   EXPECT_FLOAT_EQ(viewer->getDuration(0), travel);
   EXPECT_FLOAT_EQ(viewer->getDuration(1), 0.0f) << "no move, no time";
   EXPECT_FLOAT_EQ(viewer->getDuration(2), 0.0f) << "the last pointer phase";
   // The glide is linear, so half the time gives half the way, with the offset on each axis
   // truncated on its own.
   const XY<int> half = viewer->getPointerPosition(double(travel) / 2);
   EXPECT_EQ(half, XY<int>(centre.x + int((at.x - centre.x) * 0.5), centre.y + int((at.y - centre.y) * 0.5)));
}

TEST_F(TutorialViewerPanelTest, ClickPhasesPressThenReleaseOnTheWidgetUnderThePointer)
{
   struct Row
   {
      const char* action;
      uint32_t press, release;
   };
   // Each turn clears the queue first and deletes its viewer last, so an event found here can only
   // come from this turn's click phase.
   for (const Row& row : {Row{"LeftClick", 290, 289}, Row{"RightClick", 322, 321}}) {
      event_queue_clear();
      Tutorial::UIComponent big = kViewer;
      big.pos1 = big.pos2 = XY<double>(0.0, 0.0);
      // The component fills the whole sandbox, so there is a widget to click wherever the pointer
      // happens to rest.
      big.size = XY<double>(1.0, 1.0);
      const Zb::Ptr<Tutorial> t = stored(L"Clicks", L"Basics", {phase(1), phase(0, L"", row.action), phase(1)}, {big});
      TutorialViewerPanel* viewer = open(t);
      ASSERT_TRUE(viewer);
      viewer->startPlayback();
      Glob* under = viewer->getContainedWidget();
      ASSERT_TRUE(under) << "the sandbox viewer lies under the pointer";
      // Entering the click phase posts the press only; the second setPhase() with the same phase
      // posts the release. Sending both at once would leave the widget no update in which it is
      // seen pressed.
      viewer->setPhase(t->phases_[1], 1);
      Event* press = event_receive();
      ASSERT_TRUE(press);
      EXPECT_EQ(press->type_, row.press);
      // The event must carry the canvas of the widget under the pointer, since that is what
      // directs it to the widget. The caller of event_receive() owns the event and frees it.
      EXPECT_EQ(press->canvas_, viewer->getContainedWidget()->canvas());
      event_free(press);
      EXPECT_EQ(event_queue_size(), 0u) << "one event per update";
      viewer->setPhase(t->phases_[1], 1);
      Event* release = event_receive();
      ASSERT_TRUE(release);
      EXPECT_EQ(release->type_, row.release);
      event_free(release);
      viewer->stopPlayback();
      delete viewer;
   }
}

TEST_F(TutorialViewerPanelTest, TheDrawnPointerTakesTheCursorImageOfTheWidgetUnderIt)
{
   const Zb::Ptr<Tutorial> t = stored(L"Cursors", L"Basics", {phase(1), phase(1)}, {kViewer});
   TutorialViewerPanel* viewer = open(t);
   ASSERT_TRUE(viewer);
   auto* pointer = dynamic_cast<GenIcon*>(viewer->getPointer());
   ASSERT_TRUE(pointer);
   viewer->startPlayback();
   ComponentsWindow* window = viewer->getComponentsWindow();
   // Over the whole sandbox, so that it lies under the pointer's tip wherever the pointer is.
   auto* sandbox = new AsksForCursor(window->width(), window->height(), window, 0);
   sandbox->setPos(window->getX(), window->getY());
   // The order of the steps matters: the hand comes back after the arrow, which would fail if the
   // viewer skipped the change because it still remembered the hand as its last image.
   const struct
   {
      int cursor;
      const char* image;
      const char* what;
   } steps[] = {
      {GlibCursor::kPointingHand, "pointing-hand.png", "the widget's cursor drawn from its icon"},
      {GlibCursor::kPicker, "eyedropper.png", "another cursor"},
      {GlibCursor::kArrow, "default.png", "the arrow: the pointer's own image again"},
      {GlibCursor::kPointingHand, "pointing-hand.png", "the hand again"},
      {7, "default.png", "a cursor without an image"},
   };
   for (const auto& step : steps) {
      sandbox->cursor_ = step.cursor;
      viewer->updatePointer();
      EXPECT_EQ(ZbTest::narrow(pointer->getIconSet().getName()), step.image) << step.what;
   }

   // A second viewer's pointer starts as the arrow and follows its own sandbox.
   sandbox->cursor_ = GlibCursor::kPointingHand;
   viewer->updatePointer();
   TutorialViewerPanel* second = open(t);
   ASSERT_TRUE(second);
   second->startPlayback();
   ComponentsWindow* secondWindow = second->getComponentsWindow();
   auto* secondSandbox = new AsksForCursor(secondWindow->width(), secondWindow->height(), secondWindow, GlibCursor::kPointingHand);
   secondSandbox->setPos(secondWindow->getX(), secondWindow->getY());
   second->updatePointer();
   EXPECT_EQ(ZbTest::narrow(dynamic_cast<GenIcon*>(second->getPointer())->getIconSet().getName()), "pointing-hand.png");
   second->stopPlayback();
   delete second;

   delete sandbox;
   viewer->updatePointer();
   EXPECT_EQ(ZbTest::narrow(pointer->getIconSet().getName()), "default.png") << "no widget under the pointer: the arrow";
   viewer->stopPlayback();
   delete viewer;
}

TEST_F(TutorialViewerPanelTest, KeysControlPlaybackAndOnlyExitPasses)
{
   KeybindingManager& keys = *KeybindingManager::instance();
   keys.bindKey(ComplexKeyboardEvent(0, 'p'), "TogglePlay");
   keys.bindKey(ComplexKeyboardEvent(0, 'b'), "Jump back");
   keys.bindKey(ComplexKeyboardEvent(0, 'q'), "ExitApp");
   const Zb::Ptr<Tutorial> t = stored(L"Keys", L"Basics", {phase(1), phase(1)});
   TutorialViewerPanel* viewer = open(t);
   ASSERT_TRUE(viewer);

   EXPECT_EQ(sendKey(eKeyPress, 'p'), 1);
   EXPECT_TRUE(viewer->isPlaying());
   EXPECT_EQ(viewer->getPlayButton()->getGlyph(), unsigned(ZbTTF::ePause));
   viewer->stopPlayback();
   // Restarts with an invented clock reading in milliseconds. The timer reading of 2500 is 1500 ms
   // later, so 1.5 s have elapsed and the second of the two 1 s phases is current.
   viewer->startPlayback(1000.0);
   viewer->handleTimerEvent(2500.0);
   EXPECT_NEAR(viewer->getElapsed(), 1.5, 1e-3);
   EXPECT_EQ(viewer->getCurrentPhase(), t->phases_[1]);
   EXPECT_EQ(sendKey(eKeyRelease, 'p'), 1) << "a release is consumed and does nothing";
   EXPECT_TRUE(viewer->isPlaying());
   EXPECT_EQ(sendKey(eKeyPress, 'b'), 1);
   EXPECT_FALSE(viewer->isPlaying());
   EXPECT_EQ(viewer->getElapsed(), 0.0f) << "jump back returns to the start";
   EXPECT_EQ(sendKey(eKeyPress, 'x'), 1) << "an unbound key is consumed";
   // A result of 0 lets the key go on to its normal handling, so the application can still be quit
   // while a viewer is taking all other command keys.
   EXPECT_EQ(sendKey(eKeyPress, 'q'), 0) << "ExitApp passes";
   delete viewer;
   EXPECT_EQ(sendKey(eKeyPress, 'x'), 0) << "without a viewer nothing is taken";
}

TEST_F(TutorialViewerPanelTest, EscapePassesTheKeyFilterAndClosesTheViewerAsItsCloseButtonDoes)
{
   TutorialViewerPanel* viewer = open(stored(L"Closed", L"Basics", {phase(1)}));
   ASSERT_TRUE(viewer);
   ASSERT_NE(viewer->getCloseButton(), nullptr);
   // The stamp is read while the viewer certainly exists. After closing, another widget could
   // occupy the same address, so the check needs a live pointer and the same stamp, and tests the
   // pointer first so that a dead viewer is not dereferenced.
   const IdStamp stamp = viewer->idStamp();
   EXPECT_EQ(sendKey(eKeyPress, 27), 0) << "Escape is not consumed as a command key";
   ZbTest::pressKey(27);
   Glib::runPendingCalls();
   EXPECT_FALSE(is_good_glob_ptr(viewer) && viewer->idStamp() == stamp) << "Escape closes the viewer";
}

TEST_F(TutorialViewerPanelTest, TheEndResetsAndHintsComeBackAsTheyWere)
{
   const Zb::Ptr<Tutorial> t = stored(L"End", L"Basics", {phase(1, L"First words"), phase(1)}, {kLabel});
   TutorialViewerPanel* viewer = open(t);
   ASSERT_TRUE(viewer);
   // The second turn matters for the stop without a start: the turn before had saved "on", and
   // hints are now off. A stop that restored the saved value regardless would switch them on
   // again.
   for (bool hintsOn : {true, false}) {
      HintManager::instance()->setHintsEnabled(hintsOn, false);
      viewer->stopPlayback();
      EXPECT_EQ(HintManager::instance()->getHintsEnabled(), hintsOn) << "a stop without a start changes nothing";
      // A clock far from its epoch: differences of whole readings keep their precision.
      const double start = 1.0e12;
      viewer->startPlayback(start);
      EXPECT_FALSE(HintManager::instance()->getHintsEnabled()) << "no hints while playing";
      EXPECT_TRUE(viewer->getMessageWidget());
      viewer->handleTimerEvent(start + 1200.0);
      // 1200 ms out of a total of 2000 ms is 0.6. The later reading of 2100 ms lies past the total
      // and so ends playback.
      EXPECT_NEAR(viewer->getProgress()->getMeasure(), 0.6, 1e-3);
      EXPECT_TRUE(viewer->isPlaying());
      viewer->handleTimerEvent(start + 2100.0);
      EXPECT_FALSE(viewer->isPlaying()) << "the end stops";
      EXPECT_EQ(viewer->getElapsed(), 0.0f) << "and resets";
      EXPECT_EQ(viewer->getProgress()->getMeasure(), 0.0);
      EXPECT_EQ(viewer->getCurrentPhase(), t->phases_[0]) << "showing the first phase again";
      EXPECT_EQ(HintManager::instance()->getHintsEnabled(), hintsOn) << "hints as they were found";
   }
}

// While the tutorial plays the pointer comes to rest on the play button: its tip says what a
// click does, and says it anew when the end of playback turns the button back to play.
TEST_F(TutorialViewerPanelTest, ThePlayButtonsTipSaysWhatAClickDoesNowUpToTheEnd)
{
   const Zb::Ptr<Tutorial> t = stored(L"Tip", L"Basics", {phase(1), phase(1)});
   TutorialViewerPanel* viewer = open(t);
   ASSERT_TRUE(viewer);
   // The tip's state belongs to the toolkit and not to the viewer, so it is cleared before the
   // test and again after the viewer is deleted.
   DialogueRules::resetTip();
   const auto tipText = [] {
      // Returns a readable word instead of null when no tip is up, so a failed comparison shows
      // what was found.
      const auto* tip = dynamic_cast<ZbToolTip*>(DialogueRules::currentTip());
      return tip ? std::string(toUTF8(tip->getText()).c_str()) : std::string("(none)");
   };
   viewer->startPlayback(1000.0);
   const SymbolButton* play = viewer->getPlayButton();
   Event move(eMouseMove);
   move.mouse_.root = XY<int>(play->getX() + play->width() / 2, play->getY() + play->height() / 2);
   Glob::dispatch(move);
   // Rounds the delay up to whole ticks: for a delay of 500 ms and a period of 200 ms, (500 + 199)
   // / 200 is 3. The loop runs one tick more than that, so the tip is certainly due by its end.
   const unsigned rest = (DialogueRules::tipDelayMs(ZbToolTip::speed_) + DialogueRules::tickPeriodMs() - 1) /
                         DialogueRules::tickPeriodMs();
   for (unsigned i = 0; i <= rest; ++i)
      DialogueRules::tick();
   EXPECT_EQ(tipText(), "Stop") << "while playing";
   viewer->handleTimerEvent(3100.0);
   ASSERT_FALSE(viewer->isPlaying()) << "the end";
   // The pointer has not moved since; a single tick must be enough for the tip to take up the
   // button's new meaning.
   DialogueRules::tick();
   EXPECT_EQ(tipText(), "Play") << "after the end";
   delete viewer;
   DialogueRules::resetTip();
}

TEST_F(TutorialViewerPanelTest, ATutorialWithoutDurationEndsAtTheFirstTick)
{
   const Zb::Ptr<Tutorial> t = stored(L"Zero", L"Basics", {phase(), phase()});
   TutorialViewerPanel* viewer = open(t);
   ASSERT_TRUE(viewer);
   // Starting leaves the viewer playing even though there is nothing to play; the end is noticed
   // only at a tick. This tick comes from the shared time server, so the test also shows that a
   // playing viewer is connected to it.
   viewer->startPlayback(0.0);
   EXPECT_TRUE(viewer->isPlaying());
   EventTimeServer::instance().tick();
   EXPECT_FALSE(viewer->isPlaying());
}

TEST_F(TutorialViewerPanelTest, SandboxClipsAreImportedTogetherAndMakeTheSequence)
{
   const std::filesystem::path folder(toUTF8(TutorialsManager::getLocation()).c_str());
   // SetUp removed this folder, and writing the media files needs it to exist.
   std::filesystem::create_directories(folder);
   const Tutorial::UIComponent timeline{"RecordTimeLine", XY<double>(0.0, 0.0), XY<double>(0.0, 0.0),
                                        XY<double>(1.0, 0.3)};
   const Zb::Ptr<Tutorial> t = stored(L"Media", L"Basics", {phase(1)}, {timeline});
   // Media present -> clips: none, one of the two (the import fails as a whole), both.
   const std::vector<std::vector<const char*>> cases = {{}, {"tutorial1.mov"}, {"tutorial1.mov", "tutorial2.mp4"}};
   for (const auto& present : cases) {
      for (const char* name : present)
         std::ofstream(folder / name) << ZbTest::wavBytes();
      TutorialViewerPanel* viewer = open(t);
      ASSERT_TRUE(viewer);
      const auto& clips = viewer->getSandboxClips();
      // The sequence must exist and be 6 long even when nothing was imported, so the timeline has
      // something to show without media.
      const EditPtr sequence = viewer->getSandboxSequence();
      ASSERT_TRUE(sequence);
      EXPECT_EQ(sequence->getLength(), 6.0);
      if (present.size() < 2) {
         EXPECT_TRUE(clips.empty()) << present.size() << " media file(s)";
         delete viewer;
         continue;
      }
      ASSERT_EQ(clips.size(), 2u);
      EXPECT_EQ(clips[0]->getName(), UIString(10042).getString() + L"1");
      EXPECT_EQ(clips[1]->getName(), UIString(10042).getString() + L"2");

      // The first clip over [0, 2), the second over [2, 6), on every channel.
      const EditContent& content = sequence->content();
      ASSERT_GT(content.getNumChans(), 0);
      for (int32_t channel = 0; channel < content.getNumChans(); ++channel) {
         const auto segments = content.getSegments(channel);
         ASSERT_EQ(segments.size(), 2u) << channel;
         EXPECT_EQ(segments[0].material, clips[0]->getCookie());
         EXPECT_EQ(segments[0].start, 0.0);
         EXPECT_EQ(segments[0].end, 2.0);
         EXPECT_EQ(segments[1].material, clips[1]->getCookie());
         EXPECT_EQ(segments[1].start, 2.0);
         EXPECT_EQ(segments[1].end, 6.0);
      }

      // The timeline names four regions per segment, strip by strip, in time order, then the
      // buttons it holds.
      const std::vector<iActiveRegion::Region> regions = viewer->getActiveRegions();
      std::vector<std::wstring> names;
      for (const auto& region : regions)
         names.push_back(ZbTest::wstring(region.name));
      // Three strips with two segments of four regions each give 24 names, and the button makes
      // 25. In this order index 4 starts the second segment of V1 and index 8 starts A1, which the
      // position checks below rely on.
      const std::vector<std::wstring> expected = {
         L"V1:Seg1", L"V1:Seg1:Head", L"V1:Seg1:Tail", L"V1:Seg1:Cut",
         L"V1:Seg2", L"V1:Seg2:Head", L"V1:Seg2:Tail", L"V1:Seg2:Cut",
         L"A1:Seg1", L"A1:Seg1:Head", L"A1:Seg1:Tail", L"A1:Seg1:Cut",
         L"A1:Seg2", L"A1:Seg2:Head", L"A1:Seg2:Tail", L"A1:Seg2:Cut",
         L"A2:Seg1", L"A2:Seg1:Head", L"A2:Seg1:Tail", L"A2:Seg1:Cut",
         L"A2:Seg2", L"A2:Seg2:Head", L"A2:Seg2:Tail", L"A2:Seg2:Cut",
         L"FixedTimeLine:"}; // then its own settings button (no label, no tip)
      EXPECT_EQ(names, expected);
      ASSERT_EQ(regions.size(), expected.size());
      EXPECT_LT(regions[0].x2, regions[4].x1) << "the second segment lies right of the first";
      // Y grows upwards, so the strip above has the larger y1.
      EXPECT_GT(regions[0].y1, regions[8].y1) << "the first strip lies above the second";
      EXPECT_EQ(regions[3].x2 - regions[3].x1, 2 * UifStd::getWidgetGap()) << "a cut is two gaps wide";
      delete viewer;
   }
}
