// The set-up panels the lobby's settings menu opens by type name: each is a visible, centred
// panel with a title, something to read and a close button; the wording panel leads to where
// the language is chosen.
#include "outside/editorpanels/Tools.h"
#include "outside/toolkit/Button.h"
#include "outside/toolkit/CommandButton.h"
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/TextLabel.h"
#include "outside/utility/Localisation.h"

#include "support/Text.h"
#include "support/ToolkitFixture.h"
#include "support/Keys.h"
#include "support/Widgets.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using ZbTest::narrow;

// Collects the globs of type T among the panel's canvases, in the order of the walk; callers rely
// on that order when they take the first text. The cast gives null for a glob of another type,
// which is then left out. The pointers are borrowed and last no longer than the panel.
template <class T>
std::vector<T*> childrenOf(Glob* panel)
{
   std::vector<T*> found;
   canvas_walk_children(panel->canvas(), [&found](Canvas* c) {
      if (auto* child = dynamic_cast<T*>(canvas_to_glob(c)))
         found.push_back(child);
   });
   return found;
}

class SetupPanelsTest : public testing::Test
{
protected:
   void SetUp() override { ZbTest::beginToolkitTest(); }
   void TearDown() override { ZbTest::endToolkitTest(); }
};

TEST_F(SetupPanelsTest, EachPanelShowsATitleATextAndACloseButton)
{
   struct Row
   {
      const char* type;
      Glob* (*create)(GlobCreationInfo*);
      const char* title;
      // Ids of the command buttons in walk order; empty for a panel that has none.
      std::vector<std::string> commands;
   } rows[] = {
      {"LanguageSetupPanel", &LanguageSetupPanel::create, "Edit wording", {"PrefsChooserTest"}},
      {"TestOutputsPanel", &TestOutputsPanel::create, "Output tests", {}},
   };
   for (const Row& row : rows) {
      SCOPED_TRACE(row.type);
      GlobCreationInfo info(0, 0);
      // The test owns the panel here, and the pointer cast from it below only borrows it.
      const std::unique_ptr<Glob> made(row.create(&info));
      auto* panel = dynamic_cast<StandardPanel*>(made.get());
      ASSERT_NE(panel, nullptr) << "a panel, not nothing";
      EXPECT_EQ(panel->idstring(), LightweightString<char>(row.type)) << "a second request closes it by this name";
      EXPECT_TRUE(panel->isVisible());
      EXPECT_GT(panel->width(), 0);
      EXPECT_GT(panel->height(), 0);
      EXPECT_EQ(narrow(panel->getTitle()), row.title);
      EXPECT_NE(panel->getCloseButton(), nullptr);
      const std::vector<TextLabel*> texts = childrenOf<TextLabel>(panel);
      // Stops the test on an empty list, where front() would be undefined.
      ASSERT_FALSE(texts.empty());
      EXPECT_FALSE(texts.front()->getText().getString().empty());
      std::vector<std::string> commands;
      for (const CommandButton* button : childrenOf<CommandButton>(panel))
         commands.push_back(button->idstring().c_str());
      // The whole list is compared, so an extra, missing or reordered button fails. The close
      // button is not among them, as TestOutputsPanel shows: it has one and its list is empty.
      EXPECT_EQ(commands, row.commands);
   }
}

TEST_F(SetupPanelsTest, TheWordingPanelNamesTheLanguageInUse)
{
   GlobCreationInfo info(0, 0);
   const std::unique_ptr<Glob> panel(LanguageSetupPanel::create(&info));
   ASSERT_NE(panel, nullptr);
   const std::vector<TextLabel*> texts = childrenOf<TextLabel>(panel.get());
   ASSERT_FALSE(texts.empty());
   // The name is asked for at run time, so the test holds whichever language is in use.
   const std::string language = narrow(Zb::Localisation::getCurrentLanguage().name);
   EXPECT_NE(narrow(texts.front()->getText().getString()).find(language), std::string::npos) << language;
}

TEST_F(SetupPanelsTest, EachPanelHasAFocusedButtonTabGoesRoundAndEscapeClosesIt)
{
   struct Row
   {
      const char* type;
      Glob* (*create)(GlobCreationInfo*);
      std::vector<std::string> tabOrder; // from the focused button on
   } rows[] = {
      {"KeyBindingPanel", &KeyBindingPanel::create, {"PrefsChooserTest", "TutorialBuilder", "Poot"}},
      {"LanguageSetupPanel", &LanguageSetupPanel::create, {"PrefsChooserTest", "Poot"}},
      {"TestOutputsPanel", &TestOutputsPanel::create, {"Poot"}},
   };
   for (const Row& row : rows) {
      SCOPED_TRACE(row.type);
      // Takes the keyboard focus before the panel opens, so that there is a known glob for the
      // focus to return to.
      Glob* behind = new Glob(40, 20);
      behind->claimKbdFocus();
      GlobCreationInfo info(0, 0);
      // Held by a plain pointer because Escape destroys the panel; an owning pointer would delete
      // it a second time.
      Glob* panel = row.create(&info);
      ASSERT_NE(panel, nullptr);
      // Kept because a new glob may be given the address of the deleted one; the stamp tells the
      // two apart.
      const IdStamp stamp = panel->idStamp();
      std::vector<std::string> order;
      // Runs once more than there are names: the first round reads the focus without a key, and
      // each later one presses Tab (9). For KeyBindingPanel that is three Tabs and four entries,
      // the last being "PrefsChooserTest" again.
      for (size_t i = 0; i <= row.tabOrder.size(); ++i) {
         Glob* focus = i == 0 ? get_kbd_focus() : ZbTest::pressKey(9);
         ASSERT_NE(focus, nullptr);
         order.push_back(focus->idstring().c_str());
      }
      std::vector<std::string> expected = row.tabOrder;
      expected.push_back(row.tabOrder.front());
      EXPECT_EQ(order, expected) << "the first button focused, then round by Tab";
      // 27 is Escape. The pending calls are run afterwards so that a deferred close has happened
      // before the checks.
      ZbTest::pressKey(27);
      Glib::runPendingCalls();
      // The pointer is tested first, since reading the stamp of a deleted panel would touch freed
      // memory.
      EXPECT_FALSE(is_good_glob_ptr(panel) && panel->idStamp() == stamp) << "Escape closes it";
      EXPECT_TRUE(behind->hasKbdFocus()) << "the keys go back where they were";
      delete behind;
   }
}

} // namespace
