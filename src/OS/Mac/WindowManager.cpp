/*
 * Makes the windows, regions and cursors of the OS layer and answers questions about fonts, mouse
 * and keyboard. Creating a root, full-screen or status window first runs init, which sets up the
 * application object, its delegate and the shared OpenGL objects once. Child video windows hang on
 * the root window kept here. Events then flow through CustomApp, which redirects some key
 * releases, while AppDelegate decides whether the application may quit.
 */
#include "OS/Mac/WindowManager.h"

#include "OS/Mac/ChildVideoWindow.h"
#include "OS/Mac/FullscreenVideoWindow.h"
#include "OS/Mac/MouseCursor.h"
#include "OS/Mac/OpenGLTextureCache.h"
#include "OS/Mac/OpenGLUtils.h"
#include "OS/Mac/Region.h"
#include "OS/Mac/RootWindow.h"
#include "OS/Mac/StatusWindow.h"
#include "OS/iOperatingSystem.h"
#include "OS/iUtils.h"
#include "platform/AppKit/NSCursor.h"
#include "platform/AppKit/NSEvent.h"
#include "platform/AppKit/NSFontManager.h"
#include "platform/AppKit/NSWindow.h"
#include "platform/CoreGraphics/CGEvent.h"

// WindowManager ------------------------------------------------------------------------------------

WindowManager::~WindowManager()
{
   // The application does not own its delegate: take ours back when it is still in place.
   if (NSApplication* app = NSApp)
      if (app->delegate() == appDelegate_)
         app->setDelegate(nullptr);
   NSRelease(appDelegate_);
}

// Runs its steps once; later calls return at the flag, which is set only after the last step. It
// has no lock, so calls must not overlap.
void WindowManager::init()
{
   if (initialised_)
      return;
   // Comes first because the process has a single application object, whose class is settled when
   // it is made. CustomApp::sendEvent takes effect only if that object is a CustomApp.
   NSApplication* app = NSApplication::sharedApplicationOfClass<CustomApp>();
   app->setActivationPolicy(NSApplicationActivationPolicyRegular);
   appDelegate_ = new AppDelegate;
   app->setDelegate(appDelegate_);
   // Sets up the shared OpenGL context and its objects before the first window shows.
   OpenGLTextureCache::instance();
   OpenGLUtils::instance()->getBlackTexture();
   initialised_ = true;
}

Zb::Ptr<iRootWindow> WindowManager::createRootWindow()
{
   init();
   // Kept as the parent for later child video windows. A second call replaces it, and windows made
   // after that get the new one.
   rootWindow_ = Zb::Ptr<iRootWindow>(new RootWindow);
   return rootWindow_;
}

Zb::Ptr<iRootVideoWindow> WindowManager::createVideoWindowFullscreen()
{
   init();
   return Zb::Ptr<iRootVideoWindow>(new FullscreenVideoWindow());
}

// Does not call init and passes on whatever root window is stored, so createRootWindow has to come
// first.
Zb::Ptr<iChildVideoWindow> WindowManager::createVideoWindow(const XY<int>& size, const XY<int>& position)
{
   return Zb::Ptr<iChildVideoWindow>(new ChildVideoWindow(rootWindow_, size, position));
}

Zb::Ptr<iStatusWindow> WindowManager::createStatusWindow(Zb::Ptr<iStatusWindow::iContents> contents, bool flag,
                                                         bool visible)
{
   init();
   return Zb::Ptr<iStatusWindow>(new StatusWindow(contents, flag, visible));
}

Zb::Ptr<iRegion> WindowManager::createRegion(const RectVector& rects)
{
   return Zb::Ptr<iRegion>(new Region(rects));
}

void WindowManager::getAvailableFonts(FontNameSet& fonts) const
{
   // The length is passed in bytes, not characters, as fromUTF8 expects.
   for (const std::string& family : NSFontManager::sharedFontManager()->availableFontFamilies())
      fonts.insert(OS()->utils()->fromUTF8(family.c_str(), int(family.size())));
}

LightweightString<wchar_t> WindowManager::getDefaultFont() const
{
   return L"Tahoma";
}

LightweightString<wchar_t> WindowManager::getDefaultFixedWidthFont() const
{
   return L"Menlo";
}

Zb::Ptr<iMouseCursor> WindowManager::createMouseCursor(Zb::Ptr<iHostImage> image, const XY<int>& hotSpot)
{
   return MouseCursor::create(image, hotSpot);
}

Zb::Ptr<iMouseCursor> WindowManager::createMouseCursor(iMouseCursor::eStockCursor kind)
{
   return MouseCursor::create(kind);
}

