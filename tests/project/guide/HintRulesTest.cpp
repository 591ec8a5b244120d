/*
 * Records action codes with the hint manager and checks which hint window comes up, with what text
 * and beside which widget. A test first builds the widgets that a rule looks for, then records a
 * code, then reads the window back through the fixture. Hint state, preferences, the machine flag
 * and resource texts are shared by the whole program, so tables reset what their rows depend on
 * before each row. A hint that has been shown is spent until hints are enabled again, which is why
 * the order of reset, set-up, recording and closing matters. The second fixture adds an open
 * project for rules that depend on logged media, the project space or the focused view.
 */
#include "outside/editing/EditManager.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/editing/Vob.h"
#include "outside/toolkit/Button.h"
#include "outside/toolkit/Checkbox.h"
#include "outside/toolkit/GlobManager.h"
#include "outside/toolkit/TabbedDialogue.h"
#include "outside/utility/AppPaths.h"

#include "HintTestSupport.h"
#include "support/RootWindow.h"
#include "support/Text.h"
#include "support/TestProject.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Expected gaps are written as multiples of this value, so several rows fail together if the
// toolkit's gap stops being 4.
constexpr int kGap = 4; // UifStd::getWidgetGap()

// A widget that shows a view, as a bin's viewer does.
class ViewWidget : public Glob, public VobClient
{
public:
   explicit ViewWidget(Glob* parent) : Glob(60, 40, parent) { setIdString("viewer"); }
};

// The label and the name do different work. Rows for code 29 differ only in the tab's label and so
// in whether a hint comes, while the name is what expectHint() compares with the anchor.
template <class T>
T* labelledChild(Glob* parent, const UIString& label, const char* name)
{
   T* child = parent->createChild<T>(GlobCreationInfo(60, 20), nullptr, label);
   child->setIdString(name);
   return child;
}

// Most callers leave the position out, so the anchor they expect must be found by the rule itself.
// The big table passes one in, to see when it is used.
void record(uint32_t code, const WidgetPosition& position = WidgetPosition())
{
   GlobManager::instance()->recordAction(int32_t(code), position);
}

LightweightString<wchar_t> res(ResId id)
{
   return resourceStrW(id);
}

} // namespace

class HintRules : public HintFixture
{
protected:
   // The hint shown must be this one, beside the widget named `anchor`.
   void expectHint(const std::string& what, uint32_t id, const LightweightString<wchar_t>& text, const char* anchor,
                   int relativity, int gap)
   {
      // A failed ASSERT here leaves only this helper, so the calling test goes on to its next step
      // or row.
      HintWindow* window = shownHint();
      ASSERT_NE(window, nullptr) << what;
      EXPECT_EQ(window->getHint().getId(), id) << what;
      EXPECT_EQ(window->getText(), text) << what;
      ASSERT_NE(window->getPosition().anchor, nullptr) << what;
      // The anchor is compared by name, so two widgets of one name in a set-up could not be told
      // apart here.
      EXPECT_EQ(window->getPosition().anchor->idstring(), LightweightString<char>(anchor)) << what;
      EXPECT_EQ(window->getPosition().relativity, relativity) << what;
      EXPECT_EQ(window->getPosition().gap, gap) << what;
   }
};

