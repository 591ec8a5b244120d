/*
 * Sends synthetic platform events through WindowServer to a root window and checks the MouseEvent,
 * KeyEvent and WindowEvent records that reach the fixture's recording handler. A typical test
 * sends one or more events, picks the records of one kind with keys(), mice() or windowTypes(),
 * and compares type, code, modifiers or text. The translation keeps state between events, such as
 * the held modifiers and a simulated right click, so the order of events within a test matters.
 * Tests that send several independent cases clear the handler's list before each one. The text
 * tests switch composition on first or call the view's text-client methods directly.
 */
#include "OS/Mac/NSEventRedirector.h"
#include "RootWindowFixture.h"
#include "platform/AppKit/NSApplication.h"
#include "platform/AppKit/NSTextInputContext.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using ZbTest::RecordedEvent;

// Opens one root window per test and offers short forms for sending keys and reading records. The
// base class supplies the handler that collects the records.
class EventTranslation : public ZbTest::RootWindowFixture
{
protected:
   void SetUp() override
   {
      // The base set-up comes first, since openRoot() and windowOf() belong to that fixture.
      RootWindowFixture::SetUp();
      root = openRoot();
      window = windowOf(root);
   }
   // The translation remembers the last modifiers for the process: a test lets go of the ones
   // it held, so that the next one starts with none.
   void TearDown() override
   {
      // Flags of 0 mean that no modifier is held. This goes out ahead of the base TearDown, while
      // the fixture's window is still in use.
      WindowServer::flagsChanged(window, 0);
      RootWindowFixture::TearDown();
   }

   // Sends one key event. The optional last argument supplies a separate string for the characters
   // without modifiers, for the cases where a modifier changes what is typed; a pointer is used so
   // that null can stand for "not given", which an empty string could not.
   void key(NSEventType type, const std::u16string& chars, NSEventModifierFlags flags = 0,
            const std::u16string* ignoring = nullptr)
   {
      WindowServer::key(type, window, chars, 0, flags, WindowServer::Delivery::Send, ignoring);
   }
   // Press and release.
   void type(const std::u16string& chars, NSEventModifierFlags flags = 0)
   {
      key(NSEventTypeKeyDown, chars, flags);
      key(NSEventTypeKeyUp, chars, flags);
   }

   // Both helpers filter the handler's list by kind and return copies, so a result stays usable
   // after the list is cleared.
   std::vector<RecordedEvent> keys() const { return handler->of(RecordedEvent::eKey); }
   std::vector<RecordedEvent> mice() const { return handler->of(RecordedEvent::eMouse); }

   Zb::Ptr<RootWindow> root;
   NSWindow* window = nullptr;
};

// Mouse ----------------------------------------------------------------------------------------------

TEST_F(EventTranslation, MouseEventsBecomeRecordsOfTheirKind)
{
   struct Case
   {
      NSEventType platform;
      int type;
      int buttons; // held at translation
   };
   // The left button counts as 2 and the right as 1. A release is translated when its button is
   // already up, so it carries 0, and the other button has no bit at all: even its press and drag
   // give 0. Drags of every button and plain moves share eMove, so the mask is what tells them
   // apart.
   const Case cases[] = {
      {NSEventTypeLeftMouseDown, MouseEvent::eLeftDown, 2},  {NSEventTypeLeftMouseDragged, MouseEvent::eMove, 2},
      {NSEventTypeLeftMouseUp, MouseEvent::eLeftUp, 0},      {NSEventTypeRightMouseDown, MouseEvent::eRightDown, 1},
      {NSEventTypeRightMouseDragged, MouseEvent::eMove, 1},  {NSEventTypeRightMouseUp, MouseEvent::eRightUp, 0},
      {NSEventTypeOtherMouseDown, MouseEvent::eOtherDown, 0}, {NSEventTypeOtherMouseDragged, MouseEvent::eMove, 0},
      {NSEventTypeOtherMouseUp, MouseEvent::eOtherUp, 0},    {NSEventTypeMouseMoved, MouseEvent::eMove, 0},
   };
   for (const Case& c : cases) {
      handler->events.clear();
      // AppKit measures window points from the bottom left, while a record counts down from the
      // top of the view. Unequal coordinates make a swapped axis visible.
      WindowServer::mouse(c.platform, window, windowPoint(root, 30, 40));
      const auto got = mice();
      ASSERT_EQ(got.size(), 1u) << "platform type " << c.platform;
      EXPECT_EQ(got[0].mouse.type_, c.type) << "platform type " << c.platform;
      EXPECT_EQ(got[0].mouse.buttons_, c.buttons) << "platform type " << c.platform;
      EXPECT_EQ(got[0].mouse.position_, XY<int>(30, 40)) << "top-down in the view";
      EXPECT_EQ(got[0].mouse.wheelDelta_, 0);
   }
}

