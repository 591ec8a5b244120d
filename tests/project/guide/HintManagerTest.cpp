/*
 * Checks when HintManager shows a hint and how it builds the text and position for one. A hint
 * passes through issueHint, which either opens the HintWindow and marks the hint as issued or
 * refuses and leaves the mark alone. That mark outlives a single call and is cleared by
 * setHintsEnabled with its second argument true, so tests reset it before they depend on it. The
 * other tests cover the helpers that join texts, put key names into them and turn a located widget
 * into a position.
 */
#include "outside/toolkit/GlobManager.h"
#include "outside/utility/CommandMap.h"
#include "outside/utility/KeybindingManager.h"
#include "outside/utility/KeyToString.h"
#include "project/guide/HintManager.h"

#include "OS/iEventHandler.h"

#include "HintTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const Hint kHint(UIString(L"Drag clips here"), 1001);

// A null anchor is allowed: with eNotRelative it means a hint tied to nothing, with any other
// relation a widget that was not found.
WidgetPosition beside(Glob* anchor, int32_t relativity)
{
   WidgetPosition position;
   position.relativity = relativity;
   position.anchor = anchor;
   return position;
}

} // namespace

class HintManagerTest : public HintFixture
{
};

TEST_F(HintManagerTest, IssueHintRefusesWhatCannotOrMayNotShow)
{
   Glob* anchor = widget("anchor");
   // The resource exists but its text is empty, so having a resource id is not enough for a hint
   // to show.
   addResourceString(29002, L"");
   struct Row
   {
      const char* what;
      bool hintsOn;
      bool issuedBefore;
      UIString text;
      WidgetPosition position;
      bool shown;
   } rows[] = {
      {"beside its widget", true, false, UIString(L"Drag clips here"), beside(anchor, eRightOf), true},
      {"tied to nothing", true, false, UIString(L"Drag clips here"), beside(nullptr, eNotRelative), true},
      {"hints off", false, false, UIString(L"Drag clips here"), beside(anchor, eRightOf), false},
      {"issued before", true, true, UIString(L"Drag clips here"), beside(anchor, eRightOf), false},
      {"no text", true, false, UIString(), beside(anchor, eRightOf), false},
      {"no text behind a resource", true, false, UIString(ResId(29002)), beside(anchor, eRightOf), false},
      {"beside a widget not found", true, false, UIString(L"Drag clips here"), beside(nullptr, eBelow), false},
   };
   for (const Row& row : rows) {
      // The reset must come before setIssued, or it would wipe the mark that the "issued before"
      // row relies on. All rows share id 1001, so each one sets the mark for itself.
      manager()->setHintsEnabled(row.hintsOn, true);
      const Hint hint(row.text, 1001);
      hint.setIssued(row.issuedBefore);
      // Closes the window of the row before, which shownHint could otherwise find in a row that
      // expects none.
      HintWindow::shutdown();

      EXPECT_EQ(manager()->issueHint(hint, row.position), row.shown) << row.what;
      HintWindow* window = shownHint();
      ASSERT_EQ(window != nullptr, row.shown) << row.what;
      if (row.shown) {
         EXPECT_EQ(window->getHint().getId(), 1001u) << row.what;
         EXPECT_EQ(window->getText(), row.text.getString()) << row.what;
         EXPECT_EQ(window->getPosition().anchor, row.position.anchor) << row.what;
      }
      EXPECT_EQ(hint.hasBeenIssued(), row.shown || row.issuedBefore) << row.what << ": a refused hint stays showable";
   }
}

TEST_F(HintManagerTest, AHintShowsOnceUntilTheHintsAreReset)
{
   Glob* anchor = widget("anchor");
   EXPECT_TRUE(manager()->issueHint(kHint, beside(anchor, eBelow)));
   EXPECT_FALSE(manager()->issueHint(kHint, beside(anchor, eBelow))) << "once";

   // The second argument asks for the reset. Without it, switching off and on leaves the issued
   // mark in place.
   manager()->setHintsEnabled(false, false);
   manager()->setHintsEnabled(true, false);
   EXPECT_FALSE(manager()->issueHint(kHint, beside(anchor, eBelow))) << "switching without reset keeps what was seen";

   // Two keys that the reset must leave alone. The second begins with "Hint" but does not have the
   // form of a hint's own key.
   prefs().setPreference("UI : Window Arrangement", 1);
   prefs().setPreference("Hint : tour", true);
   manager()->setHintsEnabled(true, true);
   EXPECT_TRUE(manager()->issueHint(kHint, beside(anchor, eBelow))) << "the reset makes it showable again";
   EXPECT_EQ(prefs().getPreference("UI : Window Arrangement", 0), 1) << "the reset removes hint keys only";
   EXPECT_TRUE(prefs().getPreference("Hint : tour", false)) << "a key of another form is no hint's";
   EXPECT_TRUE(manager()->getHintsEnabled());
}

