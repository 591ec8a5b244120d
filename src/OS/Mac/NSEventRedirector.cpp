/*
 * Turns AppKit events into toolkit records and passes them to a handler. Static methods translate
 * position, buttons, key code, modifiers and time; the event methods of NSEventRedirector fill a
 * record from them and call handler_ before returning. TextInputState sits in front for keyboard
 * input: its keyDown gives a key either to the input method, whose answers come back through
 * insertText, setMarkedText and deleteBackward, or to the redirector. Two file-level variables
 * carry the Control+click and modifier state from one event to the next, across all redirectors.
 */
#include "OS/Mac/NSEventRedirector.h"

#include "OS/iOperatingSystem.h"
#include "OS/iUtils.h"
#include "platform/AppKit/NSApplication.h"
#include "platform/AppKit/NSEvent.h"
#include "platform/AppKit/NSTextInputContext.h"
#include "platform/AppKit/NSView.h"
#include "platform/AppKit/NSWindow.h"
#include "platform/CoreFoundation/UTF8.h"

#include <cmath>

namespace {

// Process-wide, main thread only: a Control+click begun in one view may end in another.
bool simulatingRightMouseButton = false;
// The modifier bits as of the last flagsChanged, against which the next one tells a press from a
// release.
uint32_t lastModifiers = 0;

// Truncation towards zero, as the platform's integer conversions do.
int truncated(double v)
{
   return static_cast<int>(v);
}

uint32_t upperCase(uint32_t key)
{
   // Folds the ASCII letters alone: 'q' becomes 'Q', while key codes and other characters pass
   // unchanged.
   return key >= 'a' && key <= 'z' ? key - 'a' + 'A' : key;
}

} // namespace

// Static translation -------------------------------------------------------------------------

XY<int> NSEventRedirector::getMousePosTopDown(NSView* view, NSEvent* event)
{
   if (!view || !event)
      return XY<int>(0, 0);
   const NSPoint p = view->convertPoint(event->locationInWindow(), nullptr);
   // AppKit counts y from the bottom, so it is taken from the height: 30.5 in a view 200 high
   // gives 169.5, truncated to 169.
   return XY<int>(truncated(p.x), truncated(view->bounds().size.height - p.y));
}

int NSEventRedirector::getMouseState()
{
   const NSUInteger pressed = NSEvent::pressedMouseButtons();
   // The platform has left in bit 0 and right in bit 1, the reverse of the result: left alone
   // turns from 1 into 2, right alone from 2 into 1. Further buttons are left out.
   const int left = (pressed & 1) ? 1 : 0;
   const int right = (pressed & 2) ? 1 : 0;
   return (left << 1) | right;
}

// Looks at the first character without modifiers. Function keys are counted on from F1, so F5
// gives 0x800003B + 4 = 0x800003F. Callers read 0 as "no special key": handleKeyEvent then takes
// the character itself, and TextInputState::keyDown may offer the key to the input method.
uint32_t NSEventRedirector::mapKeyCode(const NSEvent* event)
{
   const std::u16string& chars = event->charactersIgnoringModifiers();
   if (chars.empty())
      return 0;
   const char16_t c = chars[0];
   switch (c) {
   case 0x03:
   case 0x0D:
      return 13;
   case 0x09:
   // Shift+Tab arrives as 0x19, so both directions give 9 and Shift shows in the modifiers alone.
   case 0x19:
      return 9;
   case 0x1B:
      return 27;
   case 0x7F:
      return 8;
   case NSUpArrowFunctionKey:
      return 0x8000048;
   case NSDownArrowFunctionKey:
      return 0x8000050;
   case NSLeftArrowFunctionKey:
      return 0x800004B;
   case NSRightArrowFunctionKey:
      return 0x800004D;
   case NSInsertFunctionKey:
      return 0x8000052;
   case NSDeleteFunctionKey:
      return 0x8000053;
   case NSHomeFunctionKey:
      return 0x8000047;
   case NSEndFunctionKey:
      return 0x800004F;
   case NSPageUpFunctionKey:
      return 0x8000049;
   case NSPageDownFunctionKey:
      return 0x8000051;
   default:
      break;
   }
   // F1 ... F30 continue the scan-code numbering linearly from F1.
   if (c >= NSF1FunctionKey && c <= NSF1FunctionKey + 29)
      return 0x800003B + (c - NSF1FunctionKey);
   // This test has to follow the switch: arrow keys carry the keypad flag too and would otherwise
   // lose their own codes.
   if (event->modifierFlags() & NSEventModifierFlagNumericPad)
      return uint32_t(c) | KeyEvent::eKeypad;
   return 0;
}

