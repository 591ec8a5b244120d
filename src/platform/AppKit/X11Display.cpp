/*
 * Shows the program's windows on an X server and turns the server's events into window-server
 * input. Calls on the display become X requests through one shared state, which maps each NSWindow
 * to its X window and back. Events are read on the main loop, offered to drag handling and the
 * keyboard first, then dispatched here; changes that came from the server are applied under a flag
 * so they are not echoed back. Pixels travel from backing stores, by shared memory where possible,
 * with OpenGL pictures put on top. Code that waits for a reply must schedule a drain, since the
 * wait may queue events.
 */
#include "platform/AppKit/X11Display.h"

#include "platform/AppKit/NSApplication.h"
#include "platform/AppKit/NSCursor.h"
#include "platform/AppKit/NSEvent.h"
#include "platform/AppKit/NSImage.h"
#include "platform/AppKit/NSOpenGLView.h"
#include "platform/AppKit/NSView.h"
#include "platform/AppKit/NSWindow.h"
#include "platform/AppKit/WindowServer.h"
#include "platform/AppKit/WindowServerState.h"
#include "platform/AppKit/X11Dnd.h"
#include "platform/AppKit/X11Alert.h"
#include "platform/AppKit/X11Clipboard.h"
#include "platform/AppKit/X11Keyboard.h"
#include "platform/AppKit/XcbConnection.h"
#include "platform/CoreFoundation/CFRunLoop.h"
#include "platform/OpenGL/OpenGL.h"

#include <algorithm>
#include <bitset>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>
#include <xcb/randr.h>
#include <xcb/render.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>
// The XKB header names a member `explicit`, which C++ reserves.
#define explicit xkb_explicit
#include <xcb/xkb.h>
#undef explicit

namespace {

// X's own numbers, from the protocol and the conventions of window managers.
constexpr uint32_t kIconicState = 3;
constexpr uint32_t kNormalState = 1;
constexpr uint32_t kSizeHintUSPosition = 1, kSizeHintPPosition = 4, kSizeHintMinSize = 16,
                   kSizeHintMaxSize = 32;
// Glyphs of the X cursor font (the mask glyph follows each).
constexpr uint16_t kGlyphArrow = 68, kGlyphIBeam = 152, kGlyphNotAllowed = 30, kGlyphCopy = 90,
                   kGlyphLeftRight = 108, kGlyphUpDown = 116, kGlyphNorthEastSouthWest = 12,
                   kGlyphNorthWestSouthEast = 14;
// Presses this close in time (ms) and place (pixels) count as one multiple click, as the
// platform's default double-click interval and drift allow.
constexpr uint32_t kMultiClickMs = 500;
constexpr int kMultiClickDrift = 4;
// A lag of the server's clock grown by this much (seconds) sets the clocks against each other
// afresh.
constexpr double kServerClockRestartSecs = 60;
// Pauses between attempts to reach a server that refuses the connection, doubling.
constexpr int kFirstConnectPauseMs = 25;
constexpr int kLastConnectPauseMs = 400;

// What xcb's connection error code means, for a person.
std::string connectionErrorText(int error)
{
   switch (error) {
   case XCB_CONN_ERROR:
      return "no X server answers there, or it refused the connection";
   case XCB_CONN_CLOSED_EXT_NOTSUPPORTED:
      return "the server lacks an extension the program needs";
   case XCB_CONN_CLOSED_MEM_INSUFFICIENT:
      return "out of memory";
   case XCB_CONN_CLOSED_REQ_LEN_EXCEED:
      return "a request was longer than the server takes";
   case XCB_CONN_CLOSED_PARSE_ERR:
      return "the display name cannot be read";
   case XCB_CONN_CLOSED_INVALID_SCREEN:
      return "the display has no such screen";
   case XCB_CONN_CLOSED_FDPASSING_FAILED:
      return "passing a file descriptor to the server failed";
   default:
      return "connection error " + std::to_string(error);
   }
}

// X sizes and positions are 16-bit.
constexpr CGFloat kLargestCoordinate = 32767;

// Closes the connection when its last holder goes. The display's state and each shared backing
// store hold it, so a store that outlives the display can still detach its segment.
struct Connection
{
   explicit Connection(xcb_connection_t* c) : c(c) {}
   ~Connection() { xcb_disconnect(c); }
   xcb_connection_t* const c;
};

// A backing store in a shared-memory segment the server reads from.
class SharedStore final : public BackingStore
{
public:
   SharedStore(std::shared_ptr<Connection> connection, void* memory, size_t width, size_t height,
               xcb_shm_seg_t segment)
      : BackingStore(static_cast<uint32_t*>(memory), width, height), connection_(std::move(connection)),
        memory_(memory), segment_(segment)
   {
   }
   ~SharedStore() override
   {
      // The server is told to let go first, and the flush sends that at once; then this process
      // unmaps its own side.
      xcb_shm_detach(connection_->c, segment_);
      xcb_flush(connection_->c);
      shmdt(memory_);
   }
   xcb_shm_seg_t segment() const { return segment_; }

private:
   // Keeps the connection open for the detach in the destructor.
   std::shared_ptr<Connection> connection_;
   void* memory_;
   xcb_shm_seg_t segment_;
};

// A rectangle of device pixels, rows counted from the top.
struct PixelRect
{
   int x = 0, y = 0, width = 0, height = 0;
   // A negative size counts as empty, which is how intersect reports rectangles that do not meet.
   bool empty() const { return width <= 0 || height <= 0; }
};

PixelRect intersect(PixelRect a, PixelRect b)
{
   // Rectangles apart give a size of zero or less: x 0 to 10 against x 20 to 25 gives x0 = 20, x1
   // = 10 and width -10. Callers test empty() before using the result.
   const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
   const int x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
   return PixelRect{x0, y0, x1 - x0, y1 - y0};
}

CGFloat clampCoordinate(CGFloat v)
{
   // Keeps the value within what the later casts to 16-bit or int can hold.
   return std::clamp(v, -kLargestCoordinate, kLargestCoordinate);
}

uint16_t clampSize(CGFloat v)
{
   // The lower bound is 1 because X refuses a window without width or height; an empty content is
   // therefore shown as one pixel, which configured() allows for.
   return uint16_t(std::clamp<CGFloat>(v, 1, kLargestCoordinate));
}

bool sameRect(NSRect a, NSRect b)
{
   return a.origin.x == b.origin.x && a.origin.y == b.origin.y && a.size.width == b.size.width &&
          a.size.height == b.size.height;
}

NSEventType pressType(uint8_t button)
{
   // X numbers the buttons 1 left, 2 middle, 3 right; whatever is neither 1 nor 3 counts as an
   // other button.
   return button == 1 ? NSEventTypeLeftMouseDown : button == 3 ? NSEventTypeRightMouseDown : NSEventTypeOtherMouseDown;
}

NSEventType releaseType(uint8_t button)
{
   return button == 1 ? NSEventTypeLeftMouseUp : button == 3 ? NSEventTypeRightMouseUp : NSEventTypeOtherMouseUp;
}

// Replies and errors from xcb are allocated with malloc and belong to the caller, so they are
// released with free.
template <class Reply>
using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

template <class Reply>
Owned<Reply> own(Reply* reply)
{
   return Owned<Reply>(reply, &std::free);
}

} // namespace

// The display holds this by shared_ptr, and blocks queued on the main loop hold it weakly: one
// that runs after the display has gone does nothing.
struct X11Display::State : std::enable_shared_from_this<X11Display::State>
{
   struct Shown
   {
      // Zero until create() makes the X window.
      xcb_window_t id = 0;
      // Follows the server's map and unmap events rather than our requests, so drawing and focus
      // wait until the window is really up.
      bool mapped = false;
      std::string title;
   };

   std::shared_ptr<Connection> connection;
   // The same connection as above, kept bare for the xcb calls; it owns nothing.
   xcb_connection_t* c = nullptr;
   std::string name; // the display, as DISPLAY gives it
   xcb_screen_t* screen = nullptr;
   // Whether windows can be shown at all: the root visual takes the backing store's pixels as
   // they are (32-bit words of 8-bit red, green and blue).
   bool canShow = false;
   // Set when the server has the extension, and cleared for good once attaching a segment fails,
   // as with a server on another machine.
   bool shm = false;
   xcb_gcontext_t gc = 0;
   size_t maxRequestBytes = 0;
   std::unique_ptr<X11Keyboard> keyboard;
   std::unique_ptr<X11Dnd> dnd;
   // The primary monitor's left edge and bottom in X's coordinates: the global origin.
   int originX = 0;
   // X counts rows downwards and the program upwards, so a global y is this value minus the X row.
   int originBottom = 0;

