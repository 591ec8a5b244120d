/*
 * Runs the toolkit's event loop around one root window and keeps the process-wide state that goes
 * with it: wake-ups, added root canvases, mouse, wallpaper, fonts and cursors. glib_init publishes
 * the window, blocks in the platform's loop and withdraws the window afterwards. Other threads
 * reach the loop through wakeLoop, which posts a message to the window; runTurn then runs pending
 * calls, handles events and presents the added roots that changed. The window pointer has a lock
 * and the simple flags are atomic, while the root lists and mouse position have neither and belong
 * to the user-interface thread.
 */
#include "outside/toolkit/Glib.h"
#include "outside/toolkit/RootPaintListener.h"

#include "outside/toolkit/EventTimeServer.h"

#include "OS/iFont.h"
#include "OS/iHostImage.h"
#include "OS/iMouseCursor.h"
#include "OS/iOperatingSystem.h"
#include "OS/iRegion.h"
#include "OS/iTimer.h"
#include "OS/iUtils.h"
#include "OS/iWindowManager.h"
#include "outside/toolkit/Canvas.h"
#include "outside/toolkit/Event.h"
#include "outside/toolkit/EventHandler.h"
#include "outside/toolkit/GlibState.h"
#include "outside/toolkit/Glob.h"
#include "outside/toolkit/IconCache.h"
#include "outside/toolkit/GlibNotifier.h"
#include "outside/toolkit/MessageBase.h"
#include "outside/toolkit/RootWindowEventHandler.h"
#include "outside/toolkit/ToolkitTexts.h"
#include "outside/toolkit/UIThreadCallback.h"
#include "outside/utility/Journal.h"
#include "outside/utility/Log.h"
#include "Zb/Notifier.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <cstdio>
#include <mutex>
#include <string>

namespace {

// The root canvas's widget: the size of the root window, drawing nothing itself.
class RootGlob : public Glob
{
public:
   // The size is a placeholder until glib_init resizes the widget to the window's content area.
   RootGlob() : Glob(RootTag(), 1024, 768) {}
};

// Timer period in milliseconds, about 25 ticks a second.
constexpr unsigned kTickMs = 40;

std::atomic<GlibEventQueueHandler> queueHandler{nullptr};
std::atomic<bool> shutdownAsked{false};
// True from the posting of a wake message until noteWoken, so that many wakes in between share one
// message.
std::atomic<bool> wakePending{false};
std::atomic<unsigned> mouseButtons{0};
std::atomic<unsigned> cursorUpdates{0};
std::atomic<unsigned> paints{0};
std::atomic<void (*)()> paintListener{nullptr};
std::atomic<bool> textureChangeEnabled{true};
// A depth rather than a flag: refreshing is on again when each refresh_off has had its refresh_on.
std::atomic<int> refreshOffCount{0};
std::atomic<int> backupLevel{0};
std::atomic<int> pollMode{0};
EventHandler* dragDropHandler = nullptr;

// Added root canvases and those with changed widgets; user-interface thread.
std::vector<Canvas*>& addedRoots()
{
   static auto* roots = new std::vector<Canvas*>;
   return *roots;
}
std::vector<Canvas*>& presentWanted()
{
   static auto* roots = new std::vector<Canvas*>;
   return *roots;
}
// Null stands for the main root canvas; see glib_getMouseCanvas.
Canvas* mouseRoot = nullptr;
XY<int> mousePosition;

GenericNotifier<NotifyMsg>& mouseNotifier()
{
   static auto* notifier = new GenericNotifier<NotifyMsg>; // guards may go after static destruction began
   return *notifier;
}

// Guards the root window pointer against a wake from another thread while glib_init ends.
std::mutex& windowLock()
{
   static auto* lock = new std::mutex;
   return *lock;
}
// Not owned: glib_init holds the window and sets this back to null before letting it go.
iRootWindow* theWindow = nullptr;
// Read without the lock to make a wake cheap when there is no loop to wake.
std::atomic<bool> haveWindow{false};

Zb::Ptr<iWallpaperProvider>& wallpaperHolder()
{
   static auto* holder = new Zb::Ptr<iWallpaperProvider>;
   return *holder;
}

std::string utf8(const LightweightString<wchar_t>& text)
{
   const LightweightString<char> converted = OS()->utils()->toUTF8(text);
   return std::string(converted.c_str(), converted.size());
}

} // namespace

