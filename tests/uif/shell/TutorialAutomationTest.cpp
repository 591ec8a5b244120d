// The tutorial viewer driven through the automation tree, as a user would: a tutorial picked
// in the tree, the play button, and the close button taking the builder with the viewer.
#include "LobbyAutomationSupport.h"
#include "outside/toolkit/GlobHandle.h"
#include "outside/tutorials/TutorialsManager.h"
#include "outside/utility/KeybindingManager.h"
#include "outside/utility/StringConversion.h"
#include "outside/utility/SystemUtils.h"
#include "outside/toolkit/VerticalScrollingBase.h"
#include "outside/toolkit/TabbedDialogue.h"
#include "outside/toolkit/TitleMenuButton.h"
#include "outside/toolkit/ImageButton.h"
#include "outside/toolkit/ZbToolTip.h"
#include "platform/AppKit/WindowServer.h"
#include "project/guide/PhaseWidgets.h"
#include "project/guide/TutorialViewerPanel.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/toolkit/MenuGlob.h"
#include "outside/toolkit/SymbolButton.h"
#include "outside/utility/CommandMap.h"
#include "project/guide/TutorialBuilderPanel.h"
#include "support/RootWindow.h"
#include "support/ToolkitFixture.h"
#include "support/Widgets.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace ShellTest;

namespace {

// Gives each test a store with two saved tutorials in one category and a viewer open on the first
// of them. The store is one object for the whole process with a folder behind it, so both are
// emptied before and after each test.
class TutorialAutomation : public ZbTest::AutomationFixture
{
protected:
   void SetUp() override
   {
      ZbTest::AutomationFixture::SetUp();
      // The folder is removed before the reload, which reads it again; the other way round,
      // tutorials of an earlier test would stay in memory.
      std::filesystem::remove_all(toUTF8(TutorialsManager::getLocation()).c_str());
      store().reload();
      first_ = store().createTutorial(L"First steps", L"Basics");
      second_ = store().createTutorial(L"Second steps", L"Basics");
      // A failed assertion here ends SetUp(), and the test body is then skipped, while TearDown()
      // still runs.
      ASSERT_TRUE(first_ && second_);
      for (const auto& t : {first_, second_}) {
         for (int i = 0; i < 2; ++i) {
            Zb::Ptr<Tutorial::Phase> phase(new Tutorial::Phase);
            // One second per phase, two seconds in all, so the half second that the key test moves
            // forward stays within the first phase.
            phase->duration = 1.0f;
            t->addPhase(phase);
         }
         ASSERT_TRUE(store().save(t));
      }
      GlobCreationInfo info;
      // The viewer is made through its creator function, which learns from this configuration
      // entry which tutorial to show.
      info.config.set("TutorialID", toUTF8(first_->getID()));
      viewer_.set(dynamic_cast<TutorialViewerPanel*>(TutorialViewerPanel::create(&info)));
      pump();
      ASSERT_TRUE(viewer_.valid());
   }
   void TearDown() override
   {
      // The viewer goes first, while the tutorial it shows is still in the store, and waiting
      // events are run before the files are removed.
      viewer_.deleteGlob();
      pump();
      std::filesystem::remove_all(toUTF8(TutorialsManager::getLocation()).c_str());
      store().reload();
      ZbTest::AutomationFixture::TearDown();
   }
   static TutorialsManager& store() { return TutorialsManager::instance(); }

   Zb::Ptr<Tutorial> first_, second_;
   // A handle and not a plain pointer, so that a test can ask with valid() whether the close
   // button has deleted the viewer.
   GlobHandle<TutorialViewerPanel> viewer_;
};

} // namespace