   struct Atoms
   {
      xcb_atom_t protocols, deleteWindow, wmState, changeState, netName, utf8, netState, netStateAbove, workArea,
         wmCheck, maximizedVert, maximizedHorz;
   } atoms{};

   // This map and the next are two directions of one relation: create() fills both and destroy()
   // empties both. The event code relies on a window found in one being in the other.
   std::unordered_map<NSWindow*, Shown> shown;
   std::unordered_map<xcb_window_t, NSWindow*> windows;

   std::unique_ptr<Xcb::Watch> watcher;
   bool lost = false;
   // While a change that came from the server is applied: it is not sent back.
   bool applying = false;
   // Keeps at most one drain waiting, however many round trips one turn makes.
   bool drainScheduled = false;

   // The server's clock against the uptime: the least lag between a time the server stamped
   // and the uptime when the event was read. Events are read late while the main loop is
   // busy, never early, so the least lag is the truest.
   NSTimeInterval serverClockLag = 0;
   bool serverClockKnown = false;

   // Multiple clicks.
   uint32_t lastPressTime = 0;
   uint8_t lastButton = 0;
   xcb_window_t lastPressWindow = 0;
   int lastPressX = 0, lastPressY = 0;
   NSInteger clickCount = 0;
   // Indexed by X keycode, which is 8 bits wide; a press of a key already set here is a repeat.
   std::bitset<256> keysDown;

   // Cursors.
   xcb_font_t cursorFont = 0;
   uint32_t argbFormat = 0; // RENDER's 32-bit ARGB picture format; 0 without RENDER
   std::unordered_map<uint16_t, xcb_cursor_t> glyphCursors;
   // Holds failures too, as 0. Keys are bare pointers, so cursorGone() must remove an entry when
   // its cursor goes.
   std::unordered_map<NSCursor*, xcb_cursor_t> imageCursors;
   xcb_cursor_t hiddenCursor = 0;
   xcb_cursor_t cursor = 0; // on every window now

   // OpenGL views with a new picture, taken by the main thread.
   std::mutex glLock;
   // This list and the flag below are guarded by glLock.
   std::vector<NSOpenGLView*> glFlushed;
   bool glScheduled = false;

   // Setup ------------------------------------------------------------------------------------

   xcb_atom_t atom(const char* name) { return Xcb::atom(c, name); }