TEST_F(HintRules, EachActionShowsItsHintBesideItsWidgetOrNone)
{
   // Gives the text a known form, so that row 16 can expect the words before the placeholder
   // followed by the LUT directory.
   addResourceString(13348, L"LUT files go in $LOCATION$");
   struct Row
   {
      // Printed with a failure, since all rows run inside one test.
      const char* what;
      uint32_t code;
      int arrangement;
      std::function<void()> setUp;
      uint32_t id; // 0xFFFFFFFF: no hint
      LightweightString<wchar_t> text = {};
      const char* anchor = nullptr;
      int relativity = 0;
      int gap = 0;
   };
   // These helpers return a function instead of making the widget at once. The table is built
   // before the loop, and the loop deletes all widgets before it calls a row's set-up.
   const auto named = [](const char* name) { return [name] { widget(name); }; };
   const auto tabbed = [](ResId tab) {
      return [tab] { labelledChild<Tab>(widget("TabbedDialogue", nullptr, 0, 0, 300, 200), UIString(tab), "tab"); };
   };
   // Zero cannot mean "no hint", because the generic hint in this table has the id 0.
   constexpr uint32_t none = 0xFFFFFFFF;
   // The id is often the code itself, but not by rule: FMTC leads to hint 35, and LGTC and EDTC
   // lead to LOCF. Rows that end in "here", 3, 1 expect the position passed to record() to come
   // through unchanged; the other hint rows expect the rule to replace it with a widget of its
   // own.
   const Row rows[] = {
      {"3: the log panel", 3, 0, named("log_panel"), 3, res(11469), "log_panel", 2, 0},
      {"3: the machine's flag keeps it back", 3, 0,
       [] {
          // The panel is there, as in the row before, so only the flag can account for the missing
          // hint.
          widget("log_panel");
          theConfigurationManager().setMachineFlag(true);
       },
       none},
      {"6: the room browser", 6, 0, named("RoomFileBrowser"), 6, res(11473), "RoomFileBrowser", 2, 0},
      {"6: no room browser", 6, 0, [] {}, none},
      {"10: the project card", 10, 0, named("ProjectCard"), 10, res(13038), "ProjectCard", 2, 0},
      {"11: fixed, with the content viewer", 11, 1,
       [tabbed] {
          // Both widgets exist, and the hint is expected beside the tab, not beside the viewer.
          widget("FixedContentViewer");
          tabbed(13523)();
       },
       11, res(14454), "tab", 4, 2 * kGap},
      {"11: fixed, without it", 11, 1,
       [] { widget("tilev", widget("ProjectContentsItemsView")); },
       11, res(14601) + L"\n\n" + res(14602).c_str(), "tilev", 2, kGap},
      {"11: floating, tied to nothing", 11, 0, named("FixedContentViewer"), none},
      {"16: the LUT list", 16, 0, named("LUTList"), 16, LightweightString<wchar_t>(L"LUT files go in ") + getLUTDirectory(0), "LUTList", 2, 0},
      {"28: fixed", 28, 1, [] { widget("ViewerConsole", widget("FixedRecordViewer")); }, 28,
       res(14611) + L"\n\n" + res(14612).c_str() + L"\n\n" + res(14618).c_str(), "ViewerConsole", 4, 0},
      {"28: floating", 28, 0, [] { widget("ViewerConsole", widget("FixedRecordViewer")); }, none},
      {"29: fixed, the VFX tab", 29, 1, tabbed(13524), 29, res(14613), "tab", 4, 0},
      {"29: fixed, no VFX tab", 29, 1, tabbed(13523), none},
      {"30: fixed", 30, 1, named("FixedRecordViewer"), 30, res(14614), "FixedRecordViewer", 1, 0},
      {"30: floating", 30, 0, named("FixedRecordViewer"), none},
      {"40: the check box", 40, 0,
       [] { labelledChild<Checkbox>(widget("TimelineAppearancePanel"), UIString(ResId(13875)), "box"); },
       40, res(13876), "box", 2, 0},
      {"44: decode settings", 44, 0, named("DecodeSettingsPanel"), 44, res(14398), "DecodeSettingsPanel", 4, 0},
      {"FMTC: the import-icon hint", fourCC("FMTC"), 0, named("ImportIcon"), 35, res(14494), "ImportIcon", 2, 2 * kGap},
      {"TCCA", fourCC("TCCA"), 0, named("ColumnConfigurationPanel"), fourCC("TCCA"), res(14632), "ColumnConfigurationPanel",
       1, kGap},
      {"ZOOM: the thumb", fourCC("ZOOM"), 0, [] { new Parted("TimeScrollBar", L"ThumbBounds"); }, fourCC("ZOOM"),
       res(14619), "TimeScrollBar", 3, 2 * kGap},
      {"ZOOM: no thumb region", fourCC("ZOOM"), 0, named("TimeScrollBar"), none},
      {"LGTC: the local files", fourCC("LGTC"), 1, [] { new Parted("LibraryNavigatorView", L"LocalFiles"); },
       fourCC("LOCF"), res(13662), "LibraryNavigatorView", 2, kGap},
      {"LGTC: the local files panel is open", fourCC("LGTC"), 1,
       [] {
          new Parted("LibraryNavigatorView", L"LocalFiles");
          widget("LocalFilesRepositoryPanel");
       },
       none},
      {"LGTC: the local files panel is hidden", fourCC("LGTC"), 1,
       [] {
          // The panel still exists and can be found by name, so this row tells "hidden" from
          // "open": a hidden panel does not hold the hint back.
          new Parted("LibraryNavigatorView", L"LocalFiles");
          widget("LocalFilesRepositoryPanel")->setVisible(false);
       },
       fourCC("LOCF"), res(13662), "LibraryNavigatorView", 2, kGap},
      {"EDTC: default page Edit", fourCC("EDTC"), 1, [] { new Parted("LibraryNavigatorView", L"LocalFiles"); },
       fourCC("LOCF"), res(13662), "LibraryNavigatorView", 2, kGap},
      {"VFXT", fourCC("VFXT"), 1, [] { new Parted("LibraryNavigatorView", L"LocalFiles"); }, none},
      {"AUDT", fourCC("AUDT"), 1, [] { new Parted("LibraryNavigatorView", L"LocalFiles"); }, none},
      {"25: with the screen console", 25, 0, named("ScreenConsole"), 25, res(13080), "here", 3, 1},
      {"25: without", 25, 0, [] {}, 25, res(13116), "here", 3, 1},
      {"9: floating", 9, 0, [] {}, 9, res(11468), "here", 3, 1},
      {"9: fixed", 9, 1, [] {}, none},
      {"23: fixed, TogglePlay without a key", 23, 1, [] {}, 23, LightweightString<wchar_t>(L"\n\n") + res(14394), "here", 3, 1},
      {"24: floating, TogglePlay without a key", 24, 0, [] {}, none},
      {"0: a generic hint", 0, 0, [] {}, 0, res(11472), "here", 3, 1},
      {"99: no text", 99, 0, [] {}, none},
   };
   for (const Row& row : rows) {
      // Widgets of the row before would still be found by name and could give this row a hint or a
      // wrong anchor.
      ZbTest::deleteAllWidgets();
      HintWindow::shutdown();
      // Makes spent hints available again. Without it the second row for hint 11 and the later
      // rows for LOCF would show nothing.
      manager()->setHintsEnabled(true, true);
      theConfigurationManager().setMachineFlag(false);
      prefs().setPreference("UI : Window Arrangement", row.arrangement);
      row.setUp();
      // Anchor, relativity and gap are all set, so a rule that drops or changes one of them is
      // noticed in the rows that expect "here".
      WidgetPosition recorded;
      recorded.relativity = eAbove;
      recorded.anchor = widget("here");
      recorded.gap = 1;

      record(row.code, recorded);
      if (row.id == none) {
         EXPECT_EQ(shownHint(), nullptr) << row.what;
         continue;
      }
      expectHint(row.what, row.id, row.text, row.anchor, row.relativity, row.gap);
      // The first window has to go before the code is recorded again, or the null check below
      // would find that window and not the result of the second call.
      HintWindow::shutdown();
      record(row.code, recorded);
      EXPECT_EQ(shownHint(), nullptr) << row.what << ": once";
   }
   theConfigurationManager().setMachineFlag(false);
}