TEST_F(EventTranslation, MouseRecordsCarryTheEventTimeInMilliseconds)
{
   // The event is built by hand because the test must choose its timestamp, given in seconds.
   // 1234.5678 s is 1234567.8 ms, and the record holds 1234567: the fraction is cut off, not
   // rounded. The test releases the event itself after sending it.
   NSEvent* event = NSEvent::mouseEventWithType(NSEventTypeLeftMouseDown, windowPoint(root, 5, 5), 0, 1234.5678,
                                                window->windowNumber(), nullptr, 0, 1, 1);
   WindowServer::send(event);
   event->release();
   ASSERT_EQ(mice().size(), 1u);
   EXPECT_EQ(mice()[0].mouse.time_, 1234567u);
}

TEST_F(EventTranslation, ControlClickIsARightClickUntilItsRelease)
{
   // Control is held for the press and the drag but not for the release. The release still has to
   // arrive as eRightUp, so the translation must remember how the click began and cannot go by the
   // current flags; otherwise the receiver would see a right press that never ends. The fourth
   // event shows that this memory is cleared.
   const NSPoint p = windowPoint(root, 10, 10);
   WindowServer::mouse(NSEventTypeLeftMouseDown, window, p, NSEventModifierFlagControl);
   WindowServer::mouse(NSEventTypeLeftMouseDragged, window, p, NSEventModifierFlagControl);
   WindowServer::mouse(NSEventTypeLeftMouseUp, window, p);
   WindowServer::mouse(NSEventTypeLeftMouseDown, window, p);

   const auto got = mice();
   ASSERT_EQ(got.size(), 4u);
   EXPECT_EQ(got[0].mouse.type_, MouseEvent::eRightDown);
   EXPECT_EQ(got[0].mouse.buttons_, MouseEvent::eRightButton) << "the left button reads as the right";
   EXPECT_EQ(got[1].mouse.type_, MouseEvent::eMove);
   EXPECT_EQ(got[1].mouse.buttons_, MouseEvent::eRightButton);
   EXPECT_EQ(got[2].mouse.type_, MouseEvent::eRightUp) << "the release ends the simulated right click";
   EXPECT_EQ(got[3].mouse.type_, MouseEvent::eLeftDown) << "the next plain press is a left press";
}

TEST_F(EventTranslation, WheelGivesOneStepBySignAndHorizontalOnlyWithShiftAlone)
{
   struct Case
   {
      double dx;
      double dy;
      NSEventModifierFlags flags;
      std::optional<int> delta; // none: nothing sent
   };
   // The sign of the movement counts and its size does not: 0.1 gives 1 and -7.5 gives -1.
   // Horizontal movement is used when there is no vertical part and Shift is the one modifier
   // held, so adding Caps Lock or Option silences it. With no movement on either axis nothing is
   // sent, not even a record with delta 0.
   const Case cases[] = {
      {0, 0.1, 0, 1},
      {0, -7.5, 0, -1},
      {4, 2, 0, 1}, // vertical wins
      {3, 0, 0, std::nullopt},
      {3, 0, NSEventModifierFlagShift, 1},
      {-2, 0, NSEventModifierFlagShift, -1},
      {3, 0, NSEventModifierFlagShift | NSEventModifierFlagCapsLock, std::nullopt},
      {3, 0, NSEventModifierFlagShift | NSEventModifierFlagOption, std::nullopt},
      {0, 0, NSEventModifierFlagShift, std::nullopt},
   };
   for (const Case& c : cases) {
      handler->events.clear();
      WindowServer::scroll(window, windowPoint(root, 7, 8), c.dx, c.dy, c.flags);
      const auto got = mice();
      // An absent delta is checked as an empty list, which is different from a wheel record whose
      // delta is 0.
      if (!c.delta) {
         EXPECT_TRUE(got.empty()) << "dx " << c.dx << " dy " << c.dy << " flags " << c.flags;
         continue;
      }
      ASSERT_EQ(got.size(), 1u) << "dx " << c.dx << " dy " << c.dy;
      EXPECT_EQ(got[0].mouse.type_, MouseEvent::eWheel);
      EXPECT_EQ(got[0].mouse.wheelDelta_, *c.delta) << "dx " << c.dx << " dy " << c.dy;
      EXPECT_EQ(got[0].mouse.position_, XY<int>(7, 8));
   }
}