   void checkVisual()
   {
      // Leaves canShow false, so windowOrderedIn() creates nothing.
      if (screen->root_depth != 24 && screen->root_depth != 32)
         return;
      bool thirtyTwoBits = false;
      const xcb_setup_t* setup = xcb_get_setup(c);
      for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
         if (f.data->depth == screen->root_depth)
            thirtyTwoBits = f.data->bits_per_pixel == 32;
      for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem; xcb_depth_next(&d))
         for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
            if (v.data->visual_id == screen->root_visual)
               canShow = thirtyTwoBits && v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR &&
                         v.data->red_mask == 0xFF0000 && v.data->green_mask == 0xFF00 && v.data->blue_mask == 0xFF;
      if (!canShow)
         std::printf("WindowServer: the X display's visual is not 24-bit true colour; windows are not shown\n");
   }

   void checkSharedMemory()
   {
      const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_shm_id);
      if (!extension || !extension->present)
         return;
      // The extension being listed is not enough: a version reply must come back as well.
      auto version = own(xcb_shm_query_version_reply(c, xcb_shm_query_version(c), nullptr));
      shm = version != nullptr;
   }

   void findArgbFormat()
   {
      const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_render_id);
      if (!extension || !extension->present)
         return;
      auto formats =
         own(xcb_render_query_pict_formats_reply(c, xcb_render_query_pict_formats(c), nullptr));
      if (!formats)
         return;
      for (auto f = xcb_render_query_pict_formats_formats_iterator(formats.get()); f.rem;
           xcb_render_pictforminfo_next(&f)) {
         const xcb_render_directformat_t& d = f.data->direct;
         // Wants alpha in the top byte, then red, green and blue, each 8 bits: the layout in which
         // imageCursor() packs its pixels.
         if (f.data->type == XCB_RENDER_PICT_TYPE_DIRECT && f.data->depth == 32 && d.alpha_shift == 24 &&
             d.alpha_mask == 0xFF && d.red_shift == 16 && d.red_mask == 0xFF && d.green_shift == 8 &&
             d.green_mask == 0xFF && d.blue_shift == 0 && d.blue_mask == 0xFF) {
            argbFormat = f.data->id;
            return;
         }
      }
   }

   struct Monitor
   {
      int x, y, width, height;
   };

   // The monitors, the primary first; the whole screen when RandR has none.
   void readScreens()
   {
      std::vector<Monitor> monitors;
      const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_randr_id);
      if (extension && extension->present) {
         auto version = own(xcb_randr_query_version_reply(c, xcb_randr_query_version(c, 1, 5), nullptr));
         // The monitors request belongs to RandR 1.5. An older server leaves the list empty, and
         // the whole screen is taken below.
         if (version && (version->major_version > 1 || version->minor_version >= 5)) {
            auto reply =
               own(xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, screen->root, 1), nullptr));
            if (reply)
               for (auto m = xcb_randr_get_monitors_monitors_iterator(reply.get()); m.rem;
                    xcb_randr_monitor_info_next(&m)) {
                  if (m.data->width == 0 || m.data->height == 0)
                     continue;
                  const Monitor monitor{m.data->x, m.data->y, m.data->width, m.data->height};
                  // Order matters: the front monitor sets the global origin just below, whatever
                  // place the server listed it in.
                  if (m.data->primary)
                     monitors.insert(monitors.begin(), monitor);
                  else
                     monitors.push_back(monitor);
               }
         }
      }
      if (monitors.empty())
         monitors.push_back(Monitor{0, 0, screen->width_in_pixels, screen->height_in_pixels});
      // With a primary monitor of 1920x1080 at (0, 0) the origin is x 0 and bottom 1080. A second
      // one of 1280x1024 at (1920, 0) then has its lower left corner at (1920, 56), as 1080 - 1024
      // = 56.
      originX = monitors.front().x;
      originBottom = monitors.front().y + monitors.front().height;
      // X has no menu bar: a monitor's visible part is what the window manager's work area
      // (its panels left out) leaves of it, the whole monitor without one.
      const Monitor area = workArea().value_or(Monitor{0, 0, screen->width_in_pixels, screen->height_in_pixels});
      const auto toGlobal = [&](const Monitor& m) {
         return NSMakeRect(m.x - originX, originBottom - (m.y + m.height), m.width, m.height);
      };
      std::vector<WindowServer::Screen> screens;
      for (const Monitor& m : monitors) {
         // The overlap of monitor and work area. With a 30-pixel panel on top of a 1920x1080
         // monitor, the area (0, 30, 1920, 1050) becomes the global rectangle (0, 0, 1920, 1050).
         // A monitor that does not meet the area counts as wholly visible.
         const int left = std::max(m.x, area.x), top = std::max(m.y, area.y);
         const int right = std::min(m.x + m.width, area.x + area.width);
         const int bottom = std::min(m.y + m.height, area.y + area.height);
         const Monitor visible = right > left && bottom > top ? Monitor{left, top, right - left, bottom - top} : m;
         screens.push_back(WindowServer::Screen{toGlobal(m), toGlobal(visible), 1});
      }
      WindowServer::setScreens(screens);
   }

   // The first desktop's work area, when a window manager publishes one.
   std::optional<Monitor> workArea()
   {
      auto reply = own(xcb_get_property_reply(
         c, xcb_get_property(c, 0, screen->root, atoms.workArea, XCB_ATOM_CARDINAL, 0, 4), nullptr));
      // Four 32-bit numbers are needed, x, y, width and height, which make 16 bytes.
      if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 16)
         return std::nullopt;
      const auto* value = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
      // The values are unsigned, so a negative one shows up as huge and is refused here too. The
      // limits also keep the sums in readScreens() well within an int.
      if (value[2] == 0 || value[3] == 0 || value[2] > 65535 || value[3] > 65535 || value[0] > 65535 || value[1] > 65535)
         return std::nullopt;
      return Monitor{int(value[0]), int(value[1]), int(value[2]), int(value[3])};
   }

   // Whether a window manager runs: it names its check window on the root.
   bool windowManagerRuns()
   {
      auto reply = own(xcb_get_property_reply(
         c, xcb_get_property(c, 0, screen->root, atoms.wmCheck, XCB_ATOM_WINDOW, 0, 1), nullptr));
      return reply && reply->format == 32 && xcb_get_property_value_length(reply.get()) >= 4;
   }

   void watch()
   {
      // The bare pointer holds because the watch is a member of this state.
      watcher = std::make_unique<Xcb::Watch>(c, [this] { readEvents(); });
   }

   // The connection ----------------------------------------------------------------------------

   // True once the server has gone; the first time, logs it and asks the process to exit the
   // way a terminal does, so the whole shut-down runs.
   bool checkLost()
   {
      if (lost)
         return true;
      if (!xcb_connection_has_error(c))
         return false;
      // Set before anything else, so the message and the signal come once and the other methods
      // stop sending.
      lost = true;
      // There is no watch yet while the display is being set up.
      if (watcher)
         watcher->stop();
      const std::string line = "WindowServer: the connection to the X display \"" + name + "\" was lost (" +
                               connectionErrorText(xcb_connection_has_error(c)) + "); asking the application to exit\n";
      std::fputs(line.c_str(), stdout);
      std::fflush(stdout);
      std::fputs(line.c_str(), stderr);
      kill(getpid(), SIGTERM);
      return true;
   }

   // Events a reply wait has read stay in the connection's queue, where the descriptor does not
   // show them: a turn of the main loop takes them.
   void scheduleDrain()
   {
      if (drainScheduled || lost)
         return;
      drainScheduled = true;
      CFRunLoopPerformBlock(CFRunLoopGetMain(), kCFRunLoopDefaultMode,
                            [weak = weak_from_this()] {
                               if (auto self = weak.lock()) {
                                  // Cleared before reading, so that an event handled in this drain
                                  // can schedule the next one when its own round trip queues more.
                                  self->drainScheduled = false;
                                  self->readEvents();
                               }
                            });
   }

   void readEvents()
   {
      if (lost)
         return;
      while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
         handle(event);
         std::free(event);
         // Handling an event runs window code, which can come back here and find the connection
         // gone; the queue is then left alone.
         if (lost)
            return;
      }
      // Sends what the handlers asked for before the watch waits for more; the watch is armed
      // again only on a live connection.
      xcb_flush(c);
      if (!checkLost())
         watcher->rearm();
   }

   // A round trip: the server has done everything asked before it.
   void sync()
   {
      // The focus itself is of no interest: any request with a reply will do, because the server
      // works through a client's requests in order.
      std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
      scheduleDrain();
   }

   // Windows ----------------------------------------------------------------------------------

   NSWindow* windowOf(xcb_window_t id) const
   {
      const auto found = windows.find(id);
      return found == windows.end() ? nullptr : found->second;
   }

   // The window's content in X's coordinates.
   void geometry(NSWindow* window, int16_t& x, int16_t& y, uint16_t& width, uint16_t& height) const
   {
      // Turns the content's lower left corner into X's upper left one. With originBottom 1080, a
      // content at (100, 200) of 640x480 goes to x 100, y 1080 - 680 = 400. configured() does the
      // reverse.
      const NSRect content = window->contentRectForFrameRect(window->frame());
      x = int16_t(clampCoordinate(content.origin.x + originX));
      y = int16_t(clampCoordinate(originBottom - (content.origin.y + content.size.height)));
      width = clampSize(content.size.width);
      height = clampSize(content.size.height);
   }

   void setTitle(Shown& entry, const std::string& title)
   {
      // windowChanged() comes here for every kind of change, so an unchanged title costs no
      // request.
      if (entry.title == title)
         return;
      entry.title = title;
      const auto length = uint32_t(title.size());
      // Written both as the newer _NET_WM_NAME and as the older WM_NAME, since window managers
      // differ in which they read.
      xcb_change_property(c, XCB_PROP_MODE_REPLACE, entry.id, atoms.netName, atoms.utf8, 8, length, title.data());
      xcb_change_property(c, XCB_PROP_MODE_REPLACE, entry.id, XCB_ATOM_WM_NAME, atoms.utf8, 8, length, title.data());
   }

   void setSizeHints(NSWindow* window, xcb_window_t id)
   {
      // WM_NORMAL_HINTS is 18 words: flags first, the least size in words 5 and 6, the greatest in
      // 7 and 8. A size counts only when its flag is set.
      uint32_t hints[18] = {};
      hints[0] = kSizeHintUSPosition | kSizeHintPPosition;
      const NSSize content = window->contentRectForFrameRect(window->frame()).size;
      NSSize min = window->minSize(), max = window->maxSize();
      // A window that cannot be resized is pinned by equal limits, so the hints must be written
      // again whenever its content size changes, as windowChanged() does.
      if (!(window->styleMask() & NSWindowStyleMaskResizable))
         min = max = content;
      // One limited side is enough here, as clampSize() turns an unset side into 1. A greatest
      // size needs both sides, since an unset one would become a limit of one pixel.
      if (min.width > 0 || min.height > 0) {
         hints[0] |= kSizeHintMinSize;
         hints[5] = clampSize(min.width);
         hints[6] = clampSize(min.height);
      }
      if (max.width > 0 && max.height > 0) {
         hints[0] |= kSizeHintMaxSize;
         hints[7] = clampSize(max.width);
         hints[8] = clampSize(max.height);
      }
      xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18,
                          hints);
   }

   Shown& create(NSWindow* window)
   {
      // Adds an empty entry for a new window; a known one already has its id and is returned as it
      // is.
      Shown& entry = shown[window];
      if (entry.id)
         return entry;
      entry.id = xcb_generate_id(c);
      int16_t x, y;
      uint16_t width, height;
      geometry(window, x, y, width, height);
      // Menus, tips and the full-screen window are borderless: the window manager leaves them be.
      const uint32_t overrideRedirect = window->styleMask() == NSWindowStyleMaskBorderless ? 1 : 0;
      const uint32_t events = XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY |
                              XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_FOCUS_CHANGE |
                              XCB_EVENT_MASK_ENTER_WINDOW | XCB_EVENT_MASK_LEAVE_WINDOW |
                              XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_BUTTON_PRESS |
                              XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE;
      // The protocol takes the values in the order of their mask bits: background,
      // override-redirect, events, cursor. A value added here must keep that order.
      const uint32_t values[] = {screen->black_pixel, overrideRedirect, events, uint32_t(cursor)};
      xcb_create_window(c, XCB_COPY_FROM_PARENT, entry.id, screen->root, x, y, width, height, 0,
                        XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                        XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK | XCB_CW_CURSOR, values);
      windows[entry.id] = window;
      dnd->windowMade(entry.id);
      setTitle(entry, window->title());
      // WM_CLASS is two strings, each ended by a zero: the instance and the class name. sizeof
      // counts the literal's own final zero, so all 12 bytes are sent.
      static const char kClass[] = "fable\0fable";
      xcb_change_property(c, XCB_PROP_MODE_REPLACE, entry.id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, sizeof kClass,
                          kClass);
      // Asks the window manager to send a message when the person closes the window, instead of
      // cutting the connection; handle() answers that message.
      xcb_change_property(c, XCB_PROP_MODE_REPLACE, entry.id, atoms.protocols, XCB_ATOM_ATOM, 32, 1,
                          &atoms.deleteWindow);
      setSizeHints(window, entry.id);
      // The state property may be written directly because the window is not mapped yet; a window
      // manager reads it when the window is first shown.
      std::vector<xcb_atom_t> states;
      if (window->level() > NSNormalWindowLevel && !overrideRedirect)
         states.push_back(atoms.netStateAbove);
      // A window that fills its screen's visible part is maximised, so that a window manager
      // fits it, its frame included, on the screen.
      if (!overrideRedirect && window->isZoomed() && windowManagerRuns()) {
         states.push_back(atoms.maximizedVert);
         states.push_back(atoms.maximizedHorz);
      }
      if (!states.empty())
         xcb_change_property(c, XCB_PROP_MODE_REPLACE, entry.id, atoms.netState, XCB_ATOM_ATOM, 32,
                             uint32_t(states.size()), states.data());
      return entry;
   }

   void destroy(NSWindow* window)
   {
      const auto found = shown.find(window);
      if (found == shown.end())
         return;
      // The X id is forgotten first, so events still on their way for this window find no NSWindow
      // and are dropped.
      windows.erase(found->second.id);
      dnd->windowGone(found->second.id);
      xcb_destroy_window(c, found->second.id);
      shown.erase(found);
   }

   // Null for a window that was never ordered in. The pointer survives other windows being added,
   // but not destroy() for this one.
   Shown* entryOf(NSWindow* window)
   {
      const auto found = shown.find(window);
      return found == shown.end() ? nullptr : &found->second;
   }

   // Pictures ---------------------------------------------------------------------------------

   // Puts rows of 32-bit pixels (`stride` bytes apart) at (x, y) of the window, in bands that
   // fit in a request.
   void putPixels(xcb_window_t id, const uint32_t* pixels, size_t stride, PixelRect rect)
   {
      // The rectangle must not be empty, as its width divides below; both callers check that.
      const size_t rowBytes = size_t(rect.width) * 4;
      // With a limit of 262140 bytes and 1000 pixels a row, (262140 - 64) / 4000 gives 65 rows a
      // band. The 64 bytes are for the request's own fields, and a band has at least one row.
      const size_t rowsPerBand = std::max<size_t>(1, (maxRequestBytes - 64) / rowBytes);
      std::vector<uint32_t> band;
      for (int top = 0; top < rect.height;) {
         const int rows = int(std::min<size_t>(rowsPerBand, size_t(rect.height - top)));
         const uint8_t* data = reinterpret_cast<const uint8_t*>(pixels) + size_t(top) * stride;
         // The request wants rows without gaps, so rows cut from a wider picture are gathered
         // first; a picture of just this width is sent from where it lies.
         if (stride != rowBytes) {
            band.resize(size_t(rect.width) * size_t(rows));
            for (int row = 0; row < rows; ++row)
               std::memcpy(band.data() + size_t(row) * size_t(rect.width), data + size_t(row) * stride, rowBytes);
            data = reinterpret_cast<const uint8_t*>(band.data());
         }
         xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, id, gc, uint16_t(rect.width), uint16_t(rows), int16_t(rect.x),
                       int16_t(rect.y + top), 0, screen->root_depth, uint32_t(rowBytes * size_t(rows)), data);
         top += rows;
      }
   }

   // The OpenGL views of the window over the rectangle (pixels of the window).
   void putOpenGLViews(NSWindow* window, xcb_window_t id, PixelRect area)
   {
      const CGFloat height = window->contentRectForFrameRect(window->frame()).size.height;
      forEachOpenGLView(window->contentView(), [&](NSOpenGLView* view, NSRect rect) {
         // View rectangles count from the bottom of the content: in a content 480 high, a view at
         // y 100 and 200 high starts at row 180. The size is the picture's own, not the view's.
         const PixelRect place{int(rect.origin.x), int(height - (rect.origin.y + rect.size.height)),
                               view->pictureWidth(), view->pictureHeight()};
         const PixelRect part = intersect(place, area);
         if (part.empty() || !view->openGLContext())
            return;
         const CGLContextObj cgl = view->openGLContext()->CGLContextObj();
         // Held while the pixels are sent, so that no thread using the context under this lock
         // replaces the picture meanwhile.
         CGLLockContext(cgl);
         // The picture may have changed size while the lock was free.
         const PixelRect now = intersect(part, PixelRect{place.x, place.y, view->pictureWidth(), view->pictureHeight()});
         // The pointer moves to the part's first pixel: with the view at (100, 50) and the part at
         // (120, 60), that is 10 rows down and 20 pixels in.
         if (!now.empty() && view->picture())
            putPixels(id, view->picture() + size_t(now.y - place.y) * size_t(view->pictureWidth()) + (now.x - place.x),
                      size_t(view->pictureWidth()) * 4, now);
         CGLUnlockContext(cgl);
      });
   }

   // Shows a rectangle of the window's backing store, and the OpenGL views over it.
   void show(NSWindow* window, PixelRect area)
   {
      Shown* entry = entryOf(window);
      const BackingStore* store = window->backingStore();
      // Nothing is drawn before the server has mapped the window; its expose event then brings the
      // content here.
      if (lost || !canShow || !entry || !entry->mapped || !store)
         return;
      // Areas from an expose or from present() may reach past the store. The cap of 32767 keeps
      // the numbers within X's 16-bit fields.
      area = intersect(area, PixelRect{0, 0, int(std::min<size_t>(store->width(), 32767)),
                                       int(std::min<size_t>(store->height(), 32767))});
      if (area.empty())
         return;
      if (const auto* shared = dynamic_cast<const SharedStore*>(store)) {
         // Only the segment's name and the coordinates travel; the server reads the memory itself,
         // some time later. That is why present() waits for it afterwards.
         xcb_shm_put_image(c, entry->id, gc, uint16_t(store->width()), uint16_t(store->height()), uint16_t(area.x),
                           uint16_t(area.y), uint16_t(area.width), uint16_t(area.height), int16_t(area.x),
                           int16_t(area.y), screen->root_depth, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, shared->segment(), 0);
      } else {
         putPixels(entry->id, store->pixels() + size_t(area.y) * store->width() + size_t(area.x),
                   store->width() * 4, area);
      }
      // Comes after the backing store, so the OpenGL pictures lie on top of it.
      putOpenGLViews(window, entry->id, area);
   }

   // Input ------------------------------------------------------------------------------------

   // The point of window coordinates (x, y from the content's top-left) in base coordinates;
   // none outside the content.
   static std::optional<NSPoint> pointIn(NSWindow* window, int x, int y)
   {
      // Columns and rows run from 0 to size - 1. In a content 480 high, row 0 gives y 480 and row
      // 479 gives y 1, so the result is never 0.
      const NSSize size = window->contentRectForFrameRect(window->frame()).size;
      if (x < 0 || y < 0 || x >= size.width || y >= size.height)
         return std::nullopt;
      return NSPoint{CGFloat(x), size.height - CGFloat(y)};
   }

   // When the person made the input that the server stamped `time` (its milliseconds), on the
   // uptime's clock: NSEvent time stamps say when an event happened, not when a busy loop came
   // to read it, so two presses keep the interval the person left between them. A lag grown by
   // more than a minute means the server's clock started again (it wraps after 49 days), and
   // the clocks are set against each other afresh.
   NSTimeInterval uptimeOf(xcb_timestamp_t time)
   {
      // If an event stamped 40.0 is read at 100.0, the lag is 60. One stamped 40.2 but read only
      // at 100.5 has a lag of 60.3; the least one stays 60 and the result is 100.2, keeping the
      // true interval of 0.2 seconds.
      const NSTimeInterval now = NSEvent::systemUptime();
      const NSTimeInterval stamped = NSTimeInterval(time) / 1000.0;
      const NSTimeInterval lag = now - stamped;
      if (!serverClockKnown || lag < serverClockLag || lag - serverClockLag > kServerClockRestartSecs) {
         serverClockLag = lag;
         serverClockKnown = true;
      }
      return stamped + serverClockLag;
   }

   void button(const xcb_button_press_event_t* e, bool press)
   {
      NSWindow* window = windowOf(e->event);
      if (!window)
         return;
      const NSEventModifierFlags flags = X11Keyboard::flagsOf(e->state);
      // Kept current even when the press itself is then dropped for lying outside the content.
      WindowServer::setModifierFlags(flags);
      std::optional<NSPoint> point = pointIn(window, e->event_x, e->event_y);
      // X reports the wheel as buttons: 4 up, 5 down, 6 left, 7 right. Buttons 4 and 6 give a step
      // of 1, 5 and 7 of -1, and 6 and 7 go to the horizontal amount. Each notch is a press and a
      // release, so only the press scrolls.
      if (e->detail >= 4 && e->detail <= 7) {
         if (press && point) {
            const CGFloat step = (e->detail == 4 || e->detail == 6) ? 1 : -1;
            WindowServer::scroll(window, *point, e->detail >= 6 ? step : 0, e->detail < 6 ? step : 0, flags,
                                 WindowServer::Delivery::Post, uptimeOf(e->time));
         }
         return;
      }
      if (press) {
         if (!point)
            return;
         // The time difference is unsigned, so it stays right when the server's clock wraps: from
         // 4294967200 to 100 is 196 ms. Time and place are measured from the previous press, not
         // the first, so a long run of clicks keeps counting.
         const bool again = e->detail == lastButton && e->event == lastPressWindow &&
                            uint32_t(e->time - lastPressTime) <= kMultiClickMs &&
                            std::abs(e->event_x - lastPressX) <= kMultiClickDrift &&
                            std::abs(e->event_y - lastPressY) <= kMultiClickDrift;
         clickCount = again ? clickCount + 1 : 1;
         lastButton = e->detail;
         lastPressWindow = e->event;
         lastPressTime = e->time;
         lastPressX = e->event_x;
         lastPressY = e->event_y;
         WindowServer::mouse(pressType(e->detail), window, *point, flags, WindowServer::Delivery::Post, clickCount,
                             uptimeOf(e->time));
         return;
      }
      // A release outside the window still ends its press: it counts at the nearest edge.
      const NSSize size = window->contentRectForFrameRect(window->frame()).size;
      // In a content 640 wide, a release at 700 counts at 639. The inner max keeps the bounds in
      // order for an empty content, for which pointIn() then gives no point and nothing is sent.
      const int x = std::clamp<int>(e->event_x, 0, std::max(0, int(size.width) - 1));
      const int y = std::clamp<int>(e->event_y, 0, std::max(0, int(size.height) - 1));
      point = pointIn(window, x, y);
      // A release carries the count of its press, so both halves of a double click say 2; a button
      // other than the last pressed counts as 1.
      if (point)
         WindowServer::mouse(releaseType(e->detail), window, *point, flags, WindowServer::Delivery::Post,
                             e->detail == lastButton ? clickCount : 1, uptimeOf(e->time));
   }

   void motion(const xcb_motion_notify_event_t* e)
   {
      NSWindow* window = windowOf(e->event);
      const std::optional<NSPoint> point = window ? pointIn(window, e->event_x, e->event_y) : std::nullopt;
      if (!point)
         return;
      // With several buttons held the move is one kind of drag: left wins over right, and right
      // over middle.
      const NSEventType type = (e->state & XCB_BUTTON_MASK_1)   ? NSEventTypeLeftMouseDragged
                               : (e->state & XCB_BUTTON_MASK_3) ? NSEventTypeRightMouseDragged
                               : (e->state & XCB_BUTTON_MASK_2) ? NSEventTypeOtherMouseDragged
                                                                : NSEventTypeMouseMoved;
      WindowServer::mouse(type, window, *point, X11Keyboard::flagsOf(e->state), WindowServer::Delivery::Post, 1,
                          uptimeOf(e->time));
   }

   // The pointer came in or went out: a move there updates the tracking areas. Leaving, the
   // move lands on the window's rim, just outside the content.
   void crossing(const xcb_enter_notify_event_t* e, bool entered)
   {
      NSWindow* window = windowOf(e->event);
      // Crossings caused by a grab starting or ending, and those into or out of a child window,
      // are not the pointer really coming or going.
      if (!window || e->mode != XCB_NOTIFY_MODE_NORMAL || e->detail == XCB_NOTIFY_DETAIL_INFERIOR)
         return;
      const NSEventModifierFlags flags = X11Keyboard::flagsOf(e->state);
      if (entered) {
         if (const std::optional<NSPoint> point = pointIn(window, e->event_x, e->event_y))
            WindowServer::mouse(NSEventTypeMouseMoved, window, *point, flags, WindowServer::Delivery::Post, 1,
                                uptimeOf(e->time));
         return;
      }
      // A leave whose point still lies in the content would look like a move inside, so it is not
      // passed on.
      if (pointIn(window, e->event_x, e->event_y))
         return;
      const NSSize size = window->contentRectForFrameRect(window->frame()).size;
      // The rim runs from -1 to the size itself: in a content 640 wide, leaving at 900 gives 640,
      // just past the last column, 639.
      const CGFloat x = std::clamp<CGFloat>(e->event_x, -1, size.width);
      const CGFloat y = std::clamp<CGFloat>(e->event_y, -1, size.height);
      WindowServer::mouse(NSEventTypeMouseMoved, window, NSPoint{x, size.height - y}, flags,
                          WindowServer::Delivery::Post, 1, uptimeOf(e->time));
   }

   void key(const xcb_key_press_event_t* e, bool press)
   {
      NSWindow* window = windowOf(e->event);
      if (!window || !keyboard)
         return;
      const std::optional<X11Keyboard::Key> key = keyboard->translate(e->detail, e->state, press);
      // The server was asked to repeat held keys as presses without releases between them, so a
      // press of a key still down can only be a repeat.
      const bool repeat = press && keysDown.test(e->detail);
      // Noted before the return for keys without a translation, so their releases are noted too.
      keysDown.set(e->detail, press);
      if (!key)
         return;
      // Modifier keys send a change of flags instead of a key event. The key's own flag is added
      // on press and taken away on release, so the flags sent describe the state after the key.
      if (key->modifierFlag) {
         NSEventModifierFlags flags = key->flags;
         if (key->modifierFlag == NSEventModifierFlagCapsLock) {
            // Caps Lock is a toggle: its press flips the flag, and its release says nothing.
            if (!press)
               return;
            flags ^= NSEventModifierFlagCapsLock;
         } else if (press) {
            flags |= key->modifierFlag;
         } else {
            flags &= ~key->modifierFlag;
         }
         WindowServer::flagsChanged(window, flags, key->keyCode, WindowServer::Delivery::Post);
         return;
      }
      // Alt+F4 closes the window, as a desktop's window manager does where one runs (and
      // then the key never comes here).
      const std::u16string f4(1, char16_t(NSF1FunctionKey + 3));
      // Caps Lock is left out of the comparison; with any other modifier beside Alt, the key is an
      // ordinary one.
      if (key->charactersIgnoringModifiers == f4 &&
          (key->flags & NSEventModifierFlagDeviceIndependentFlagsMask & ~NSEventModifierFlags(NSEventModifierFlagCapsLock)) ==
             NSEventModifierFlagOption) {
         // Holding the keys closes one window only. The return below also swallows repeats and the
         // release, so the window never sees half of the keystroke.
         if (press && !repeat)
            apply(window, [&] { window->performClose(nullptr); });
         return;
      }
      const NSEventModifierFlags flags = key->flags | (key->numericPad ? NSEventModifierFlags(NSEventModifierFlagNumericPad) : 0);
      // The numeric pad flag belongs to this one event and is kept out of the lasting modifier
      // state.
      WindowServer::setModifierFlags(key->flags);
      WindowServerState::get().noteKey(press ? NSEventTypeKeyDown : NSEventTypeKeyUp, key->keyCode);
      NSEvent* event = NSEvent::keyEventWithType(press ? NSEventTypeKeyDown : NSEventTypeKeyUp,
                                                 window->mouseLocationOutsideOfEventStream(), flags,
                                                 uptimeOf(e->time), window->windowNumber(), nullptr,
                                                 key->characters, key->charactersIgnoringModifiers, repeat,
                                                 key->keyCode);
      WindowServer::post(event);
      event->release();
   }

   // The window manager ----------------------------------------------------------------------

   // Runs a change the server made through the simulation's own call, without sending it back.
   template <class Change>
   void apply(NSWindow* window, Change change)
   {
      // The change may close the window and drop its last other reference, so it is held until the
      // call is over.
      window->retain();
      // The old value is put back rather than false, so a change applied within another leaves the
      // outer one still marked. While marked, ordering, focus and iconifying calls send nothing,
      // and windowChanged() sends only the title.
      const bool was = applying;
      applying = true;
      change();
      applying = was;
      window->release();
   }

   void configured(const xcb_configure_notify_event_t* e)
   {
      NSWindow* window = windowOf(e->window);
      if (!window)
         return;
      // Under a window manager the event's position is within its frame: ask for the root's.
      int x = e->x, y = e->y;
      if (auto place = own(xcb_translate_coordinates_reply(
             c, xcb_translate_coordinates(c, e->window, screen->root, 0, 0), nullptr))) {
         x = place->dst_x;
         y = place->dst_y;
      }
      scheduleDrain();
      if (!(window = windowOf(e->window)))
         return;
      NSRect content = window->contentRectForFrameRect(window->frame());
      // An empty content is shown as one pixel.
      if (!(content.size.width == 0 && e->width == 1))
         content.size.width = e->width;
      if (!(content.size.height == 0 && e->height == 1))
         content.size.height = e->height;
      // The reverse of geometry(): X's (100, 400) with a height of 480 and originBottom 1080 gives
      // y 1080 - 400 - 480 = 200. The height must already be the new one here.
      content.origin = NSPoint{CGFloat(x - originX), CGFloat(originBottom - y) - content.size.height};
      const NSRect frame = window->frameRectForContentRect(content);
      // The server also reports moves this program asked for; those match the frame already and
      // end here.
      if (!sameRect(frame, window->frame()))
         apply(window, [&] { window->setFrame(frame); });
   }

   void wmStateChanged(NSWindow* window, xcb_window_t id)
   {
      auto reply = own(xcb_get_property_reply(
         c, xcb_get_property(c, 0, id, atoms.wmState, atoms.wmState, 0, 2), nullptr));
      scheduleDrain();
      // Covers a property the window manager has removed, and a window that is no longer the one
      // asked about.
      if (!reply || xcb_get_property_value_length(reply.get()) < 4 || windowOf(id) != window)
         return;
      uint32_t state = 0;
      std::memcpy(&state, xcb_get_property_value(reply.get()), 4);
      // Acts only when the two sides disagree, so the notice that follows our own request changes
      // nothing. Values other than iconic and normal are ignored.
      if (state == kIconicState && !window->isMiniaturized())
         apply(window, [&] { window->miniaturize(nullptr); });
      else if (state == kNormalState && window->isMiniaturized())
         apply(window, [&] { window->deminiaturize(nullptr); });
   }

   void handle(xcb_generic_event_t* event)
   {
      // Drag handling comes first, then the keyboard; an event either of them claims goes no
      // further.
      if (dnd->handle(event))
         return;
      if (keyboard && keyboard->handle(event))
         return;
      // The top bit marks events sent by another client, as the window manager's close message is,
      // so it is masked off before comparing.
      switch (event->response_type & 0x7F) {
      case XCB_EXPOSE: {
         auto* e = reinterpret_cast<xcb_expose_event_t*>(event);
         if (NSWindow* window = windowOf(e->window))
            show(window, PixelRect{e->x, e->y, e->width, e->height});
         break;
      }
      case XCB_BUTTON_PRESS:
         button(reinterpret_cast<xcb_button_press_event_t*>(event), true);
         break;
      case XCB_BUTTON_RELEASE:
         // xcb gives presses and releases one layout, and likewise enter and leave, so one method
         // serves each pair.
         button(reinterpret_cast<xcb_button_press_event_t*>(event), false);
         break;
      case XCB_MOTION_NOTIFY:
         motion(reinterpret_cast<xcb_motion_notify_event_t*>(event));
         break;
      case XCB_ENTER_NOTIFY:
         crossing(reinterpret_cast<xcb_enter_notify_event_t*>(event), true);
         break;
      case XCB_LEAVE_NOTIFY:
         crossing(reinterpret_cast<xcb_enter_notify_event_t*>(event), false);
         break;
      case XCB_KEY_PRESS:
         key(reinterpret_cast<xcb_key_press_event_t*>(event), true);
         break;
      case XCB_KEY_RELEASE:
         key(reinterpret_cast<xcb_key_press_event_t*>(event), false);
         break;
      case XCB_FOCUS_IN: {
         auto* e = reinterpret_cast<xcb_focus_in_event_t*>(event);
         NSWindow* window = windowOf(e->event);
         // Focus that merely follows the pointer, or comes from a grab such as a window manager's
         // key shortcut starting, does not make the window key.
         if (window && e->detail != XCB_NOTIFY_DETAIL_POINTER && e->mode != XCB_NOTIFY_MODE_GRAB)
            apply(window, [&] {
               window->makeKeyWindow();
               window->makeMainWindow();
            });
         break;
      }
      case XCB_CONFIGURE_NOTIFY:
         configured(reinterpret_cast<xcb_configure_notify_event_t*>(event));
         break;
      case XCB_MAP_NOTIFY: {
         auto* e = reinterpret_cast<xcb_map_notify_event_t*>(event);
         NSWindow* window = windowOf(e->window);
         if (Shown* entry = window ? entryOf(window) : nullptr) {
            entry->mapped = true;
            // X refuses focus to a window that is not viewable, so windowBecameKey() skips
            // unmapped ones; the focus left out there is given here.
            if (window->isKeyWindow())
               xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, entry->id, XCB_CURRENT_TIME);
         }
         break;
      }
      case XCB_UNMAP_NOTIFY: {
         auto* e = reinterpret_cast<xcb_unmap_notify_event_t*>(event);
         // A window found by its id has an entry, as the two maps are kept together.
         if (NSWindow* window = windowOf(e->window))
            entryOf(window)->mapped = false;
         break;
      }
      case XCB_PROPERTY_NOTIFY: {
         auto* e = reinterpret_cast<xcb_property_notify_event_t*>(event);
         NSWindow* window = windowOf(e->window);
         if (window && e->atom == atoms.wmState)
            wmStateChanged(window, e->window);
         break;
      }
      case XCB_CLIENT_MESSAGE: {
         auto* e = reinterpret_cast<xcb_client_message_event_t*>(event);
         NSWindow* window = windowOf(e->window);
         // The message type alone is not enough: WM_PROTOCOLS carries several requests, and the
         // first word says which one.
         if (window && e->type == atoms.protocols && e->format == 32 && e->data.data32[0] == atoms.deleteWindow)
            apply(window, [&] { window->performClose(nullptr); });
         break;
      }
      default:
         break;
      }
   }

   // What drags need of the display; the state outlives its drag handling.
   X11Dnd::Host dndHost()
   {
      X11Dnd::Host h;
      h.c = c;
      h.root = screen->root;
      // The functions keep a bare pointer to this state, which owns the drag handling they are
      // given to.
      h.windowOf = [this](xcb_window_t id) { return windowOf(id); };
      h.idOf = [this](NSWindow* window) {
         const Shown* entry = entryOf(window);
         return entry ? entry->id : xcb_window_t(0);
      };
      h.pointIn = [](NSWindow* window, int x, int y) { return pointIn(window, x, y); };
      h.globalOf = [this](int x, int y) { return NSPoint{CGFloat(x - originX), CGFloat(originBottom - y)}; };
      h.dragCursor = [this](bool taken) { return glyphCursor(taken ? kGlyphCopy : kGlyphNotAllowed); };
      h.scheduleDrain = [this] { scheduleDrain(); };
      return h;
   }

   // Cursors ----------------------------------------------------------------------------------

   xcb_cursor_t glyphCursor(uint16_t glyph)
   {
      // A reference into the map, so the id made below is stored for the next call. The cursor
      // font is opened once, with the first glyph.
      xcb_cursor_t& cursor = glyphCursors[glyph];
      if (!cursor) {
         if (!cursorFont) {
            cursorFont = xcb_generate_id(c);
            xcb_open_font(c, cursorFont, 6, "cursor");
         }
         cursor = xcb_generate_id(c);
         // Glyph and following mask glyph, in black with a white edge.
         xcb_create_glyph_cursor(c, cursor, cursorFont, cursorFont, glyph, uint16_t(glyph + 1), 0, 0, 0, 0xFFFF,
                                 0xFFFF, 0xFFFF);
      }
      return cursor;
   }

   // An image cursor as an ARGB cursor; 0 when the image has no pixels or RENDER is missing.
   xcb_cursor_t imageCursor(NSCursor* ns)
   {
      const auto found = imageCursors.find(ns);
      if (found != imageCursors.end())
         return found->second;
      xcb_cursor_t made = 0;
      CGImageRef image = ns->image() ? ns->image()->CGImageForProposedRect(nullptr, nullptr, nullptr) : nullptr;
      const size_t width = image ? CGImageGetWidth(image) : 0, height = image ? CGImageGetHeight(image) : 0;
      const auto* base = image ? static_cast<const uint8_t*>(CGImageGetBaseAddress(image)) : nullptr;
      // Larger images, and images without reachable pixels, leave 0, for which cursorFor() shows
      // the arrow.
      if (argbFormat && base && width > 0 && height > 0 && width <= 256 && height <= 256) {
         const bool premultiplied = CGImageGetAlphaInfo(image) == kCGImageAlphaPremultipliedFirst;
         std::vector<uint32_t> pixels(width * height);
         for (size_t y = 0; y < height; ++y)
            for (size_t x = 0; x < width; ++x) {
               uint32_t p = 0;
               std::memcpy(&p, base + y * CGImageGetBytesPerRow(image) + x * 4, 4);
               // RENDER expects colours already multiplied by alpha. The added 127 rounds to the
               // nearest: at alpha 128, a red of 200 gives (25600 + 127) / 255 = 100.
               if (!premultiplied) {
                  const uint32_t a = p >> 24;
                  auto scale = [a](uint32_t v) { return (v * a + 127) / 255; };
                  p = (a << 24) | (scale((p >> 16) & 0xFF) << 16) | (scale((p >> 8) & 0xFF) << 8) | scale(p & 0xFF);
               }
               pixels[y * width + x] = p;
            }
         // The hot spot counts in points of the image's size.
         const NSSize size = ns->image()->size();
         // An image of 32 pixels shown at 16 points has a scale of 2, so a hot spot at 8 points
         // lies at pixel 16. It is then kept inside the picture.
         const CGFloat sx = size.width > 0 ? CGFloat(width) / size.width : 1;
         const CGFloat sy = size.height > 0 ? CGFloat(height) / size.height : 1;
         const auto hotX = uint16_t(std::clamp<CGFloat>(ns->hotSpot().x * sx, 0, CGFloat(width - 1)));
         const auto hotY = uint16_t(std::clamp<CGFloat>(ns->hotSpot().y * sy, 0, CGFloat(height - 1)));
         const xcb_pixmap_t pixmap = xcb_generate_id(c);
         xcb_create_pixmap(c, 32, pixmap, screen->root, uint16_t(width), uint16_t(height));
         const xcb_gcontext_t pixmapGc = xcb_generate_id(c);
         xcb_create_gc(c, pixmapGc, pixmap, 0, nullptr);
         xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, pixmapGc, uint16_t(width), uint16_t(height), 0, 0, 0, 32,
                       uint32_t(pixels.size() * 4), reinterpret_cast<const uint8_t*>(pixels.data()));
         const xcb_render_picture_t picture = xcb_generate_id(c);
         xcb_render_create_picture(c, picture, pixmap, argbFormat, 0, nullptr);
         made = xcb_generate_id(c);
         xcb_render_create_cursor(c, made, picture, hotX, hotY);
         // The cursor keeps what it needs, so the picture, context and pixmap it was made from can
         // go at once.
         xcb_render_free_picture(c, picture);
         xcb_free_gc(c, pixmapGc);
         xcb_free_pixmap(c, pixmap);
      }
      // A failure is kept as well, so an unusable image is not tried at every cursor change.
      imageCursors[ns] = made;
      return made;
   }

   xcb_cursor_t invisibleCursor()
   {
      if (!hiddenCursor) {
         const xcb_pixmap_t empty = xcb_generate_id(c);
         xcb_create_pixmap(c, 1, empty, screen->root, 1, 1);
         hiddenCursor = xcb_generate_id(c);
         xcb_create_cursor(c, hiddenCursor, empty, empty, 0, 0, 0, 0, 0, 0, 0, 0);
         xcb_free_pixmap(c, empty);
      }
      return hiddenCursor;
   }

   xcb_cursor_t cursorFor(NSCursor* ns)
   {
      // Hiding wins over whatever cursor is current.
      if (WindowServer::isCursorHidden())
         return invisibleCursor();
      switch (ns->stock()) {
      case NSCursor::Stock::IBeam: return glyphCursor(kGlyphIBeam);
      case NSCursor::Stock::OperationNotAllowed: return glyphCursor(kGlyphNotAllowed);
      case NSCursor::Stock::DragCopy: return glyphCursor(kGlyphCopy);
      case NSCursor::Stock::ResizeLeftRight: return glyphCursor(kGlyphLeftRight);
      case NSCursor::Stock::ResizeUpDown: return glyphCursor(kGlyphUpDown);
      case NSCursor::Stock::ResizeNorthEastSouthWest: return glyphCursor(kGlyphNorthEastSouthWest);
      case NSCursor::Stock::ResizeNorthWestSouthEast: return glyphCursor(kGlyphNorthWestSouthEast);
      case NSCursor::Stock::Arrow: return glyphCursor(kGlyphArrow);
      case NSCursor::Stock::None: break;
      }
      const xcb_cursor_t image = imageCursor(ns);
      return image ? image : glyphCursor(kGlyphArrow);
   }

   void updateCursor()
   {
      if (lost)
         return;
      const xcb_cursor_t wanted = cursorFor(NSCursor::currentCursor());
      if (wanted == cursor)
         return;
      // Remembered as well as sent: create() gives this cursor to windows made later.
      cursor = wanted;
      for (const auto& [window, entry] : shown)
         xcb_change_window_attributes(c, entry.id, XCB_CW_CURSOR, &cursor);
      xcb_flush(c);
   }

   // OpenGL views ------------------------------------------------------------------------------

   void showFlushedViews()
   {
      std::vector<NSOpenGLView*> views;
      {
         // The list is taken and the flag cleared under one hold of the lock: a flush that comes
         // later schedules a new turn. Sending happens after the lock is free, so drawing threads
         // do not wait for it.
         std::lock_guard<std::mutex> hold(glLock);
         views.swap(glFlushed);
         glScheduled = false;
      }
      for (NSOpenGLView* view : views) {
         NSWindow* window = view->window();
         Shown* entry = window ? entryOf(window) : nullptr;
         // The window may have been closed or unmapped, or the view hidden, since the flush.
         if (!entry || !entry->mapped || lost || !canShow || view->isHiddenOrHasHiddenAncestor())
            continue;
         const NSRect rect = view->convertRectToView(view->bounds(), nullptr);
         const CGFloat height = window->contentRectForFrameRect(window->frame()).size.height;
         // Draws every OpenGL view that meets this area, not just the flushed one, so overlapping
         // views keep their order.
         putOpenGLViews(window, entry->id,
                        PixelRect{int(rect.origin.x), int(height - (rect.origin.y + rect.size.height)),
                                  int(rect.size.width), int(rect.size.height)});
      }
      xcb_flush(c);
      checkLost();
   }
};