TEST_F(TutorialAutomation, ATutorialPickedInTheTreeIsShownAndPlays)
{
   const Element tree = findDescribed(rootElement(), iUIAutomation::eTreeView, L"TutorialTree");
   ASSERT_TRUE(tree);
   std::vector<std::wstring> rows;
   // The tree gives its rows as one flat list in the order shown: the category, then the tutorials
   // in it.
   for (const Element& item : tree->getChildren())
      rows.emplace_back(item->getName().c_str());
   EXPECT_EQ(rows, (std::vector<std::wstring>{L"Basics", L"First steps", L"Second steps"}));

   invoke(find(tree, [](const Element& e) { return e->getName() == LightweightString<wchar_t>(L"Second steps"); }));
   EXPECT_EQ(viewer_->getTutorial(), second_);

   const Element play = findDescribed(rootElement(), iUIAutomation::eButton, L"TutorialPlay");
   // The same button starts and stops playback, so the element found once serves for both presses.
   invoke(play);
   EXPECT_TRUE(viewer_->isPlaying());
   invoke(play);
   EXPECT_FALSE(viewer_->isPlaying());

   invoke(find(tree, [](const Element& e) { return e->getName() == LightweightString<wchar_t>(L"Basics"); }));
   EXPECT_EQ(viewer_->getTutorial(), second_) << "a category row keeps the tutorial shown";
}

TEST_F(TutorialAutomation, TheCloseButtonTakesTheBuilderWithTheViewer)
{
   viewer_->handleEditRequest(NotifyMsg());
   // Held by a handle, since the builder is expected to be deleted along with the viewer and a
   // plain pointer could not tell.
   const GlobHandle<Glob> builder(viewer_->getBuilder());
   ASSERT_TRUE(builder.valid());
   const Element viewerElement = findDescribed(rootElement(), iUIAutomation::eGeneric, L"TutorialViewerPanel");
   // The search stays under the viewer's element when there is one, so that a button of the same
   // description elsewhere is not pressed instead.
   const Element close = find(viewerElement ? viewerElement : rootElement(),
                              [&](const Element& e) {
                                 return e->getRole() == iUIAutomation::eButton &&
                                        e->getDescription() == LightweightString<wchar_t>(L"Poot");
                              });
   ASSERT_TRUE(close);
   invoke(close);
   EXPECT_FALSE(viewer_.valid());
   EXPECT_FALSE(builder.valid());
}

TEST_F(TutorialAutomation, KeysThroughTheProgramsEventHandlingControlPlayback)
{
   KeybindingManager::instance()->bindKey(ComplexKeyboardEvent(0, 'p'), "TogglePlay");
   KeybindingManager::instance()->bindKey(ComplexKeyboardEvent(0, 'b'), "Jump back");
   // Sends the key through processEvent() and not to the viewer itself, so the test covers the way
   // from the key through its binding to the command.
   const auto press = [](uint32_t key) {
      Event event(eKeyPress);
      event.keyboard_.key = key;
      processEvent(&event);
      pump();
   };
   press('p');
   EXPECT_TRUE(viewer_->isPlaying());
   // Hands the viewer a time half a second ahead instead of waiting for it. The elapsed time then
   // comes to about 0.5, above the 0.4 checked and well before the end.
   viewer_->handleTimerEvent(msecsNow() + 500.0);
   EXPECT_GT(viewer_->getElapsed(), 0.4f);
   EXPECT_TRUE(viewer_->isPlaying());
   press('b');
   // Jumping back also stops the playback that was running.
   EXPECT_FALSE(viewer_->isPlaying());
   EXPECT_EQ(viewer_->getElapsed(), 0.0f) << "jump back returns to the start";
   // The bindings belong to the whole process, so the two made above must not reach later tests.
   KeybindingManager::instance()->resetToDefault();
}