TEST_F(EventTranslation, PointerEnteringMakesTheWindowKeyFirst)
{
   // Another window takes the keyboard; the pointer then comes into the root view.
   auto* other = new NSWindow(NSMakeRect(1500, 100, 200, 200), NSWindowStyleMaskTitled, NSBackingStoreBuffered, false);
   other->makeKeyAndOrderFront(nullptr);
   ASSERT_FALSE(window->isKeyWindow());
   // The pointer is put in the middle of the other window, which spans 1500 to 1700 across and 100
   // to 300 up, so that the next move counts as an entry into the root view.
   WindowServer::setMouseLocation(NSPoint{1600, 200});
   handler->events.clear();

   WindowServer::mouse(NSEventTypeMouseMoved, window, windowPoint(root, 50, 50));
   EXPECT_TRUE(window->isKeyWindow());
   EXPECT_EQ(handler->windowTypes(), (std::vector<int>{WindowEvent::eActivated, WindowEvent::eActivated}))
      << "becoming key, then the entry";

   // Out and in again while key: the entry alone.
   WindowServer::mouse(NSEventTypeMouseMoved, window, NSPoint{-20, -20});
   // Leaving the view sends a record of its own, so the list is emptied again before the second
   // entry is judged.
   handler->events.clear();
   WindowServer::mouse(NSEventTypeMouseMoved, window, windowPoint(root, 60, 60));
   EXPECT_EQ(handler->windowTypes(), (std::vector<int>{WindowEvent::eActivated}));
   other->close();
}

TEST_F(EventTranslation, PointerLeavingSendsDeactivated)
{
   // The pointer has to be inside first, because leaving is recognised as a change from inside to
   // outside.
   WindowServer::mouse(NSEventTypeMouseMoved, window, windowPoint(root, 50, 50));
   handler->events.clear();
   WindowServer::mouse(NSEventTypeMouseMoved, window, NSPoint{-20, -20});
   EXPECT_EQ(handler->windowTypes(), (std::vector<int>{WindowEvent::eDeactivated}));
}

// Keys -------------------------------------------------------------------------------------------------

TEST_F(EventTranslation, KeysMapToSystemCodes)
{
   struct Case
   {
      std::u16string chars;
      NSEventModifierFlags flags;
      uint32_t key;
   };
   // Several characters can share one code: U+0003 and return both give 13, tab and U+0019 both
   // give 9. Delete, 0x7F, becomes 8. AppKit puts its function keys from U+F700 on, and those with
   // a mapping get codes above 0x8000000. U+F72A has no mapping and passes through as 0xF72A, or
   // as 0x80000000 + 0xF72A = 0x8000F72A with the keypad flag. An event without characters still
   // gives a record, with key 0.
   const Case cases[] = {
      {u"\x03", 0, 13},          {u"\r", 0, 13},           {u"\t", 0, 9},           {u"\x19", 0, 9},
      {u"\x1b", 0, 27},          {u"\x7f", 0, 8},          {u"\uF700", 0, 0x8000048}, {u"\uF701", 0, 0x8000050},
      {u"\uF702", 0, 0x800004B}, {u"\uF703", 0, 0x800004D}, {u"\uF704", 0, 0x800003B}, {u"\uF70D", 0, 0x8000044},
      {u"\uF70F", 0, 0x8000046}, {u"\uF721", 0, 0x8000058}, {u"\uF727", 0, 0x8000052}, {u"\uF728", 0, 0x8000053},
      {u"\uF729", 0, 0x8000047}, {u"\uF72B", 0, 0x800004F}, {u"\uF72C", 0, 0x8000049}, {u"\uF72D", 0, 0x8000051},
      // Keypad characters carry bit 31; the same character of the main keyboard is itself.
      {u"5", NSEventModifierFlagNumericPad, 0x80000035}, {u"5", 0, 0x35},
      {u"\uF72A", NSEventModifierFlagNumericPad, 0x8000F72A}, {u"\uF72A", 0, 0xF72A},
      {u"a", 0, 'a'},            {u"", 0, 0},
   };
   for (const Case& c : cases) {
      handler->events.clear();
      key(NSEventTypeKeyDown, c.chars, c.flags);
      const auto got = keys();
      ASSERT_EQ(got.size(), 1u) << "character " << (c.chars.empty() ? 0 : int(c.chars[0]));
      EXPECT_EQ(got[0].key.key_, c.key) << std::hex << "character " << (c.chars.empty() ? 0 : int(c.chars[0]));
      EXPECT_EQ(got[0].key.type_, KeyEvent::eKeyDown);
      // A plain key record leaves text_ empty; typed text travels in the text record types, which
      // need composition.
      EXPECT_TRUE(got[0].key.text_.empty());
   }
}