uint32_t NSEventRedirector::getKeyModifiers(NSEvent* event)
{
   const uint64_t f = event->modifierFlags();
   uint32_t m = getShortcutModifiers(f);
   if (f & NSEventModifierFlagCapsLock)
      m |= KeyEvent::eShift;
   return m;
}

uint32_t NSEventRedirector::getShortcutModifiers(uint64_t f)
{
   uint32_t m = 0;
   if (f & NSEventModifierFlagCommand)
      m |= KeyEvent::eCommand;
   if (f & NSEventModifierFlagShift)
      m |= KeyEvent::eShift;
   if (f & NSEventModifierFlagControl)
      m |= KeyEvent::eControl;
   if (f & NSEventModifierFlagOption)
      m |= KeyEvent::eOption;
   return m;
}

uint32_t NSEventRedirector::getEventTime(NSEvent* event)
{
   const double ms = event->timestamp() * 1000.0;
   // Written as a negation so that NaN gives 0 as well.
   if (!(ms > 0))
      return 0;
   // The step through 64 bits makes the value wrap, since converting a double too large for 32
   // bits directly is undefined. 4294967500 ms becomes 4294967500 - 4294967296 = 204.
   return static_cast<uint32_t>(static_cast<uint64_t>(ms));
}

// Records to the handler -----------------------------------------------------------------------

void NSEventRedirector::drawRect(const Zb::Ptr<iGraphicPrimitivesRenderer>& renderer, const Zb::Rectangle<int>& area)
{
   PaintEvent e;
   e.renderer_ = renderer;
   e.area_ = area;
   if (handler_)
      handler_->handleEvent(e);
}

void NSEventRedirector::mouseEntered(NSEvent*, NSView* view)
{
   if (view && view->window())
      view->window()->makeKeyWindow();
   windowEvent(WindowEvent::eActivated);
}

void NSEventRedirector::mouseExited(NSEvent*, NSView*)
{
   windowEvent(WindowEvent::eDeactivated);
}

void NSEventRedirector::scrollWheel(NSEvent* event, NSView* view)
{
   double value = event->scrollingDeltaY();
   // Vertical movement wins; the horizontal delta is looked at when there is none.
   if (value == 0) {
      const double dx = event->scrollingDeltaX();
      if (dx == 0)
         return;
      // Horizontal scrolling counts only with Shift alone (the wheel turned with Shift held).
      if ((event->modifierFlags() & NSEventModifierFlagDeviceIndependentFlagsMask) != NSEventModifierFlagShift)
         return;
      value = dx;
   }
   MouseEvent e;
   e.type_ = MouseEvent::eWheel;
   // Just the direction is passed on: deltas of 0.1 and 12 both count as one step up.
   e.wheelDelta_ = value > 0 ? 1 : -1;
   e.position_ = getMousePosTopDown(view, event);
   e.buttons_ = getMouseState();
   e.time_ = getEventTime(event);
   if (handler_)
      handler_->handleEvent(e);
}

void NSEventRedirector::handleMouseButtonEvent(NSEvent* event, NSView* view)
{
   MouseEvent e;
   e.position_ = getMousePosTopDown(view, event);
   e.buttons_ = getMouseState();
   e.time_ = getEventTime(event);
   e.wheelDelta_ = 0;
   e.type_ = 0;
   switch (event->type()) {
   case NSEventTypeLeftMouseDown:
      // Control with the left button stands for the right one. buttons_ is overwritten because the
      // platform still reports the left button as held. The flag then carries the choice to the
      // drags and the release, even if Control is let go in between.
      if (event->modifierFlags() & NSEventModifierFlagControl) {
         e.type_ = MouseEvent::eRightDown;
         e.buttons_ = MouseEvent::eRightButton;
         simulatingRightMouseButton = true;
      }
      else {
         e.type_ = MouseEvent::eLeftDown;
      }
      break;
   case NSEventTypeLeftMouseUp:
      if (simulatingRightMouseButton) {
         e.type_ = MouseEvent::eRightUp;
         simulatingRightMouseButton = false;
      }
      else {
         e.type_ = MouseEvent::eLeftUp;
      }
      break;
   case NSEventTypeRightMouseDown:
      e.type_ = MouseEvent::eRightDown;
      break;
   case NSEventTypeRightMouseUp:
      e.type_ = MouseEvent::eRightUp;
      break;
   case NSEventTypeLeftMouseDragged:
      e.type_ = MouseEvent::eMove;
      // getMouseState saw the left button here, so a drag of a simulated right click needs the
      // same correction as its press.
      if (simulatingRightMouseButton)
         e.buttons_ = MouseEvent::eRightButton;
      break;
   case NSEventTypeMouseMoved:
   case NSEventTypeRightMouseDragged:
   case NSEventTypeOtherMouseDragged:
      e.type_ = MouseEvent::eMove;
      break;
   case NSEventTypeOtherMouseDown:
      e.type_ = MouseEvent::eOtherDown;
      break;
   case NSEventTypeOtherMouseUp:
      e.type_ = MouseEvent::eOtherUp;
      break;
   default:
      return;
   }
   if (handler_)
      handler_->handleEvent(e);
}