// The separator is added only when there is already some text, so a leading empty entry leaves no
// gap. An empty entry in the middle still gets its own separator: "one", two line breaks, nothing,
// two more, "three" gives four in a row.
TEST_F(HintManagerTest, JoinPutsABlankLineBetweenTexts)
{
   struct Row
   {
      std::vector<UIString> texts;
      const wchar_t* joined;
   } rows[] = {
      {{UIString(L"one"), UIString(L"two")}, L"one\n\ntwo"},
      {{UIString(), UIString(L"two")}, L"two"},
      {{UIString(L"one"), UIString(), UIString(L"three")}, L"one\n\n\n\nthree"},
      {{}, L""},
   };
   for (const Row& row : rows) {
      const UIString joined = HintManager::join(row.texts);
      EXPECT_EQ(joined.getString(), LightweightString<wchar_t>(row.joined));
      EXPECT_EQ(joined.getResId(), kNoResId) << "literal text";
   }
}

TEST_F(HintManagerTest, MakePrefsSpecificNamesTheFirstRealKeyOfTheCommand)
{
   addResourceString(29001, L"Press $KEY$ to play");
   KeybindingManager* keys = KeybindingManager::instance();
   // The key bindings are shared by the whole process, so they are reset here for a known start
   // and again at the end to drop the test's commands.
   keys->resetToDefault();
   const uint32_t bareCommand = KeyEvent::eCommand;
   // Bindings are by key: each command gets bare entries of its own.
   keys->bindKey(ComplexKeyboardEvent(0, bareCommand | KeyEvent::eShift), "HintTest.BareFirst");
   // Bound second, after an entry that has modifiers but no key. The text is expected to name this
   // one, so the search goes past the first entry when a later one has a real key.
   keys->bindKey(ComplexKeyboardEvent(0, KeyEvent::eCommand | 'p'), "HintTest.BareFirst");
   keys->bindKey(ComplexKeyboardEvent(0, bareCommand), "HintTest.BareOnly");
   keys->bindKey(ComplexKeyboardEvent(0, 32), "HintTest.Space");

   EXPECT_EQ(HintManager::makePrefsSpecific(29001, "HintTest.NoKey"), LightweightString<wchar_t>()) << "no key, no text";
   EXPECT_EQ(HintManager::makePrefsSpecific(29001, "HintTest.Space"), LightweightString<wchar_t>(L"Press Space to play"));
   EXPECT_EQ(HintManager::makePrefsSpecific(29001, "HintTest.BareFirst"), LightweightString<wchar_t>(L"Press Ctrl+P to play"))
      << "the bare modifier entry is passed over";
   EXPECT_EQ(HintManager::makePrefsSpecific(29001, "HintTest.BareOnly"), LightweightString<wchar_t>(L"Press Ctrl to play"))
      << "when every entry is bare, the first stays";
   keys->resetToDefault();
}

TEST_F(HintManagerTest, MakePositionTiesToTheLocatedWidgetOnly)
{
   Glob* anchor = widget("anchor");
   iWidgetLocator::LogicalWidget located;
   located.glob = anchor;
   located.region[2] = 10;
   located.region[3] = 5;
   const WidgetPosition position = HintManager::makePosition(located, eLeftOf, 8);
   EXPECT_EQ(position.relativity, eLeftOf);
   EXPECT_EQ(position.anchor, anchor);
   EXPECT_EQ(position.gap, 8);
   EXPECT_EQ(position.region[2], 10);
   EXPECT_EQ(position.region[3], 5);

   // With no widget located, the requested side and gap are dropped too: eLeftOf and 8 come back
   // as eBelow and 0.
   const WidgetPosition none = HintManager::makePosition(iWidgetLocator::LogicalWidget(), eLeftOf, 8);
   EXPECT_EQ(none.relativity, eBelow) << "the default position";
   EXPECT_EQ(none.anchor, nullptr);
   EXPECT_EQ(none.gap, 0);
}

// eCommand is shown as Ctrl and eControl as Super. Modifiers have a fixed order, so Shift with
// Option reads "Alt+Shift" whichever flag is written first. Function keys count up from 0x3B for
// F1, so 0x3B + 4 = 0x3F is F5. A first constructor argument is named before the second: 'x' and 9
// give "X+Tab".
TEST_F(HintManagerTest, KeysAreNamedAsThisKeyboardShowsThem)
{
   struct Row
   {
      ComplexKeyboardEvent key;
      const wchar_t* name;
   } rows[] = {
      {ComplexKeyboardEvent(0, 32), L"Space"},
      {ComplexKeyboardEvent(0, KeyEvent::eCommand | 'z'), L"Ctrl+Z"},
      {ComplexKeyboardEvent(0, KeyEvent::eControl), L"Super"},
      {ComplexKeyboardEvent(0, KeyEvent::eShift | KeyEvent::eOption | (KeyEvent::eSpecialKey + 0x3B + 4)), L"Alt+Shift+F5"},
      {ComplexKeyboardEvent(0, KeyEvent::eSpecialKey + 0x4B), L"Left"},
      {ComplexKeyboardEvent(0, KeyEvent::eKeypad | '5'), L"Keypad 5"},
      {ComplexKeyboardEvent('x', 9), L"X+Tab"},
      {ComplexKeyboardEvent(), L""},
   };
   for (const Row& row : rows)
      EXPECT_EQ(std::wstring(keyToString(row.key).c_str()), std::wstring(row.name));
}