TEST_F(HintRules, TheMenuHintGoesToTheSideWithRoom)
{
   const Zb::Ptr<iRootWindow> root = ZbTest::openRootWindow(1920, 1080, false);
   ASSERT_TRUE(root);
   // The screen is 1920 wide, so 960 is exactly its middle and belongs to the right-hand case,
   // while 1000 is past it and turns the hint to the left. Free space alone does not explain this:
   // at x 960 the 100-wide menu has 960 to its left and 860 to its right, and the hint is still
   // expected on the right.
   for (const auto& [x, relativity] : {std::pair{1000, eLeftOf}, std::pair{960, eRightOf}}) {
      ZbTest::deleteAllWidgets();
      manager()->setHintsEnabled(true, true);
      widget("menu", nullptr, x, 500, 100, 200);
      record(fourCC("CBTN"));
      expectHint("menu at x " + std::to_string(x), fourCC("CBTN"), res(14600), "menu", relativity, 0);
   }
   ZbTest::deleteAllWidgets();
   HintWindow::shutdown();
   // Takes this test's window off the shared root canvas before `root` lets go of it on return.
   glib_rootcanvas()->setWindow(nullptr);
}

TEST_F(HintRules, TheImportIconHintShowsOnceWhicheverWayItComes)
{
   widget("ImportIcon");
   record(fourCC("FMTC"));
   ASSERT_NE(shownHint(), nullptr);
   // The Hint made here has no text and was never shown. Whether a hint has been issued is looked
   // up by id, so any object with the id 35 gives the answer.
   EXPECT_TRUE(Hint(UIString(), 35).hasBeenIssued()) << "the same hint as the project opening's";
   HintWindow::shutdown();
   record(fourCC("FMTC"));
   EXPECT_EQ(shownHint(), nullptr);
}