void NSEventRedirector::handleKeyEvent(NSEvent* event, KeyEvent::eType type)
{
   KeyEvent e;
   e.modifiers_ = getKeyModifiers(event);
   e.time_ = getEventTime(event);
   e.type_ = type;

   e.key_ = mapKeyCode(event);
   if (e.key_ == 0) {
      const std::u16string& plain = event->charactersIgnoringModifiers();
      // No special key: the first UTF-16 unit of the plain character serves as the key.
      e.key_ = plain.empty() ? 0 : plain[0];
      // A keyboard layout may give another letter while Command is held, and shortcuts should
      // follow that one. modifiers_ counts Caps Lock as Shift, so with it on the plain character
      // stays.
      if (e.modifiers_ == KeyEvent::eCommand && !event->characters().empty())
         e.key_ = event->characters()[0];
   }

   // The layer's own shortcuts ignore Caps Lock, so that they keep working with it on.
   const bool commandAlone = getShortcutModifiers(event->modifierFlags()) == KeyEvent::eCommand;
   // Neither the press nor the release of Command+Q reaches the handler as a key.
   if (commandAlone && upperCase(e.key_) == 'Q') {
      // The close request comes with the release: the press belongs to the quit menu item.
      if (type == KeyEvent::eKeyUp)
         windowEvent(WindowEvent::eCloseRequest);
      return;
   }
   if (commandAlone && upperCase(e.key_) == 'H') {
      if (NSApplication* app = NSApp)
         app->hide(nullptr);
      return;
   }
   if (handler_)
      handler_->handleEvent(e);
}

void NSEventRedirector::keyDown(NSEvent* event)
{
   handleKeyEvent(event, KeyEvent::eKeyDown);
}

void NSEventRedirector::keyUp(NSEvent* event)
{
   handleKeyEvent(event, KeyEvent::eKeyUp);
}

// A modifier change has no character, so key_ is 0 and the type comes from comparing bits. With
// Shift held, pressing Control adds a bit and gives eKeyDown; letting go of Shift then adds none
// and gives eKeyUp.
void NSEventRedirector::flagsChanged(NSEvent* event)
{
   KeyEvent e;
   e.key_ = 0;
   e.modifiers_ = getKeyModifiers(event);
   e.time_ = getEventTime(event);
   e.type_ = KeyEvent::eKeyUp;
   for (uint32_t bit : {uint32_t(KeyEvent::eOption), uint32_t(KeyEvent::eControl), uint32_t(KeyEvent::eShift),
                        uint32_t(KeyEvent::eCommand)}) {
      if ((e.modifiers_ & bit) && !(lastModifiers & bit)) {
         e.type_ = KeyEvent::eKeyDown;
         break;
      }
   }
   // Must come after the loop, which still needs the previous bits.
   lastModifiers = e.modifiers_;
   if (handler_)
      handler_->handleEvent(e);
}

void NSEventRedirector::keyEvent(const KeyEvent& event)
{
   // Ready records skip the shortcut handling in handleKeyEvent.
   if (handler_)
      handler_->handleEvent(event);
}

void NSEventRedirector::dropFiles(const FileDragDropEvent& event)
{
   if (handler_)
      handler_->handleEvent(event);
}

void NSEventRedirector::windowEvent(int type)
{
   WindowEvent e;
   e.type_ = type;
   if (handler_)
      handler_->handleEvent(e);
}

int NSEventRedirector::userEvent()
{
   // The handler may replace itself while it runs: keep it alive for the call.
   const Zb::Ptr<iEventHandler> handler = handler_;
   return handler ? handler->handleEvent(UserEvent()) : 0;
}

bool NSEventRedirector::dispatchUserEvent(NSEvent* event)
{
   if (event->type() != NSEventTypeApplicationDefined)
      return false;
   if (userEvent() == 1) {
      if (NSApplication* app = NSApp)
         app->stop(nullptr);
   }
   // The event counts as dealt with even without a handler, where userEvent gives 0 and the run
   // loop goes on.
   return true;
}