TEST_F(EventTranslation, ModifierFlagsBecomeSystemBitsWithCapsLockAsShift)
{
   struct Case
   {
      NSEventModifierFlags flags;
      uint32_t modifiers;
   };
   // Shift and Caps Lock end up as the same bit, so a receiver cannot tell them apart. Command
   // with Shift is the sum of both bits, 0x1100000. The keypad flag is not a modifier here; it
   // affects the key code instead.
   const Case cases[] = {
      {0, 0},
      {NSEventModifierFlagShift, KeyEvent::eShift},
      {NSEventModifierFlagCapsLock, KeyEvent::eShift},
      {NSEventModifierFlagControl, KeyEvent::eControl},
      {NSEventModifierFlagOption, KeyEvent::eOption},
      {NSEventModifierFlagCommand, KeyEvent::eCommand},
      {NSEventModifierFlagCommand | NSEventModifierFlagShift, 0x1100000},
      {NSEventModifierFlagNumericPad, 0},
   };
   for (const Case& c : cases) {
      handler->events.clear();
      key(NSEventTypeKeyDown, u"a", c.flags);
      const auto got = keys();
      ASSERT_EQ(got.size(), 1u) << "flags " << std::hex << c.flags;
      EXPECT_EQ(got[0].key.modifiers_, c.modifiers) << "flags " << std::hex << c.flags;
   }
}

TEST_F(EventTranslation, CommandAloneTakesTheTypedCharacter)
{
   // Both events carry the same two strings, U+02DA as typed and "k" without modifiers, so the
   // choice between them can depend on the flags alone.
   const std::u16string ignoring = u"k";
   key(NSEventTypeKeyDown, u"\u02DA", NSEventModifierFlagCommand, &ignoring);
   key(NSEventTypeKeyDown, u"\u02DA", NSEventModifierFlagCommand | NSEventModifierFlagOption, &ignoring);
   const auto got = keys();
   ASSERT_EQ(got.size(), 2u);
   EXPECT_EQ(got[0].key.key_, 0x02DAu) << "Command alone: the characters as typed";
   EXPECT_EQ(got[1].key.key_, uint32_t('k')) << "otherwise: the characters ignoring modifiers";
}

TEST_F(EventTranslation, CommandQAsksToCloseAtTheReleaseAndTheMenuAtThePress)
{
   // The release is sent without a press, which keeps the quit menu item out of it and leaves the
   // view as the one source of the request. The full press and release below then gives two.
   key(NSEventTypeKeyUp, u"q", NSEventModifierFlagCommand);
   EXPECT_EQ(handler->windowTypes(), (std::vector<int>{WindowEvent::eCloseRequest}))
      << "the application passes the Command release on to the view";
   EXPECT_TRUE(keys().empty());

   handler->events.clear();
   type(u"q", NSEventModifierFlagCommand);
   EXPECT_EQ(handler->windowTypes(), (std::vector<int>{WindowEvent::eCloseRequest, WindowEvent::eCloseRequest}))
      << "the quit item's request at the press, the view's at the release";
   EXPECT_TRUE(keys().empty());
   EXPECT_EQ(terminations, 0) << "a close request never ends the process";
   EXPECT_TRUE(window->isVisible());
}