namespace {

// The window is opened with this height and clickAt() turns points over with it, so both have to
// use the same value.
constexpr int kScreenHeight = 800;

// The viewer on a root window of the window server, its sandbox holding a record viewer, and
// its builder beside it: the region grab is driven by the window server's mouse.
class TutorialGrab : public TutorialAutomation
{
protected:
   void SetUp() override
   {
      TutorialAutomation::SetUp();
      root_ = ZbTest::openRootWindow(1400, kScreenHeight, false);
      ASSERT_TRUE(root_);
      // The component has to be in the tutorial before setTutorial() shows it again below.
      first_->components_ = {{"RecordViewer", XY<double>(0.0, 0.3), XY<double>(0.0, 0.3), XY<double>(0.6, 0.6)}};
      // This position leaves the lower left corner of the window empty, where the grab test
      // releases the mouse.
      viewer_->setPos(0, kScreenHeight - viewer_->height());
      viewer_->setTutorial(first_, 1);
      viewer_->handleEditRequest(NotifyMsg());
      pump();
      ASSERT_TRUE(viewer_->getBuilder());
   }
   void TearDown() override
   {
      // The order matters: the widgets go before the window they are on, and the canvas lets go of
      // the window before the last reference here is dropped. The base TearDown() then meets a
      // handle that is already empty.
      viewer_.deleteGlob();
      ZbTest::deleteAllWidgets();
      glib_rootcanvas()->setWindow(nullptr);
      root_ = Zb::Ptr<iRootWindow>();
      TutorialAutomation::TearDown();
   }