// Loop state ------------------------------------------------------------------------------------------

namespace GlibState {

iRootWindow* rootWindow()
{
   std::lock_guard<std::mutex> hold(windowLock());
   return theWindow;
}

void setRootWindow(iRootWindow* window)
{
   std::lock_guard<std::mutex> hold(windowLock());
   theWindow = window;
   // Kept in step with theWindow under the lock, for the lock-free test in wakeLoop.
   haveWindow = window != nullptr;
   // A wake still marked as pending from an earlier window would stop wakeLoop from posting to
   // this one.
   wakePending = false;
}

void wakeLoop()
{
   // A cheap first test; the one under the lock decides.
   if (!haveWindow.load() || wakePending.load())
      return;
   std::lock_guard<std::mutex> hold(windowLock());
   // The exchange lets one of several competing threads post. Holding the lock over the post keeps
   // glib_init from withdrawing the window between the test and the call.
   if (theWindow && !wakePending.exchange(true))
      theWindow->postUserMessage();
}

void noteWoken()
{
   // Until this is cleared, wakeLoop posts nothing further.
   wakePending = false;
}

unsigned runTurn(unsigned limit)
{
   // Deferred calls run before the turn's first event.
   runPendingCalls();
   unsigned calls = 0;
   // The body runs before the limit is tested, so even a limit of 0 or an empty queue gives one
   // pass and a result of at least 1.
   do {
      int result = 0;
      // An installed handler replaces the receive, dispatch and free below for the whole pass.
      if (GlibEventQueueHandler handler = queueHandler.load()) {
         result = handler();
      } else if (Event* event = event_receive()) {
         // Ticks sent to the main root canvas also drive the time server, after their dispatch;
         // those of other canvases do not. The event is read again for this, so it is freed last.
         result = Glob::dispatch(*event);
         if (event->type_ == eTimeTick && event->canvas_ == glib_rootcanvas())
            EventTimeServer::instance().tick();
         event_free(event);
      }
      ++calls;
      // The exit filter's answer for an allowed exit.
      if (result == 3)
         Glib::sendShutdownRequestMessage();
   } while (calls < limit && event_queue_size() > 0 && !shutdownAsked.load());
   // Presenting once after the events lets several changes to a root in one turn share one
   // presentation. This also happens when a shutdown request ends the loop early.
   presentAddedRoots();
   return calls;
}

bool isAddedRoot(const Canvas* canvas)
{
   const std::vector<Canvas*>& roots = addedRoots();
   return canvas && std::find(roots.begin(), roots.end(), canvas) != roots.end();
}

void notePresentWanted(Canvas* root)
{
   std::vector<Canvas*>& wanted = presentWanted();
   // A root is listed once, however many of its widgets changed.
   if (std::find(wanted.begin(), wanted.end(), root) == wanted.end())
      wanted.push_back(root);
}

void presentAddedRoots()
{
   std::vector<Canvas*> wanted;
   // Takes the list away before presenting, so a root noted during the walk waits for the next
   // call instead of changing the vector being walked. A root removed meanwhile is still in this
   // local copy, hence the isAddedRoot test.
   wanted.swap(presentWanted());
   for (Canvas* root : wanted)
      if (isAddedRoot(root))
         root->presentUpdatedRegions(nullptr);
}

void setMousePos(const XY<int>& position)
{
   mousePosition = position;
}

void setMouseRoot(Canvas* root, const XY<int>& position)
{
   // Stored even when the root stays the same, and before the containment calls, so that they see
   // the new position.
   mousePosition = position;
   if (root == mouseRoot)
      return;
   Canvas* before = mouseRoot;
   // Switched before either canvas is told, so glib_getMouseCanvas already gives the new root
   // during both calls. The old canvas hears of the leaving first, if it still exists.
   mouseRoot = root;
   if (before && is_good_canvas_ptr(before))
      before->handleMouseContainment(false);
   if (root)
      root->handleMouseContainment(true);
}

void noteMouseMove()
{
   mouseNotifier().issueNotification(NotifyMsg(), NotifyMsgTypeDictionary::instance().generalType());
}

void setMouseButtons(unsigned buttons)
{
   mouseButtons = buttons;
}

Zb::Ptr<iWallpaperProvider> wallpaper()
{
   return wallpaperHolder();
}

void setWallpaper(const Zb::Ptr<iWallpaperProvider>& wallpaper)
{
   forgetWallpaperImage();
   wallpaperHolder() = wallpaper;
}

Glob* rootGlob()
{
   static Glob* root = new RootGlob;
   return root;
}

void notePaint()
{
   ++paints;
   // Loaded once into a local, so a listener cleared by another thread after the test cannot turn
   // the call into one through null.
   if (void (*listener)() = paintListener.load())
      listener();
}

unsigned paintCount()
{
   return paints.load();
}

void invalidateRootRect(const Zb::Rectangle<int>& rect)
{
   iRootWindow* window = rootWindow();
   // Empty and inverted rectangles ask for no repaint, nor does anything before the window is
   // published.
   if (!window || rect.x1 <= rect.x0 || rect.y1 <= rect.y0)
      return;
   iWindowManager::RectVector rects;
   rects.push_back(rect);
   if (Zb::Ptr<iRegion> region = OS()->windowMgr()->createRegion(rects))
      window->requestRepaint(region);
}

XY<int> contentSize(const iRootWindow& window)
{
   const Zb::Rectangle<int> area = window.getUserArea();
   return XY<int>(area.x1 - area.x0, area.y1 - area.y0);
}

XY<int> contentOrigin(const iRootWindow& window)
{
   // The frame's top-left, over the title bar (the frame's part above the content).
   const XY<int> frame = window.getPosition();
   const XY<int> frameSize = window.getSize();
   const XY<int> content = contentSize(window);
   // A frame at y 100 that is 630 high around content 600 high gives y 130. The max keeps the
   // origin at the frame's top if the content is reported as the taller.
   return XY<int>(frame.x, frame.y + std::max(0, frameSize.y - content.y));
}

} // namespace GlibState