TEST_F(EventTranslation, CommandQAndCommandHKeepWorkingWithCapsLockOn)
{
   // Caps Lock turns into the Shift bit in a record's modifiers. Judged by those bits, Command-Q
   // with Caps Lock on would look like Command-Shift-Q, which the next test treats as an ordinary
   // key; the shortcut test therefore has to tell the two platform flags apart.
   const NSEventModifierFlags flags = NSEventModifierFlagCommand | NSEventModifierFlagCapsLock;
   key(NSEventTypeKeyUp, u"Q", flags);
   EXPECT_EQ(handler->windowTypes(), (std::vector<int>{WindowEvent::eCloseRequest}));

   type(u"h", flags);
   // One hide for the press and one for the release.
   EXPECT_EQ(WindowServer::hideCount(), 2);
   EXPECT_TRUE(keys().empty());
}

TEST_F(EventTranslation, CommandShiftQIsAnOrdinaryKey)
{
   // With Shift held neither the menu nor the view takes the key as a close request, so both
   // halves arrive as key records and the window list stays empty.
   type(u"Q", NSEventModifierFlagCommand | NSEventModifierFlagShift);
   const auto got = keys();
   ASSERT_EQ(got.size(), 2u);
   EXPECT_EQ(got[0].key.type_, KeyEvent::eKeyDown);
   EXPECT_EQ(got[0].key.modifiers_, 0x1100000u);
   EXPECT_EQ(got[1].key.type_, KeyEvent::eKeyUp);
   EXPECT_TRUE(handler->windowTypes().empty());
}

TEST_F(EventTranslation, CommandHHidesOnPressAndReleaseWithoutAKeyEvent)
{
   key(NSEventTypeKeyDown, u"h", NSEventModifierFlagCommand);
   EXPECT_EQ(WindowServer::hideCount(), 1);
   EXPECT_TRUE(NSApp->isHidden());
   key(NSEventTypeKeyUp, u"h", NSEventModifierFlagCommand);
   // The count runs on from the press: the release asks to hide a second time although the
   // application is already hidden.
   EXPECT_EQ(WindowServer::hideCount(), 2);
   EXPECT_TRUE(keys().empty());
}

TEST_F(EventTranslation, CommandKeyReleaseReachesTheView)
{
   key(NSEventTypeKeyUp, u"x", NSEventModifierFlagCommand);
   const auto got = keys();
   ASSERT_EQ(got.size(), 1u) << "the platform alone would drop a Command release";
   EXPECT_EQ(got[0].key.type_, KeyEvent::eKeyUp);
   EXPECT_EQ(got[0].key.key_, uint32_t('x'));
}

TEST_F(EventTranslation, ModifierChangesArePressesOnlyWhenABitComesOn)
{
   struct Step
   {
      NSEventModifierFlags flags;
      KeyEvent::eType type;
      uint32_t modifiers;
   };
   // The steps form one sequence, and each type follows from comparing the translated bits with
   // those of the step before. Shift to Shift with Control gains a bit, so it is a press; dropping
   // Control is a release with Shift still set. The keypad flag adds no translated bit, hence
   // eKeyUp. In the last step Shift joins Caps Lock, whose bit is already the Shift bit, so
   // nothing comes on and it also counts as a release.
   const Step steps[] = {
      {NSEventModifierFlagShift, KeyEvent::eKeyDown, KeyEvent::eShift},
      {NSEventModifierFlagShift | NSEventModifierFlagControl, KeyEvent::eKeyDown, 0x3000000},
      {NSEventModifierFlagShift, KeyEvent::eKeyUp, KeyEvent::eShift},
      {NSEventModifierFlagShift | NSEventModifierFlagNumericPad, KeyEvent::eKeyUp, KeyEvent::eShift},
      {0, KeyEvent::eKeyUp, 0},
      {NSEventModifierFlagCapsLock, KeyEvent::eKeyDown, KeyEvent::eShift},
      {NSEventModifierFlagCapsLock | NSEventModifierFlagShift, KeyEvent::eKeyUp, KeyEvent::eShift},
   };
   for (const Step& s : steps)
      WindowServer::flagsChanged(window, s.flags);
   const auto got = keys();
   ASSERT_EQ(got.size(), std::size(steps));
   for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].key.type_, steps[i].type) << "step " << i;
      // A modifier change has no character, so its key code is 0.
      EXPECT_EQ(got[i].key.key_, 0u) << "step " << i;
      EXPECT_EQ(got[i].key.modifiers_, steps[i].modifiers) << "step " << i;
   }
}