   // A left click of the window server at a point (top-down) of the root window.
   static void clickAt(int x, int yTopDown)
   {
      NSWindow* window = WindowServer::keyWindow();
      ASSERT_NE(window, nullptr);
      // Window points count upwards from the bottom edge, so a point 795 down from the top of the
      // 800 high window becomes 5.
      const NSPoint point{double(x), double(kScreenHeight - yTopDown)};
      WindowServer::mouse(NSEventTypeLeftMouseDown, window, point);
      WindowServer::mouse(NSEventTypeLeftMouseUp, window, point);
      // The two mouse events are handled here, and pump() then runs what they have set going.
      WindowServer::processEvents();
      pump();
   }
   static void clickCentre(const Element& element)
   {
      // A failed assertion returns from this helper only, so the calling test goes on to its own
      // checks.
      ASSERT_TRUE(element);
      // Element bounds are taken as top-down root window coordinates, the same that clickAt()
      // expects.
      const Zb::Rectangle<int> b = element->getBounds();
      clickAt((b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2);
   }
   Element builderElement() const { return findDescribed(rootElement(), iUIAutomation::eGeneric, L"TutorialBuilderPanel"); }
   // A pointer move added through the builder's add menu; its editor's element.
   Element addPointerMove()
   {
      const Element builder = builderElement();
      invoke(findDescribed(builder, iUIAutomation::eButton, L"AddPhase"));
      // The menu that the button opens is not part of the builder, so its item is looked for from
      // the root.
      invoke(find(rootElement(), named(iUIAutomation::eGeneric, L"Pointer move")));
      const std::vector<Glob*> editors = viewer_->getBuilder()->getPhaseList()->getManagedWidgets();
      // The newest editor is the last one in the list. With no editors the result is an empty
      // element, which the caller has to check.
      return editors.empty() ? Element() : WidgetWrapperFactory::instance()->makeWrapper(editors.back());
   }

   Zb::Ptr<iRootWindow> root_;
};

} // namespace

TEST_F(TutorialGrab, AReleaseOverAHighlightPicksItsRegionAfterEmptySpaceAndPlainWidgets)
{
   const Element editor = addPointerMove();
   ASSERT_TRUE(editor);
   // The same editor as a widget, for what its element does not tell: whether it is grabbing, and
   // the phase it edits.
   auto* move = dynamic_cast<PointerMoveWidget*>(viewer_->getBuilder()->getPhaseList()->getManagedWidgets().back());
   ASSERT_TRUE(move);
   const Zb::Ptr<Tutorial::Phase> phase = move->getPhase();
   const Element grab = findDescribed(editor, iUIAutomation::eButton, L"RegionGrab");

   // Empty space goes on grabbing; a plain widget ends the grab without a choice.
   invoke(grab);
   ASSERT_TRUE(move->isGrabbing());
   ASSERT_FALSE(viewer_->getHighlights().empty());
   // Five pixels above the bottom edge, where no widget lies.
   clickAt(10, kScreenHeight - 5);
   EXPECT_TRUE(move->isGrabbing()) << "a release over empty space";
   clickCentre(findDescribed(rootElement(), iUIAutomation::eTreeView, L"TutorialTree"));
   EXPECT_FALSE(move->isGrabbing()) << "a release over a plain widget";
   EXPECT_TRUE(viewer_->getHighlights().empty());
   // A new pointer move starts out on the first region, so finding that name still there shows
   // that the release chose nothing.
   EXPECT_EQ(phase->pointer.target, viewer_->getRegions().front().name) << "no choice made";

   // The highlights are elements named by their regions; a release over one picks it.
   invoke(grab);
   ASSERT_TRUE(move->isGrabbing());
   // The last highlight is wanted because the phase already points at the first region, and
   // picking that one again would prove little. The region is kept by value, as the highlights are
   // gone once the grab ends.
   const iActiveRegion::Region wanted = viewer_->getHighlights().back()->getActiveRegion();
   // Name and description must both match, since another element could carry the region's name.
   const Element highlight = find(rootElement(), [&](const Element& e) {
      return e->getName() == wanted.name && e->getDescription() == LightweightString<wchar_t>(L"RegionHighlight");
   });
   ASSERT_TRUE(highlight);
   invoke(grab);
   EXPECT_TRUE(move->isGrabbing()) << "a second press keeps the grab";
   clickCentre(highlight);
   EXPECT_FALSE(move->isGrabbing());
   EXPECT_EQ(phase->pointer.target, wanted.name);
   EXPECT_EQ(move->getTargetButton()->getBtn()->getSelectedItemNameW(), wanted.name) << "the editor shows it";
   EXPECT_TRUE(viewer_->getHighlights().empty());
   // Tooltips have to be on once the grab is over.
   EXPECT_TRUE(ZbTooltipsEnabled());
}

TEST_F(TutorialGrab, AMessageTypedAndTargetedThroughTheTreeIsSavedToItsFile)
{
   const Element builder = builderElement();
   invoke(findDescribed(builder, iUIAutomation::eButton, L"AddPhase"));
   invoke(find(rootElement(), named(iUIAutomation::eGeneric, L"Message")));
   // The menu item and the editor are both named "Message", so the role decides: the item is a
   // generic element, the editor a widget group.
   const Element text = find(find(builder, named(iUIAutomation::eWidgetGroup, L"Message")),
                             [](const Element& e) { return e->getRole() == iUIAutomation::eEditableText; });
   EXPECT_TRUE(setValue(text, L"Press play"));
   auto* message = dynamic_cast<MessageWidget*>(viewer_->getBuilder()->getPhaseList()->getManagedWidgets().back());
   ASSERT_TRUE(message);
   EXPECT_EQ(message->getPhase()->message.text, LightweightString<wchar_t>(L"Press play"));

   invoke(findDescribed(builder, iUIAutomation::eButton, L"RegionGrab"));
   EXPECT_FALSE(message->isGrabbing()) << "a message at an origin has no target to grab";
   message->getLocationButton()->chooseItem(1); // below a target
   // Wraps the button of this very editor, so no search by description is needed.
   invoke(WidgetWrapperFactory::instance()->makeWrapper(message->getGrabButton()));
   ASSERT_TRUE(message->isGrabbing());
   // A highlight that no other covers at its centre.
   const RegionHighlight* highlight = nullptr;
   // A click reaches the topmost widget, so a highlight covered at its centre would pick another
   // one's region. The last highlight that is on top at its own centre is kept.
   for (const RegionHighlight* h : viewer_->getHighlights())
      if (getOverlappedAtPosn(XY<int>(h->getX() + h->width() / 2, h->getY() + h->height() / 2)) == h)
         highlight = h;
   ASSERT_TRUE(highlight);
   const iActiveRegion::Region wanted = highlight->getActiveRegion();
   clickCentre(WidgetWrapperFactory::instance()->makeWrapper(const_cast<RegionHighlight*>(highlight)));
   EXPECT_EQ(message->getPhase()->message.target, wanted.name);

   // The save item of the builder's menu writes the file; the viewer reloads the tutorial.
   TutorialBuilderPanel* panel = viewer_->getBuilder();
   // The menu is opened directly with a press made by hand, at a point just inside the corner of
   // the tabs.
   Event press(eMouseRightPress);
   press.mouse_.root = XY<int>(panel->getTabs()->getX() + 5, panel->getTabs()->getY() + 5);
   MenuGlob* menu = panel->openMenu(press);
   invoke(find(WidgetWrapperFactory::instance()->makeWrapper(menu), named(iUIAutomation::eGeneric, L"Save...")));
   pump();
   // Reading the folder again replaces what is in memory, so the checks below are about the saved
   // file.
   store().reload();
   const Zb::Ptr<Tutorial> read = store().getTutorial(first_->getID());
   ASSERT_TRUE(read);
   // Two phases come from SetUp() and the message is the third, at index 2.
   ASSERT_EQ(read->phases_.size(), 3u);
   EXPECT_EQ(read->phases_[2]->message.text, LightweightString<wchar_t>(L"Press play"));
   EXPECT_EQ(read->phases_[2]->message.target, wanted.name);
}

namespace {

// A new store given the tutorials installed with the program, the viewer's creator registered
// as the program registers it.
class ShippedTutorialAutomation : public ZbTest::AutomationFixture
{
protected:
   void SetUp() override
   {
      ZbTest::AutomationFixture::SetUp();
      std::filesystem::remove_all(toUTF8(TutorialsManager::getLocation()).c_str());
      store().reload();
      // Installing comes after the store has been emptied, so the one tutorial reported is the
      // shipped one and nothing else is in the tree.
      ASSERT_EQ(store().install(ZB_TEST_RESOURCES_W L"Tutorials/"), 1u);
      // No test code creates the viewer here: the command does, so the creator must be registered
      // under this name before the command is called.
      GlobManager::registerUiComponentType("TutorialViewerPanel", &TutorialViewerPanel::create, true);
   }
   void TearDown() override
   {
      // The viewer and the builder are opened by the program and no handle to them is kept, so
      // every widget is deleted.
      ZbTest::deleteAllWidgets();
      pump();
      std::filesystem::remove_all(toUTF8(TutorialsManager::getLocation()).c_str());
      store().reload();
      ZbTest::AutomationFixture::TearDown();
   }
   static TutorialsManager& store() { return TutorialsManager::instance(); }
   static std::string storedFile(const char* name)
   {
      // The name is added directly to the location, which therefore has to end with its separator.
      return ZbTest::readFile(std::string(toUTF8(TutorialsManager::getLocation()).c_str()) + name);
   }
};

} // namespace

// What a person with no tutorials of their own meets: the tutorials command (the key
// assignments panel's "Tutorials...") opens the viewer on the shipped tutorial, which plays to
// its end; the viewer's edit item opens it in the builder, whose save writes a copy that reads
// back as the tutorial shipped.
TEST_F(ShippedTutorialAutomation, TheShippedTutorialOpensPlaysToItsEndAndSavesFromTheBuilder)
{
   // The file's own text is kept as the measure for what the builder writes at the end.
   const std::string shipped = ZbTest::readFile(std::string(ZbTest::narrow(ZB_TEST_RESOURCES_W)) + "Tutorials/1.json");
   ASSERT_FALSE(shipped.empty());
   const Zb::Ptr<Tutorial> tutorial = store().getTutorial(L"1");
   ASSERT_TRUE(tutorial);
   EXPECT_TRUE(CommandMap::instance()->callCommand("TutorialBuilder", Cmd::Context(Cmd::eSingleCall)));
   pump();
   const Element viewerElement = findDescribed(rootElement(), iUIAutomation::eGeneric, L"TutorialViewerPanel");
   ASSERT_TRUE(viewerElement) << "the viewer opens";
   // The command hands back no pointer, so the widget is found by its name.
   auto* viewer = dynamic_cast<TutorialViewerPanel*>(ZbTest::findWidget("TutorialViewerPanel"));
   ASSERT_TRUE(viewer);
   EXPECT_EQ(viewer->getTutorial(), tutorial);
   const Element tree = findDescribed(viewerElement, iUIAutomation::eTreeView, L"TutorialTree");
   ASSERT_TRUE(tree);
   std::vector<std::wstring> rows;
   for (const Element& item : tree->getChildren())
      rows.emplace_back(item->getName().c_str());
   EXPECT_EQ(rows, (std::vector<std::wstring>{ZbTest::wstring(tutorial->category_), ZbTest::wstring(tutorial->name_)}));

   // Played through: each tick a tenth of a second later on the viewer's clock.
   invoke(findDescribed(viewerElement, iUIAutomation::eButton, L"TutorialPlay"));
   ASSERT_TRUE(viewer->isPlaying());
   // Time is only simulated: 600 ticks of 100 milliseconds allow for a minute of playback, and the
   // limit ends the loop if the tutorial never stops.
   double now = msecsNow();
   size_t phasesShown = 0;
   Zb::Ptr<Tutorial::Phase> last;
   for (int tick = 0; tick < 600 && viewer->isPlaying(); ++tick) {
      // Counts changes of phase and not ticks, so a phase that lasts many ticks counts once. The
      // first one counts too, because last starts out null.
      if (viewer->getCurrentPhase() != last)
         ++phasesShown, last = viewer->getCurrentPhase();
      now += 100.0;
      viewer->handleTimerEvent(now);
      pump();
   }
   EXPECT_FALSE(viewer->isPlaying()) << "it plays to its end";
   EXPECT_EQ(phasesShown, tutorial->phases_.size());
   EXPECT_EQ(viewer->getCurrentPhase(), tutorial->phases_.front()) << "then shows its first phase again";

   // The viewer's menu: "Edit" opens the builder on a copy.
   Event press(eMouseRightPress);
   // Four pixels to the right of the end button and level with its middle, so the press misses the
   // button and brings up the viewer's menu.
   press.mouse_.root = XY<int>(viewer->getEndButton()->getX() + viewer->getEndButton()->width() + 4,
                               viewer->getEndButton()->getY() + viewer->getEndButton()->height() / 2);
   Glob::dispatch(press);
   pump();
   const Element menu = findDescribed(rootElement(), iUIAutomation::eGeneric, L"TutorialMenu");
   ASSERT_TRUE(menu) << "the viewer's menu";
   invoke(find(menu, named(iUIAutomation::eGeneric, L"Edit")));
   TutorialBuilderPanel* builder = viewer->getBuilder();
   ASSERT_TRUE(builder) << "the builder opens";
   // Working on a copy keeps the stored tutorial as it was until the builder saves.
   EXPECT_NE(builder->getTutorial(), tutorial) << "on a copy";
   EXPECT_EQ(builder->getPhaseList()->getManagedWidgets().size(), tutorial->phases_.size()) << "an editor per phase";

   // Its menu's save item writes the copy; read back, it is the tutorial shipped.
   Event builderPress(eMouseRightPress);
   builderPress.mouse_.root = XY<int>(builder->getTabs()->getX() + 5, builder->getTabs()->getY() + 5);
   MenuGlob* builderMenu = builder->openMenu(builderPress);
   invoke(find(WidgetWrapperFactory::instance()->makeWrapper(builderMenu), named(iUIAutomation::eGeneric, L"Save...")));
   // The whole text is compared, so the writer has to reproduce the shipped file's layout and
   // order as well as its values.
   EXPECT_EQ(storedFile("1.json"), shipped) << "the builder writes what it read";
   store().reload();
   const Zb::Ptr<Tutorial> read = store().getTutorial(L"1");
   ASSERT_TRUE(read);
   // A second way round: the saved file is read into a tutorial, and writing that one out must
   // give the same text again.
   EXPECT_EQ(TutorialsManager::toText(*read), shipped);
}