// Loop ----------------------------------------------------------------------------------------------------

GlibEventQueueHandler setGlibEventQueueHandler(GlibEventQueueHandler handler)
{
   // Returns the handler it replaces, so a caller can put that one back later.
   return queueHandler.exchange(handler);
}

GlibEventQueueHandler getGlibEventQueueHandler()
{
   return queueHandler.load();
}

// Call it on the thread that is to be the user-interface thread. It returns 0 when the event loop
// has ended, or -1 when the window could not be made, in which case the wallpaper and root canvas
// are untouched.
int glib_init(iRootWindow::InitArgs& args, Zb::Ptr<iWallpaperProvider> wallpaper)
{
   GlibState::setUIThreadToCaller();
   shutdownAsked = false;
   // The default handler is stored in the caller's args, since realize gets its handler from
   // there.
   if (!args.eventHandler)
      args.eventHandler = Zb::Ptr<iEventHandler>(new RootWindowEventHandler);

   Zb::Ptr<iRootWindow> window = OS()->windowMgr()->createRootWindow();
   if (!window || !window->realize(args)) {
      std::printf("glib_init : the root window could not be made\n");
      return -1;
   }
   GlibState::setWallpaper(wallpaper);
   glib_rootcanvas()->setWindow(window.get());
   const XY<int> size = GlibState::contentSize(*window);
   GlibState::rootGlob()->resize(size.x, size.y);
   // Published after the canvas has its window and size, because from here on other threads can
   // wake the loop.
   GlibState::setRootWindow(window.get());

   // The handler may be released by the window at its end; keep it for the call.
   const Zb::Ptr<iEventHandler> handler = args.eventHandler;
   handler->init();

   Zb::Ptr<iTimer> ticks = window->createTimer(kTickMs);
   // The first turn comes at once rather than at the first tick.
   GlibState::wakeLoop();
   OS()->windowMgr()->startEventLoop();

   // Taken down in reverse: the timer goes first, then the published pointer, so later wakes find
   // no window; the window itself is released on return.
   ticks = Zb::Ptr<iTimer>();
   GlibState::setRootWindow(nullptr);
   glib_rootcanvas()->setWindow(nullptr);
   GlibState::setWallpaper(Zb::Ptr<iWallpaperProvider>());
   return 0;
}

Canvas* glib_rootcanvas()
{
   return GlibState::rootGlob()->canvas();
}

bool glib_rootWindowIsMinimized()
{
   iRootWindow* window = GlibState::rootWindow();
   return window && window->isMinimised();
}

void glib_setRootTextureChangeEnabled(bool enabled)
{
   textureChangeEnabled = enabled;
}