TEST_F(HintRules, WithHintsOffNoActionShowsAnything)
{
   // These are the widgets that FMTC and 10 point at, so with hints on both codes would show
   // something.
   widget("ImportIcon");
   widget("ProjectCard");
   manager()->setHintsEnabled(false, false);
   for (uint32_t code : {fourCC("FMTC"), 10u, 0u})
      record(code);
   EXPECT_EQ(shownHint(), nullptr);
   // A hint held back must not count as issued, or it would be lost once hints are turned on.
   EXPECT_FALSE(Hint(UIString(), 10).hasBeenIssued());
}

// The rules that look at the open project and its space.
class ProjectHintRules : public HintRules
{
protected:
   // The project is named after the running test, which keeps the tests' projects apart. When the
   // ASSERT fails, GoogleTest skips the test body but still calls TearDown().
   void SetUp() override
   {
      HintRules::SetUp();
      const auto* test = testing::UnitTest::GetInstance()->current_test_info();
      project_ = ZbTest::openTestProject(std::string("hints-") + test->name(), "Hints");
      ASSERT_FALSE(project_.isNull());
   }
   // Record machine and focus are program-wide and may refer to a Vob that was held by the test's
   // locals, which are gone by now. They are cleared while the toolkit is still up, hence before
   // the base class.
   void TearDown() override
   {
      Vob::setRecordMachine(Zb::Ptr<Vob>());
      set_console_focus(nullptr);
      HintRules::TearDown();
   }

   // Serves two purposes: making the open project hold logged media, and giving a Vob an edit that
   // does or does not count as imported.
   static EditPtr newClip(bool imported)
   {
      const EditModifier made = EditManager::makeNewClip(1, 0, 10.0, Zb::eFrameRate25, Cookie());
      made->setLogType(eLogClip);
      made->setImported(imported);
      return made.getEdit();
   }

   Cookie project_;
};

TEST_F(ProjectHintRules, TheImportPanelHintsFollowTheTileAndTheArrangement)
{
   const LightweightString<wchar_t> ctrl(L"$CTRL$");
   // One text has the placeholder in the middle and the other at its start; the fixed row expects
   // "Super" in both places.
   addResourceString(14609, L"Hold $CTRL$ and click");
   addResourceString(14610, L"$CTRL$ twice");
   struct Row
   {
      const char* what;
      int arrangement;
      bool tile;
      uint32_t id;
      LightweightString<wchar_t> text;
      const char* anchor;
      int relativity;
      int gap;
   } rows[] = {
      {"no tile: the import button", 0, false, fourCC("EIMP"), res(14451), "import", 4, kGap},
      {"a tile, fixed", 1, true, fourCC("MFRD"), res(14452) + L"\n\nHold Super and click\n\nSuper twice", "MediaFileRepositoryTile", 2, 0},
      {"a tile, floating", 0, true, fourCC("MFRD"), res(14495), "MediaFileRepositoryTile", 2, 0},
   };
   for (const Row& row : rows) {
      ZbTest::deleteAllWidgets();
      manager()->setHintsEnabled(true, true);
      prefs().setPreference("UI : Window Arrangement", row.arrangement);
      // The button and the tile sit one level below the panel's own children, inside "bar" and
      // "grid", so a search of direct children alone would miss them.
      Glob* panel = widget("LocalFilesRepositoryPanel", nullptr, 0, 0, 300, 200);
      labelledChild<Button>(widget("bar", panel), UIString(ResId(11221)), "import");
      if (row.tile)
         widget("MediaFileRepositoryTile", widget("grid", panel));
      record(fourCC("MFRD"));
      expectHint(row.what, row.id, row.text, row.anchor, row.relativity, row.gap);
   }

   // The arrangement is still floating from the last row and a tile is present, so the logged clip
   // is what should hold the hint back.
   newClip(false);
   ZbTest::deleteAllWidgets();
   manager()->setHintsEnabled(true, true);
   widget("MediaFileRepositoryTile", widget("LocalFilesRepositoryPanel"));
   record(fourCC("MFRD"));
   EXPECT_EQ(shownHint(), nullptr) << "a project with logged media";
}