// A null pointer or a cursor of another class fails the cast and leaves the current cursor as it
// is.
void WindowManager::setMouseCursor(Zb::Ptr<iMouseCursor> cursor)
{
   if (auto* ours = dynamic_cast<MouseCursor*>(cursor.get()))
      ours->makeCurrent();
}

XY<int> WindowManager::getMousePosition() const
{
   // Screen coordinates with y growing upwards from the bottom of the primary screen. The casts
   // drop the fraction towards zero: 10.9 gives 10 and -3.7 gives -3.
   const NSPoint p = NSEvent::mouseLocation();
   return XY<int>(static_cast<int>(p.x), static_cast<int>(p.y));
}

// AppKit counts these calls, so they must balance: after two hides, one show leaves the cursor
// hidden.
void WindowManager::showMouseCursor(bool show) const
{
   if (show)
      NSCursor::unhide();
   else
      NSCursor::hide();
}

void WindowManager::heartbeat() const
{
}

// Asks for the state of the keys at this moment, not for that of the event being handled. Modifier
// constants are tried first, then characters; a value in neither group gives false.
bool WindowManager::isKeyPressed(unsigned modifier) const
{
   const CGEventFlags flags = CGEventSourceFlagsState(kCGEventSourceStateHIDSystemState);
   switch (modifier) {
   case KeyEvent::eCommand:
      return flags & kCGEventFlagMaskCommand;
   case KeyEvent::eShift:
      return flags & kCGEventFlagMaskShift;
   case KeyEvent::eControl:
      return flags & kCGEventFlagMaskControl;
   case KeyEvent::eOption:
      return flags & kCGEventFlagMaskAlternate;
   default:
      break;
   }
   // A letter or digit key, by the virtual key code of its place on an ANSI keyboard.
   static const int16_t letters[26] = {0x00, 0x0B, 0x08, 0x02, 0x0E, 0x03, 0x05, 0x04, 0x22, 0x26, 0x28, 0x25, 0x2E,
                                       0x2D, 0x1F, 0x23, 0x0C, 0x0F, 0x01, 0x11, 0x20, 0x09, 0x0D, 0x07, 0x10, 0x06};
   static const int16_t digits[10] = {0x1D, 0x12, 0x13, 0x14, 0x15, 0x17, 0x16, 0x1A, 0x1C, 0x19};
   // Only lower-case letters are in range. For 'c' the index is 2, which picks code 0x08.
   if (modifier >= 'a' && modifier <= 'z')
      return CGEventSourceKeyState(kCGEventSourceStateHIDSystemState, CGKeyCode(letters[modifier - 'a']));
   if (modifier >= '0' && modifier <= '9')
      return CGEventSourceKeyState(kCGEventSourceStateHIDSystemState, CGKeyCode(digits[modifier - '0']));
   return false;
}

void WindowManager::startEventLoop()
{
   // Blocks until the application is stopped.
   NSApplication::sharedApplication()->run();
}

void WindowManager::despatchPendingEvents()
{
}

unsigned WindowManager::getCaps() const
{
   return 7;
}

// The flag set by init stays set, so a later init does not prepare the OpenGL objects again.
void WindowManager::shutdown()
{
   OpenGLUtils::shutdown();
}

// CustomApp ------------------------------------------------------------------------------------------

void CustomApp::sendEvent(NSEvent* event)
{
   // Returns even without a key window, so such a release is then dropped. Everything else takes
   // the normal route.
   if (event->type() == NSEventTypeKeyUp && (event->modifierFlags() & NSEventModifierFlagCommand)) {
      if (NSWindow* key = keyWindow())
         key->sendEvent(event);
      return;
   }
   NSApplication::sendEvent(event);
}

// AppDelegate -------------------------------------------------------------------------------------------

NSApplicationTerminateReply AppDelegate::applicationShouldTerminate(NSApplication* sender)
{
   // The list is read afresh at every step: a delegate may change it while it answers.
   for (uint16_t i = 0; i < sender->windows().size(); ++i) {
      NSWindow* window = sender->windows()[i];
      NSWindowDelegate* delegate = window->delegate();
      // The first refusal ends the quit: if the second of three windows refuses, the third is not
      // asked. A window without a delegate counts as a refusal.
      if (!delegate || !delegate->windowShouldClose(window))
         return NSTerminateCancel;
   }
   return NSTerminateNow;
}

bool AppDelegate::applicationShouldTerminateAfterLastWindowClosed(NSApplication*)
{
   // Closing the last window starts an ordinary termination, so applicationShouldTerminate still
   // has its say.
   return true;
}