bool glib_rootTextureChangeEnabled()
{
   return textureChangeEnabled.load();
}

void glib_setRootTexture(const Zb::Ptr<iWallpaperProvider>& texture, bool notify)
{
   // Without a window the texture is just stored; there is nothing to repaint yet.
   GlibState::setWallpaper(texture);
   if (iRootWindow* window = GlibState::rootWindow()) {
      const XY<int> size = GlibState::contentSize(*window);
      GlibState::invalidateRootRect(Zb::Rectangle<int>(0, 0, size.x, size.y));
   }
   if (notify)
      Glib::issueNotification(Glib::kRootTextureChangedNotification);
}

Zb::Ptr<iHostImage> glib_rootTexture()
{
   iRootWindow* window = GlibState::rootWindow();
   if (!window)
      return Zb::Ptr<iHostImage>();
   return GlibState::wallpaperImage(GlibState::contentSize(*window));
}

void glib_textureRect(Glob* glob, const Zb::Ptr<iHostImage>& texture)
{
   if (!glob || !texture)
      return;
   // The texture covers the root top-down; the widget's rectangle there is its source.
   const XY<int> size = texture->getSize();
   const int left = glob->getX();
   const int top = size.y - (glob->getY() + glob->height());
   // With a texture of 1000 by 800, a widget at (100, 50) sized 200 by 100 reads (100, 650) to
   // (300, 750). Clipping to the texture keeps a widget that hangs over the root's edge from
   // reading outside it.
   const Zb::Rectangle<int> source(std::max(left, 0), std::max(top, 0), std::min(left + glob->width(), size.x),
                                   std::min(top + glob->height(), size.y));
   // The offsets skip what clipping removed. For a widget at y -20 and 100 high over a texture 800
   // high, rows 720 to 800 remain and are drawn at y 20.
   if (source.x1 > source.x0 && source.y1 > source.y0)
      glob->drawImagePart(texture, source, source.x0 - left, glob->height() - (source.y1 - top));
}

void glib_setFileDragDropHandler(EventHandler* handler)
{
   dragDropHandler = handler;
}

EventHandler* glib_getFileDragDropHandler()
{
   return dragDropHandler;
}

unsigned getMouseClickState()
{
   return mouseButtons.load();
}

int getFontYOffset(int height, const Zb::Ptr<iFont>& font)
{
   if (!font)
      return height / 2;
   const iFont::Metrics m = iFont::Metrics::unpack(font->getMetrics());
   // Height 30 with ascent and descent adding up to 12 gives 21; with no font the answer is the
   // plain middle, 15.
   return (height + m.ascent + m.descent) / 2;
}

void refresh_off()
{
   ++refreshOffCount;
}

void refresh_on()
{
   int count = refreshOffCount.load();
   // Stops at zero, so an unmatched refresh_on does nothing; a plain decrement could leave -1,
   // which refresh_is_on would read as off. A failed exchange reloads count, and the test is made
   // again on the fresh value.
   while (count > 0 && !refreshOffCount.compare_exchange_weak(count, count - 1)) {
   }
}

bool refresh_is_on()
{
   return refreshOffCount.load() == 0;
}

int get_glob_backup_level()
{
   return backupLevel.load();
}

void set_glob_backup_level(int level)
{
   backupLevel = level;
}

int poll_get_mode()
{
   return pollMode.load();
}

void poll_set_mode(int mode)
{
   pollMode = mode;
}

namespace {

// Shows a message box with an OK button on the user-interface thread.
class ShowMessage : public iExecutableAction
{
public:
   // Keeps its own title and text, because the action may run after the caller's strings are gone.
   ShowMessage(const UIString& title, const UIString& text) : title_(title), text_(text) {}
   void execute() override
   {
      Warn* box = showWarning(title_, text_, {{UIString(ToolkitTexts::kOk), WidgetCallback()}});
      box->setIdString("Message");
   }

private:
   UIString title_;
   UIString text_;
};

// Widgets are made on the user-interface thread, so a call from another thread passes the action
// over instead of running it.
void showMessage(const UIString& title, const UIString& text)
{
   const Zb::Ptr<iExecutableAction> show(new ShowMessage(title, text));
   if (isUIThread())
      show->execute();
   else
      executeInMainThread(show);
}

} // namespace