// Text input -------------------------------------------------------------------------------------

TextInputState::TextInputState(NSView* view, NSEventRedirector& redirector, eViewKind kind)
   : view_(view), redirector_(redirector), kind_(kind)
{
}

std::string TextInputState::plainText(const NSStringOrAttributed& text)
{
   if (const auto* attributed = std::get_if<NSAttributedString>(&text))
      return attributed->string();
   return std::get<std::string>(text);
}

void TextInputState::keyDown(NSEvent* event)
{
   const uint32_t c = NSEventRedirector::mapKeyCode(event);
   const uint32_t m = NSEventRedirector::getKeyModifiers(event);
   const bool modifiersAllowed = kind_ == eRootView
                                    ? (m == 0 || m == KeyEvent::eShift || m == KeyEvent::eOption)
                                    : m == 0;
   // Ordinary characters (0) and Backspace (8) go to the input method, Backspace so that it can
   // shorten a composition. Shift+A goes there from the root view but straight to the redirector
   // from the full-screen view.
   if (allowCharacterComposition_ && (c == 0 || c == 8) && modifiersAllowed) {
      // Set before the context runs, because the records sent while it handles the event carry
      // this time.
      keyEvent_.time_ = NSEventRedirector::getEventTime(event);
      if (NSTextInputContext* context = view_->inputContext())
         context->handleEvent(event);
      return;
   }
   // A key that bypasses the input method ends any composition before the handler sees it.
   unmarkText();
   redirector_.keyDown(event);
}

void TextInputState::keyUp(NSEvent* event)
{
   // The release of a key that produced text belongs to that text.
   if (!(allowCharacterComposition_ && !keyEvent_.text_.empty()))
      redirector_.keyUp(event);
   // Cleared after each release, so that text holds back one key-up and the next release is
   // reported again.
   keyEvent_.text_ = LightweightString<wchar_t>();
}

void TextInputState::insertText(const std::string& text)
{
   if (kind_ == eFullscreenView) {
      // Makes the input method ask again where the text is, instead of using coordinates it
      // remembers.
      if (NSTextInputContext* context = view_->inputContext())
         context->invalidateCharacterCoordinates();
   }
   unmarkText();
   // text.size() counts UTF-8 bytes, not characters. The text stays in keyEvent_ after sending,
   // since keyUp tests it.
   keyEvent_.text_ = OS()->utils()->fromUTF8(text.c_str(), int(text.size()));
   keyEvent_.type_ = KeyEvent::eTextInsert;
   redirector_.keyEvent(keyEvent_);
}

void TextInputState::setMarkedText(const std::string& text)
{
   // The range counts UTF-16 units, as AppKit ranges do: a two-byte "é" has length 1. Empty text
   // ends the composition instead, yet the record below is still sent, so that the handler can
   // clear what it shows.
   if (!text.empty())
      markedRange_ = NSMakeRange(0, utf8::utf16Length(text));
   else
      unmarkText();
   keyEvent_.text_ = OS()->utils()->fromUTF8(text.c_str(), int(text.size()));
   keyEvent_.type_ = KeyEvent::eTextComposition;
   redirector_.keyEvent(keyEvent_);
}

void TextInputState::unmarkText()
{
   // Tells the input method to drop its own copy as well; otherwise it would go on composing text
   // the view no longer marks. The range is reset even without a context, and the handler gets no
   // record.
   if (NSTextInputContext* context = view_->inputContext())
      context->discardMarkedText();
   markedRange_ = NSMakeRange(NSNotFound, 0);
}

void TextInputState::deleteBackward()
{
   unmarkText();
   // Backspace that keyDown gave to the input method comes back as this command and is turned into
   // a key press and release with key 8.
   keyEvent_.key_ = 8;
   send(KeyEvent::eKeyDown);
   send(KeyEvent::eKeyUp);
}

void TextInputState::deleteForward()
{
   // Sends no key record. The forward delete key has a code of its own in mapKeyCode, so keyDown
   // passes it to the redirector rather than to the input method.
   unmarkText();
}

void TextInputState::doCommandBySelector(SEL selector)
{
   view_->tryToPerform(selector, view_);
}

void TextInputState::send(KeyEvent::eType type)
{
   // Only the type changes between calls: time and key are those already in the shared record.
   keyEvent_.type_ = type;
   redirector_.keyEvent(keyEvent_);
}