// Text input --------------------------------------------------------------------------------------------

TEST_F(EventTranslation, WithCompositionTypedCharactersArriveAsText)
{
   // Composition has to be switched on for the view to route characters through the input method;
   // in the earlier tests the same key gives a press and a release. Shift alone does not prevent
   // it, as the capital B shows.
   root->setIMEEnabled(true);
   type(u"a");
   type(u"B", NSEventModifierFlagShift);
   const auto got = keys();
   ASSERT_EQ(got.size(), 2u) << "one text record per key, no press or release";
   EXPECT_EQ(got[0].key.type_, KeyEvent::eTextInsert);
   EXPECT_TRUE(got[0].key.text_ == L"a");
   EXPECT_EQ(got[1].key.type_, KeyEvent::eTextInsert);
   EXPECT_TRUE(got[1].key.text_ == L"B");
}

TEST_F(EventTranslation, WithCompositionBackspaceIsAPressAndReleasePlusTheKeysRelease)
{
   root->setIMEEnabled(true);
   type(u"\x7f");
   const auto got = keys();
   ASSERT_EQ(got.size(), 3u);
   // All three records carry the code 8. A receiver that counts releases sees two for one
   // keystroke, while the single press keeps the deletion to one character.
   for (const auto& e : got)
      EXPECT_EQ(e.key.key_, 8u);
   EXPECT_EQ(got[0].key.type_, KeyEvent::eKeyDown);
   EXPECT_EQ(got[1].key.type_, KeyEvent::eKeyUp);
   EXPECT_EQ(got[2].key.type_, KeyEvent::eKeyUp) << "the key's own release";
}

TEST_F(EventTranslation, WithCompositionOtherKeysAndModifiersBypassTheInputMethod)
{
   struct Case
   {
      std::u16string chars;
      NSEventModifierFlags flags;
      uint32_t key;
   };
   // Return and the function key are not text to compose, and Command or Control turns a letter
   // into a shortcut. Shift with Option bypasses the input method too, although each of them alone
   // still composes, as the neighbouring tests show. The result is the same pair of records as
   // with composition off.
   const Case cases[] = {
      {u"\r", 0, 13},
      {u"\uF700", 0, 0x8000048},
      {u"a", NSEventModifierFlagCommand, 'a'},
      {u"a", NSEventModifierFlagControl, 'a'},
      {u"a", NSEventModifierFlagShift | NSEventModifierFlagOption, 'a'},
   };
   root->setIMEEnabled(true);
   for (const Case& c : cases) {
      handler->events.clear();
      type(c.chars, c.flags);
      const auto got = keys();
      ASSERT_EQ(got.size(), 2u) << "key " << std::hex << c.key << " flags " << c.flags;
      EXPECT_EQ(got[0].key.type_, KeyEvent::eKeyDown);
      EXPECT_EQ(got[0].key.key_, c.key);
      EXPECT_EQ(got[1].key.type_, KeyEvent::eKeyUp);
   }
}

TEST_F(EventTranslation, OptionAloneStillComposes)
{
   root->setIMEEnabled(true);
   // Option is how many layouts produce accented letters, so U+00E5 has to come through as text
   // and not as a shortcut.
   type(u"\u00E5", NSEventModifierFlagOption);
   const auto got = keys();
   ASSERT_EQ(got.size(), 1u);
   EXPECT_EQ(got[0].key.type_, KeyEvent::eTextInsert);
   EXPECT_TRUE(got[0].key.text_ == L"\u00E5");
}