void makeMessage(const UIString& text)
{
   // The journal and log entries are written on the calling thread, before the box is asked for.
   const std::string line = utf8(text.getString());
   Journal::record("makeMessage", {line});
   Log("Message : %s\n", line.c_str());
   showMessage(UIString(), text);
}

void makeMessage(const UIString& title, const UIString& text)
{
   const std::string t = utf8(title.getString());
   const std::string line = utf8(text.getString());
   Journal::record("makeMessage", {t, line});
   Log("Message : %s : %s\n", t.c_str(), line.c_str());
   showMessage(title, text);
}

namespace Glib {

void sendShutdownRequestMessage()
{
   // Set before the wake, so that the woken turn finds it. The flag stays set until the next
   // glib_init or resetForTesting.
   shutdownAsked = true;
   GlibState::wakeLoop();
}

bool shutdownRequested()
{
   return shutdownAsked.load();
}

void updateMouseCursor(bool force)
{
   // The platform's cursor is set every time (another may have set it meanwhile), so
   // `force` changes nothing.
   (void)force;
   ++cursorUpdates;
   const XY<int> at = glib_getMousePos();
   GlibState::showContextCursor(canvas_to_glob(canvas_pick(glib_getMouseCanvas(), at)), at);
}

unsigned mouseCursorUpdateCount()
{
   return cursorUpdates.load();
}

unsigned rootPaintCount()
{
   return GlibState::paintCount();
}

void setRootPaintListener(void (*listener)())
{
   paintListener = listener;
}

Zb::Ptr<iFont> getDefaultFont(int kind)
{
   // Fonts come from a root window; before glib_init an unrealised one serves.
   static Zb::Ptr<iFont> fonts[2];
   static Zb::Ptr<iRootWindow> fontSource;
   // Kind 0 is the font of size 12; any other kind shares the one of size 10.
   const int index = kind == 0 ? 0 : 1;
   // A font made before glib_init stays in use afterwards. A failed creation leaves the slot
   // empty, so the next call tries again.
   if (!fonts[index]) {
      iRootWindow* window = GlibState::rootWindow();
      if (!window) {
         if (!fontSource)
            fontSource = OS()->windowMgr()->createRootWindow();
         window = fontSource.get();
      }
      if (window)
         fonts[index] = window->createFont(OS()->windowMgr()->getDefaultFont(), index == 0 ? 12 : 10, 0, 0);
   }
   return fonts[index];
}

Zb::Ptr<iFont> loadFont(const LightweightString<wchar_t>& name, int size)
{
   static std::map<std::pair<std::wstring, int>, Zb::Ptr<iFont>> fonts;
   // One slot for each pair of name and size. A null name counts as empty, since std::wstring
   // cannot be built from a null pointer.
   Zb::Ptr<iFont>& font = fonts[{std::wstring(name.c_str() ? name.c_str() : L""), size}];
   if (!font) {
      iRootWindow* window = GlibState::rootWindow();
      static Zb::Ptr<iRootWindow> fontSource;
      if (!window) {
         if (!fontSource)
            fontSource = OS()->windowMgr()->createRootWindow();
         window = fontSource.get();
      }
      if (window)
         font = window->createFont(name, size, 0, 0);
      // The default font is stored in the slot too, so a name that could not be loaded is not
      // tried again on each call.
      if (!font)
         font = getDefaultFont(0);
   }
   return font;
}

unsigned runPendingCalls()
{
   return GlibState::runPendingCalls();
}

unsigned runTurn(unsigned limit)
{
   return GlibState::runTurn(limit);
}

void resetForTesting()
{
   // Clears the loop, event, refresh and button state. The mouse root and position, added roots,
   // wallpaper, cursor, fonts and paint listener keep their values.
   shutdownAsked = false;
   queueHandler = nullptr;
   event_queue_clear();
   GlibState::clearPendingCalls();
   refreshOffCount = 0;
   backupLevel = 0;
   pollMode = 0;
   mouseButtons = 0;
   dragDropHandler = nullptr;
   textureChangeEnabled = true;
}

} // namespace Glib

void glib_addRootWindow(Canvas* canvas, const Zb::Ptr<iEventHandler>& handler)
{
   // Adding a canvas twice has no effect, not even on the handler passed the second time.
   if (!canvas || GlibState::isAddedRoot(canvas))
      return;
   addedRoots().push_back(canvas);
   // A handler of another type is not told of the canvas, which is added all the same.
   if (const Zb::Ptr<RootWindowEventHandler> rootHandler = Zb::dynamicCast<RootWindowEventHandler>(handler))
      rootHandler->setRootCanvas(canvas);
}