std::unique_ptr<X11Display> X11Display::connect(const char* name, std::string& why)
{
   int screenNumber = 0;
   xcb_connection_t* c = nullptr;
   // A refused connection is tried again for a moment (about 0.8 s in all): an X server
   // refuses connections while it starts and while it resets after its last client left.
   for (int pause = kFirstConnectPauseMs;; pause *= 2) {
      c = xcb_connect(name, &screenNumber);
      const int error = xcb_connection_has_error(c);
      if (!error)
         break;
      // xcb hands back a connection object even when connecting failed, and it must be released
      // before the next attempt.
      xcb_disconnect(c);
      // Pauses of 25, 50, 100, 200 and 400 ms make 775 ms over six attempts; at 800 the loop gives
      // up. Errors other than a refused connection will not pass with time, so they end it at
      // once.
      if (error != XCB_CONN_ERROR || pause > kLastConnectPauseMs) {
         why = connectionErrorText(error);
         return nullptr;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(pause));
   }
   auto state = std::make_shared<State>();
   // Owns the connection from here on, so every early return below closes it.
   state->connection = std::make_shared<Connection>(c);
   state->c = c;
   state->name = name;
   const xcb_setup_t* setup = xcb_get_setup(c);
   auto screens = xcb_setup_roots_iterator(setup);
   // The display name may choose a screen; the roots are counted forward to it.
   for (int i = 0; i < screenNumber && screens.rem; ++i)
      xcb_screen_next(&screens);
   if (!screens.rem) {
      why = connectionErrorText(XCB_CONN_CLOSED_INVALID_SCREEN);
      return nullptr;
   }
   state->screen = screens.data;
   state->maxRequestBytes = size_t(xcb_get_maximum_request_length(c)) * 4;
   state->checkVisual();
   state->checkSharedMemory();
   state->findArgbFormat();
   // May be null; key() then drops key events while the rest of the display works.
   state->keyboard = X11Keyboard::make(c);
   if (state->keyboard) {
      // Held keys repeat as presses alone, so that a repeat can be told from a new press.
      const uint32_t detectable = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
      std::free(xcb_xkb_per_client_flags_reply(
         c, xcb_xkb_per_client_flags(c, XCB_XKB_ID_USE_CORE_KBD, detectable, detectable, 0, 0, 0), nullptr));
   }
   // Filled by position, so the order must match the fields of Atoms. It comes before
   // readScreens(), which looks up the work area by one of these atoms.
   state->atoms = State::Atoms{state->atom("WM_PROTOCOLS"),     state->atom("WM_DELETE_WINDOW"),
                               state->atom("WM_STATE"),         state->atom("WM_CHANGE_STATE"),
                               state->atom("_NET_WM_NAME"),     state->atom("UTF8_STRING"),
                               state->atom("_NET_WM_STATE"),    state->atom("_NET_WM_STATE_ABOVE"),
                               state->atom("_NET_WORKAREA"),    state->atom("_NET_SUPPORTING_WM_CHECK"),
                               state->atom("_NET_WM_STATE_MAXIMIZED_VERT"),
                               state->atom("_NET_WM_STATE_MAXIMIZED_HORZ")};
   state->dnd = std::make_unique<X11Dnd>(state->dndHost());
   state->gc = xcb_generate_id(c);
   const uint32_t noExposures = 0;
   xcb_create_gc(c, state->gc, state->screen->root, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
   state->readScreens();
   // Chosen before any window exists, because create() gives it to each new one.
   state->cursor = state->cursorFor(NSCursor::currentCursor());
   state->watch();
   xcb_flush(c);
   if (const int error = xcb_connection_has_error(c)) {
      why = "the server closed the connection while it was being set up (" + connectionErrorText(error) + ")";
      return nullptr;
   }
   // Counted only once setup has succeeded; the destructor takes it back.
   ++WindowServerState::get().hostTitleBarDisplays;
   return std::unique_ptr<X11Display>(new X11Display(std::move(state)));
}

X11Display::X11Display(std::shared_ptr<State> state) : state_(std::move(state))
{
}

X11Display::~X11Display()
{
   --WindowServerState::get().hostTitleBarDisplays;
   // Destroyed one by one, because a shared backing store may still hold the connection open and
   // the windows would stay up with it.
   for (const auto& [window, entry] : state_->shown)
      xcb_destroy_window(state_->c, entry.id);
   xcb_flush(state_->c);
}

std::unique_ptr<BackingStore> X11Display::makeBackingStore(size_t width, size_t height)
{
   State& s = *state_;
   const size_t bytes = width * height * 4;
   // Falls back to ordinary memory, as do the failures below, so a window gets a store either way
   // and show() tells the two kinds apart.
   if (!s.shm || s.lost || bytes == 0)
      return DisplayBackEnd::makeBackingStore(width, height);
   const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
   if (id < 0)
      return DisplayBackEnd::makeBackingStore(width, height);
   void* memory = shmat(id, nullptr, 0);
   const xcb_shm_seg_t segment = xcb_generate_id(s.c);
   // The checked form waits for the server's verdict, so a refusal is known before the store is
   // used. The server's side is attached read-only.
   std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> error(
      memory == reinterpret_cast<void*>(-1) ? nullptr
                                            : xcb_request_check(s.c, xcb_shm_attach_checked(s.c, segment, uint32_t(id), 1)),
      &std::free);
   // Gone from the system once both sides have let go.
   shmctl(id, IPC_RMID, nullptr);
   s.scheduleDrain();
   if (memory == reinterpret_cast<void*>(-1))
      return DisplayBackEnd::makeBackingStore(width, height);
   if (error || xcb_connection_has_error(s.c)) {
      // A server on another machine cannot see our memory.
      shmdt(memory);
      // One refusal settles it: later stores use ordinary memory without asking again.
      s.shm = false;
      return DisplayBackEnd::makeBackingStore(width, height);
   }
   return std::make_unique<SharedStore>(s.connection, memory, width, height, segment);
}

void X11Display::windowOrderedIn(NSWindow* window)
{
   State& s = *state_;
   // A window ordered in by a change from the server is not sent back to it.
   if (s.lost || !s.canShow || s.applying)
      return;
   State::Shown& entry = s.create(window);
   const uint32_t above = XCB_STACK_MODE_ABOVE;
   // Raised first, then mapped, so the window appears already on top.
   xcb_configure_window(s.c, entry.id, XCB_CONFIG_WINDOW_STACK_MODE, &above);
   xcb_map_window(s.c, entry.id);
   xcb_flush(s.c);
}

// Only unmaps: the X window and its entry stay, and windowOrderedIn() shows the same one again.
void X11Display::windowOrderedOut(NSWindow* window)
{
   State& s = *state_;
   State::Shown* entry = s.entryOf(window);
   if (s.lost || !entry || s.applying)
      return;
   xcb_unmap_window(s.c, entry->id);
   xcb_flush(s.c);
}

void X11Display::windowGone(NSWindow* window)
{
   State& s = *state_;
   // Done even when the connection is lost, since the maps hold bare pointers to windows.
   s.destroy(window);
   if (!s.lost)
      xcb_flush(s.c);
}

void X11Display::windowChanged(NSWindow* window)
{
   State& s = *state_;
   State::Shown* entry = s.entryOf(window);
   if (s.lost || !entry)
      return;
   // The title goes out even while a server's change is applied; place and size do not, as they
   // came from there.
   s.setTitle(*entry, window->title());
   if (!s.applying) {
      int16_t x, y;
      uint16_t width, height;
      s.geometry(window, x, y, width, height);
      // Positions may be negative, and the request carries them as signed numbers in 32-bit words,
      // so the sign is extended: -10 is sent as 0xFFFFFFF6.
      const uint32_t values[] = {uint32_t(int32_t(x)), uint32_t(int32_t(y)), width, height};
      xcb_configure_window(s.c, entry->id,
                           XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                              XCB_CONFIG_WINDOW_HEIGHT,
                           values);
      // A window of fixed size has its content size as its limits, so they follow each change.
      s.setSizeHints(window, entry->id);
   }
   xcb_flush(s.c);
}

void X11Display::windowBecameKey(NSWindow* window)
{
   State& s = *state_;
   State::Shown* entry = s.entryOf(window);
   // An unmapped window is skipped; the map event gives it the focus if it is still key then.
   if (s.lost || !entry || !entry->mapped || s.applying)
      return;
   xcb_set_input_focus(s.c, XCB_INPUT_FOCUS_PARENT, entry->id, XCB_CURRENT_TIME);
   xcb_flush(s.c);
}

void X11Display::windowMiniaturized(NSWindow* window)
{
   State& s = *state_;
   State::Shown* entry = s.entryOf(window);
   if (s.lost || !entry || s.applying)
      return;
   // The window manager iconifies on request (ICCCM's WM_CHANGE_STATE to the root).
   xcb_client_message_event_t message{};
   message.response_type = XCB_CLIENT_MESSAGE;
   message.format = 32;
   message.window = entry->id;
   message.type = s.atoms.changeState;
   message.data.data32[0] = kIconicState;
   // Sent to the root with the substructure masks, which is where a window manager listens for
   // such requests.
   xcb_send_event(s.c, 0, s.screen->root,
                  XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                  reinterpret_cast<const char*>(&message));
   xcb_flush(s.c);
}

void X11Display::present(NSWindow* window, const std::vector<NSRect>& rects)
{
   State& s = *state_;
   State::Shown* entry = s.entryOf(window);
   if (s.lost || !entry || !entry->mapped || rects.empty())
      return;
   const CGFloat scale = window->backingScaleFactor();
   const CGFloat height = window->contentRectForFrameRect(window->frame()).size.height;
   for (const NSRect& r : rects) {
      // Edges are rounded outwards so no partly covered pixel is missed. In a content 480 high, a
      // rectangle at y 10.5 and 20 high covers rows 449.5 to 469.5, which become 449 to 470.
      const int x0 = int(std::floor(clampCoordinate(r.origin.x * scale)));
      const int y0 = int(std::floor(clampCoordinate((height - (r.origin.y + r.size.height)) * scale)));
      const int x1 = int(std::ceil(clampCoordinate((r.origin.x + r.size.width) * scale)));
      const int y1 = int(std::ceil(clampCoordinate((height - r.origin.y) * scale)));
      s.show(window, PixelRect{x0, y0, x1 - x0, y1 - y0});
   }
   // The next drawing may not change the shared memory before the server has read it.
   if (s.shm)
      s.sync();
   xcb_flush(s.c);
   s.checkLost();
}

void X11Display::openGLViewFlushed(NSOpenGLView* view)
{
   State& s = *state_;
   // Views may be flushed from drawing threads, so nothing but the list and its flag is touched
   // here; the main loop does the X work.
   std::lock_guard<std::mutex> hold(s.glLock);
   // A view flushed several times before the main loop turns is shown once, with its latest
   // picture.
   if (std::find(s.glFlushed.begin(), s.glFlushed.end(), view) == s.glFlushed.end())
      s.glFlushed.push_back(view);
   if (s.glScheduled)
      return;
   s.glScheduled = true;
   CFRunLoopPerformBlock(CFRunLoopGetMain(), kCFRunLoopDefaultMode, [weak = std::weak_ptr<State>(state_)] {
      if (auto self = weak.lock())
         self->showFlushedViews();
   });
}

void X11Display::openGLViewGone(NSOpenGLView* view)
{
   State& s = *state_;
   // Takes the view out of the queue, so the next turn of the main loop does not meet a view that
   // has gone.
   std::lock_guard<std::mutex> hold(s.glLock);
   std::erase(s.glFlushed, view);
}

void X11Display::cursorChanged()
{
   state_->updateCursor();
}

void X11Display::dragBegan(NSDraggingSession* session)
{
   if (!state_->lost)
      state_->dnd->dragBegan(session);
}

void X11Display::cursorGone(NSCursor* cursor)
{
   State& s = *state_;
   const auto found = s.imageCursors.find(cursor);
   if (found == s.imageCursors.end())
      return;
   const xcb_cursor_t gone = found->second;
   s.imageCursors.erase(found);
   if (!gone || s.lost)
      return;
   // A window still showing it keeps it until it shows another.
   if (gone == s.cursor)
      s.cursor = 0;
   xcb_free_cursor(s.c, gone);
   s.updateCursor();
}

std::optional<long> X11Display::runAlert(const NSAlert& alert)
{
   if (state_->lost)
      return std::nullopt;
   // Only the display's name is passed: the alert opens a connection of its own and leaves this
   // one's events alone.
   return X11Alert::run(state_->name, alert);
}

X11Clipboard* X11Display::clipboard()
{
   // Connected at first use and then kept. An attempt that fails leaves nothing behind, so the
   // next call tries again.
   if (!clipboard_ && !state_->lost)
      clipboard_ = X11Clipboard::connect(state_->name);
   return clipboard_.get();
}

void X11Display::pasteboardTextSet(const std::string& text)
{
   if (X11Clipboard* board = clipboard())
      board->own(text);
}

void X11Display::pasteboardCleared()
{
   // Uses the member directly: with no clipboard connected there is nothing to give up, and
   // clearing should not open a connection.
   if (clipboard_)
      clipboard_->disown();
}

bool X11Display::desktopClipboardText(std::optional<std::string>& text)
{
   X11Clipboard* board = clipboard();
   // False both when no clipboard can be reached and when no other client owns the selection;
   // `text` is reset only if the clipboard was asked.
   return board && board->foreignText(text);
}