TEST_F(EventTranslation, CompositionIsReportedAndCommitted)
{
   root->setIMEEnabled(true);
   RootWindowView* view = root->getContentView();
   // The text is UTF-8: three bytes for two characters. The marked range below has length 2
   // because the view counts UTF-16 units, one for n and one for U+00EF. Committing sends the same
   // text once more as eTextInsert, so a receiver should replace the composed text and not append
   // to it.
   WindowServer::composeText(view, "n\xC3\xAF");
   EXPECT_TRUE(view->hasMarkedText());
   EXPECT_EQ(view->markedRange(), NSMakeRange(0, 2)) << "counted in UTF-16 units";
   WindowServer::commitComposition(view);
   EXPECT_FALSE(view->hasMarkedText());

   const auto got = keys();
   ASSERT_EQ(got.size(), 2u);
   EXPECT_EQ(got[0].key.type_, KeyEvent::eTextComposition);
   EXPECT_TRUE(got[0].key.text_ == L"n\u00EF");
   EXPECT_EQ(got[1].key.type_, KeyEvent::eTextInsert);
   EXPECT_TRUE(got[1].key.text_ == L"n\u00EF");
}

TEST_F(EventTranslation, EmptyMarkedTextUnmarksAndStillReports)
{
   RootWindowView* view = root->getContentView();
   // The view is called directly here, once with a plain string and once with an attributed one,
   // so both forms are covered. NSNotFound as the replacement range means that no existing text is
   // to be replaced.
   view->setMarkedText(std::string("ab"), NSMakeRange(2, 0), NSMakeRange(NSNotFound, 0));
   view->setMarkedText(NSAttributedString(""), NSMakeRange(0, 0), NSMakeRange(NSNotFound, 0));
   EXPECT_FALSE(view->hasMarkedText());
   EXPECT_EQ(view->markedRange(), NSMakeRange(NSNotFound, 0));
   const auto got = keys();
   ASSERT_EQ(got.size(), 2u);
   // The second record, with empty text, is how a receiver learns that the composition shown so
   // far has to disappear.
   EXPECT_EQ(got[1].key.type_, KeyEvent::eTextComposition);
   EXPECT_TRUE(got[1].key.text_.empty());
}

TEST_F(EventTranslation, KeyThatBypassesTheInputMethodDiscardsMarkedText)
{
   root->setIMEEnabled(true);
   RootWindowView* view = root->getContentView();
   WindowServer::composeText(view, "ka");
   ASSERT_TRUE(view->hasMarkedText());
   // Escape does not go to the input method, so the view has to drop the unfinished text and tell
   // the input context. Otherwise the context would go on composing text that the view no longer
   // holds.
   key(NSEventTypeKeyDown, u"\x1b");
   EXPECT_FALSE(view->hasMarkedText());
   EXPECT_GE(view->inputContext()->discardCount(), 1);
}

TEST_F(EventTranslation, TextClientAnswersTheFixedQuestions)
{
   // The view keeps no document text, so it reports no selection, no character under a point, an
   // empty rectangle and no substring. An input method has to be able to live with these answers.
   RootWindowView* view = root->getContentView();
   EXPECT_EQ(view->selectedRange(), NSMakeRange(NSNotFound, 0));
   EXPECT_EQ(view->characterIndexForPoint(NSPoint{3, 4}), NSNotFound);
   const NSRect r = view->firstRectForCharacterRange(NSMakeRange(0, 1), nullptr);
   EXPECT_EQ(r.size.width, 0);
   EXPECT_EQ(r.origin.x, 0);
   EXPECT_FALSE(view->attributedSubstringForProposedRange(NSMakeRange(0, 1), nullptr).has_value());
   EXPECT_EQ(view->validAttributesForMarkedText(),
             (std::vector<std::string>{NSMarkedClauseSegmentAttributeName, NSGlyphInfoAttributeName}));
   EXPECT_TRUE(view->acceptsFirstResponder());
}

TEST_F(EventTranslation, WithoutAHandlerNothingIsSentAndNothingFails)
{
   // An empty pointer detaches the handler from the window, but the fixture keeps its own
   // reference, so the recorder can still be asked whether anything arrived. A key, a mouse press
   // and a modifier change each take their own path to the missing handler.
   root->setEventHandler(Zb::Ptr<iEventHandler>());
   type(u"a");
   WindowServer::mouse(NSEventTypeLeftMouseDown, window, windowPoint(root, 1, 1));
   WindowServer::flagsChanged(window, NSEventModifierFlagShift);
   EXPECT_TRUE(handler->events.empty());
}

} // namespace