void glib_removeRootWindow(Canvas* canvas)
{
   // Call this before the canvas is destroyed: both lists and mouseRoot hold bare pointers, and
   // isAddedRoot vouches for a canvas by its presence in the list alone.
   std::vector<Canvas*>& roots = addedRoots();
   roots.erase(std::remove(roots.begin(), roots.end(), canvas), roots.end());
   std::vector<Canvas*>& wanted = presentWanted();
   wanted.erase(std::remove(wanted.begin(), wanted.end(), canvas), wanted.end());
   if (mouseRoot == canvas)
      mouseRoot = nullptr;
}

Canvas* glib_getMouseCanvas()
{
   return mouseRoot ? mouseRoot : glib_rootcanvas();
}

XY<int> glib_getMousePos()
{
   return mousePosition;
}

namespace Glib {

void noteWindowServerMouse(const Zb::Ptr<iObject>& mouseEvent)
{
   // Shares its notifier and message type with noteMouseMove, so a listener gets both kinds: this
   // message carries the mouse event, that one is empty.
   mouseNotifier().issueNotification(NotifyMsg(LightweightString<char>(), mouseEvent),
                                     NotifyMsgTypeDictionary::instance().generalType());
}

Zb::Ptr<Zb::Guard> addMouseListener(const Zb::Ptr<iCallbackBase<int, NotifyMsg>>& callback)
{
   return mouseNotifier().addListener(callback, NotifyMsgTypeDictionary::instance().generalType());
}

} // namespace Glib

void deleteAllGlobs(bool flag, Canvas* canvas)
{
   Journal::record("deleteAllGlobs", {flag ? "1" : "0"});
   Canvas* root = canvas ? canvas : glib_rootcanvas();
   // Collected first, because deleting a widget while walking would break the sibling chain. The
   // walk covers the root's direct children, last to first, and leaves out the indestructible
   // ones.
   std::vector<Glob*> doomed;
   for (Canvas* child = root->lastChild(); child; child = child->prevSibling())
      if (Glob* glob = canvas_to_glob(child); glob && !glob->isIndestructible())
         doomed.push_back(glob);
   // One widget's deletion may take others (its own windows) with it.
   for (Glob* glob : doomed)
      if (is_good_glob_ptr(glob))
         delete glob;
}

void defer(const Zb::Ptr<iExecutableAction>& action)
{
   executeInMainThread(action);
}

namespace Glib {

UpdateDeferrer::UpdateDeferrer(Canvas*)
{
   // Works on the shared depth count, so deferrers may nest and refreshing is off for the whole
   // toolkit, not for one canvas.
   refresh_off();
}

UpdateDeferrer::~UpdateDeferrer()
{
   refresh_on();
}

} // namespace Glib

XY<int> glib_getPosForWindow(const XY<int>& size)
{
   const int rootWidth = glib_getRootWindowWidth();
   const int rootHeight = glib_getRootWindowHeight();
   // A window of 800 by 600 in a root of 1920 by 1080 goes to (560, 240). One larger than the root
   // starts at 0 instead of a negative position.
   return XY<int>(std::max(0, (rootWidth - size.x) / 2), std::max(0, (rootHeight - size.y) / 2));
}

// Mouse context and cursors ---------------------------------------------------------------------------