TEST_F(ProjectHintRules, TheNewProjectButtonHintWaitsForAnEmptySpace)
{
   Glob* browser = widget("FullscreenProjectBrowser", nullptr, 0, 0, 600, 400);
   labelledChild<Button>(browser, UIString(ellipsisResourceStrW(12199).c_str()), "new");
   record(36);
   EXPECT_EQ(shownHint(), nullptr) << "the space holds the test's project";
   // The held-back hint is not spent, which lets the same code show it further down.
   EXPECT_FALSE(Hint(UIString(), 36).hasBeenIssued());

   ProjectSpacesManager::setCurrentProjectSpace(ZbTest::wide(ZbTest::homeFile("empty-space") + "/"));
   std::filesystem::create_directories(ZbTest::homeFile("empty-space"));
   record(36);
   expectHint("an empty space", 36, res(13441), "new", 4, 0);
}

TEST_F(ProjectHintRules, TheNewProjectFormShowsItsHintThenWhatIsNewThenNothing)
{
   widget("NewProjectDetailsPanel");
   record(45);
   expectHint("first", fourCC("PREN"), res(14450), "NewProjectDetailsPanel", 2, 0);
   // The first window is left open on purpose: the second hint has to take its place.
   record(45);
   HintWindow* window = shownHint();
   ASSERT_NE(window, nullptr);
   EXPECT_EQ(window->getHint().getId(), 45u);
   const std::wstring text = window->getHint().getText().getString().c_str();
   EXPECT_NE(text.find(L"<a href=\"https://www.example.com/whatsnew\">"), std::wstring::npos) << ZbTest::narrow(text.c_str());
   // A search from the end that is limited to position 0 is a test for "starts with".
   EXPECT_EQ(text.rfind(L"<p", 0), 0u) << "one paragraph";
   EXPECT_EQ(std::wstring(window->getText().c_str()).find(L'<'), std::wstring::npos) << "the window shows words, not tags";
   HintWindow::shutdown();
   record(45);
   EXPECT_EQ(shownHint(), nullptr);
}

TEST_F(ProjectHintRules, AFocusChangeToAViewInTheLocalFilesPanelPointsAtItsButton)
{
   Glob* panel = widget("LocalFilesRepositoryPanel", nullptr, 0, 0, 400, 300);
   labelledChild<Button>(panel, UIString(ResId(10096)), "add");
   auto* inside = new ViewWidget(panel);
   auto* outside = new ViewWidget(nullptr);
   // The Vobs are held here for the whole test, because the focus is set through raw pointers.
   const Zb::Ptr<Vob> imported(new Vob(newClip(true)));
   const Zb::Ptr<Vob> own(new Vob(newClip(false)));

   outside->setVob(own);
   set_console_focus(own.get());
   // The focus change is answered in a pending call. Without this turn the null checks would pass
   // before the rule had run.
   Glib::runPendingCalls();
   EXPECT_EQ(shownHint(), nullptr) << "a view outside the panel";

   inside->setVob(imported);
   set_console_focus(imported.get());
   Glib::runPendingCalls();
   EXPECT_EQ(shownHint(), nullptr) << "an imported edit";
   EXPECT_FALSE(Hint(UIString(), fourCC("IMDO")).hasBeenIssued());

   // `own` is still shown by the outside view, so a new clip is used whose one view is inside the
   // panel.
   const Zb::Ptr<Vob> second(new Vob(newClip(false)));
   inside->setVob(second);
   set_console_focus(second.get());
   Glib::runPendingCalls();
   expectHint("a view inside the panel", fourCC("IMDO"), res(14453), "add", 3, kGap);
   // The views outlive this function, so they give up their Vobs before the locals are released.
   inside->setVob(Zb::Ptr<Vob>());
   outside->setVob(Zb::Ptr<Vob>());
}