namespace {
std::atomic<bool> mouseContextOn{true};
std::atomic<int> cursorNumber{0};

// The toolkit's cursors drawn from icons, with their hot spots (from the image's top-left
// corner), and those that are the platform's own shapes; every other number is the arrow.
struct ImageCursor
{
   int number;
   const wchar_t* file;
   int hotX, hotY;
};
constexpr ImageCursor kImageCursors[] = {
   {GlibCursor::kPointingHand, L"pointing-hand.png", 5, 0}, // the fingertip
   {GlibCursor::kPicker, L"eyedropper.png", 1, 18},         // the dropper's tip
};
struct StockCursor
{
   int number;
   iMouseCursor::eStockCursor kind;
};
constexpr StockCursor kStockCursors[] = {
   {GlibCursor::kIBeam, iMouseCursor::eIBeam},
   {GlibCursor::kResizeLeftRight, iMouseCursor::eSizeWE},
   {GlibCursor::kResizeUpDown, iMouseCursor::eSizeNS},
};

// The window manager's cursor for a number, made once (an image cursor once per icon path).
Zb::Ptr<iMouseCursor> cursorShape(int number)
{
   iWindowManager* windows = OS()->windowMgr();
   for (const StockCursor& c : kStockCursors) {
      if (c.number != number)
         continue;
      static auto* stock = new std::map<int, Zb::Ptr<iMouseCursor>>;
      Zb::Ptr<iMouseCursor>& shape = (*stock)[number];
      // Creation is tried again on a later call if it gave no cursor.
      if (!shape)
         shape = windows->createMouseCursor(c.kind);
      return shape;
   }
   for (const ImageCursor& c : kImageCursors) {
      if (c.number != number)
         continue;
      static auto* images = new std::map<std::wstring, Zb::Ptr<iMouseCursor>>;
      // Resolved on each call and used as the key, so a change of the icon's path leads to a new
      // cursor instead of the one made from the old file.
      const LightweightString<wchar_t> path = getIconPath(c.file);
      Zb::Ptr<iMouseCursor>& shape = (*images)[std::wstring(path.c_str() ? path.c_str() : L"")];
      if (!shape)
         if (const Zb::Ptr<iHostImage> image = IconCache::instance()->getIcon(path, 0))
            shape = windows->createMouseCursor(image, XY<int>(c.hotX, c.hotY));
      if (shape)
         return shape;
      break; // a missing icon: the arrow
   }
   // Reached by numbers in neither table and by image cursors whose icon gave no shape; made on
   // first need.
   static auto* arrow = new Zb::Ptr<iMouseCursor>(windows->createMouseCursor(iMouseCursor::eStockCursor(0)));
   return *arrow;
}

} // namespace

void GlibState::showContextCursor(Glob* under, const XY<int>& rootPoint)
{
   // With the logic off, the cursor stays as it was last set.
   if (!glib_mouseContextLogicEnabled())
      return;
   const bool widget = under && is_good_glob_ptr(under);
   // Root point (130, 60) over a widget at (100, 50) becomes its own point (30, 10). With no live
   // widget under the mouse, cursor 0 is set.
   glib_setCursor(widget ? under->contextCursor(XY<int>(rootPoint.x - under->getX(), rootPoint.y - under->getY())) : 0);
}

void glib_enableMouseContextLogic(bool enable)
{
   mouseContextOn = enable;
}

bool glib_mouseContextLogicEnabled()
{
   return mouseContextOn.load();
}

void glib_setCursor(int cursor)
{
   // Stored even when there is no window to show it, so glib_getCursor gives the number last asked
   // for.
   cursorNumber = cursor;
   if (!glib_rootcanvas()->getWindow())
      return;
   if (const Zb::Ptr<iMouseCursor> shape = cursorShape(cursor))
      OS()->windowMgr()->setMouseCursor(shape);
}

int glib_getCursor()
{
   return cursorNumber.load();
}

LightweightString<wchar_t> glib_getCursorFile(int cursor)
{
   for (const ImageCursor& c : kImageCursors)
      if (c.number == cursor)
         return c.file;
   // The platform's own shapes and unknown numbers have no file.
   return {};
}

// Mouse containment -------------------------------------------------------------------------------

namespace Glib {

MouseContainmentManager::MouseContainmentManager() = default;

MouseContainmentManager::~MouseContainmentManager() = default;

void MouseContainmentManager::setCanvas(Canvas* canvas)
{
   Glob* glob = canvas ? canvas_to_glob(canvas) : nullptr;
   canvas_ = glob ? canvas : nullptr;
   // The stamp identifies the widget itself, which a bare canvas pointer cannot do. A canvas
   // without a widget is stored as none.
   stamp_ = glob ? glob->idStamp() : IdStamp();
}

Canvas* MouseContainmentManager::getCanvas() const
{
   // The pointer is checked before it is used to reach the widget, as the canvas may have been
   // destroyed since setCanvas.
   if (!canvas_ || !is_good_canvas_ptr(canvas_))
      return nullptr;
   Glob* glob = canvas_to_glob(canvas_);
   // A new widget may occupy the old address; its differing stamp makes the answer null instead of
   // the wrong canvas.
   return glob && is_good_glob_ptr(glob) && glob->idStamp() == stamp_ ? canvas_ : nullptr;
}

} // namespace Glib
