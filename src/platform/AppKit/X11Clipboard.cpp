/*
 * Trades text with the CLIPBOARD selection of an X display through one unmapped window on a
 * private connection. Copying stores the text and claims the selection; later requests from other
 * clients arrive as events and are answered from that text. Pasting runs the other way: a
 * conversion is requested, a bounded wait handles whatever else comes in, and the answer is read
 * from a property of the window. Such waits can leave events in xcb's queue, so each public call
 * that waits also schedules a drain on the main loop.
 */
#include "platform/AppKit/X11Clipboard.h"

#include "platform/AppKit/XcbConnection.h"
#include "platform/CoreFoundation/CFRunLoop.h"
#include "platform/CoreFoundation/UTF8.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <vector>
#include <xcb/xcb.h>

namespace {

// How long a paste waits for the owner's answer.
constexpr auto kAnswerBound = std::chrono::seconds(2);

// Latin-1 bytes as UTF-8.
std::string utf8OfLatin1(const std::string& latin1)
{
   std::string out;
   for (const unsigned char c : latin1) {
      if (c < 0x80) {
         // Code points up to 0xFF need at most two bytes: 0xE9 becomes 0xC0 | 3 = 0xC3, then 0x80
         // | 0x29 = 0xA9.
         out += char(c);
      } else {
         out += char(0xC0 | (c >> 6));
         out += char(0x80 | (c & 0x3F));
      }
   }
   return out;
}

// The length of the longest prefix of UTF-8 text (no longer than `size`) that ends with a
// whole character.
size_t wholeCharacters(const std::string& text, size_t size)
{
   // Steps back over at most four continuation bytes to the lead of the last character, then asks
   // whether that character fits. For 61 C3 A9 cut at 2, the lead is at 1 and expects 2 bytes
   // where 1 is left, so the result is 1; cut at 3 it fits and stays 3.
   size_t lead = size;
   while (lead > 0 && size - lead < 4 && utf8::isContinuation(static_cast<unsigned char>(text[lead - 1])))
      --lead;
   // Empty text, or continuation bytes right back to the start: there is no lead to judge by, so
   // the size stands.
   if (lead == 0)
      return size;
   --lead;
   const utf8::Run run = utf8::nextRun(text.data(), size, lead);
   return run.expected > size - lead ? lead : size;
}

} // namespace

// Held by a shared_ptr so that a drain still waiting on the main loop can find out that the
// clipboard has gone.
struct X11Clipboard::State : std::enable_shared_from_this<X11Clipboard::State>
{
   xcb_connection_t* c = nullptr;
   xcb_window_t window = 0;
   size_t maxRequestBytes = 0;
   size_t largestText = X11Clipboard::kLargestText;
   xcb_atom_t clipboard = 0, targets = 0, utf8 = 0, incr = 0, property = 0;
   bool owning = false;
   std::string text;
   std::unique_ptr<Xcb::Watch> watcher;

   ~State()
   {
      // The watch uses the connection's descriptor, so it goes before the connection closes.
      watcher.reset();
      if (c)
         xcb_disconnect(c);
   }

   xcb_atom_t atom(const char* name) { return Xcb::atom(c, name); }

   void readEvents()
   {
      while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
         handle(event);
         std::free(event);
      }
      xcb_flush(c);
      // A failed connection is not armed again.
      if (!xcb_connection_has_error(c))
         watcher->rearm();
   }

   // Events a wait read stay in the connection's queue, where the descriptor does not show
   // them: a turn of the main loop takes them.
   void scheduleDrain()
   {
      CFRunLoopPerformBlock(CFRunLoopGetMain(), kCFRunLoopDefaultMode, [weak = weak_from_this()] {
         if (auto self = weak.lock())
            self->readEvents();
      });
   }

   void handle(xcb_generic_event_t* event)
   {
      // The top bit only marks events sent by another client, so it is masked off.
      switch (event->response_type & 0x7F) {
      case XCB_SELECTION_REQUEST:
         answer(*reinterpret_cast<xcb_selection_request_event_t*>(event));
         break;
      case XCB_SELECTION_CLEAR:
         if (reinterpret_cast<xcb_selection_clear_event_t*>(event)->selection == clipboard) {
            owning = false;
            text.clear();
         }
         break;
      default:
         break;
      }
   }

   // Another client asks for the selection: the text as UTF8_STRING, or the targets there are.
   void answer(const xcb_selection_request_event_t& request)
   {
      // Clients before ICCCM 2 name no property: the target serves as one.
      const xcb_atom_t into = request.property == XCB_ATOM_NONE ? request.target : request.property;
      bool given = false;
      if (owning && request.selection == clipboard) {
         if (request.target == targets) {
            const xcb_atom_t offered[] = {targets, utf8};
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, into, XCB_ATOM_ATOM, 32, 2, offered);
            given = true;
         } else if (request.target == utf8 && text.size() + 64 <= maxRequestBytes) {
            // The text goes out in a single request, with 64 bytes kept for the request's own
            // fields; a longer text is refused.
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, into, utf8, 8, uint32_t(text.size()),
                                text.data());
            given = true;
         }
      }
      xcb_selection_notify_event_t notify{};
      notify.response_type = XCB_SELECTION_NOTIFY;
      notify.time = request.time;
      notify.requestor = request.requestor;
      notify.selection = request.selection;
      notify.target = request.target;
      // A property of None is how ICCCM says the conversion was refused; the requestor gets a
      // notification either way.
      notify.property = given ? into : xcb_atom_t(XCB_ATOM_NONE);
      xcb_send_event(c, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&notify));
      xcb_flush(c);
   }

   // A round trip to the server. Its wait may queue events, so callers schedule a drain.
   xcb_window_t owner()
   {
      xcb_get_selection_owner_reply_t* reply =
         xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, clipboard), nullptr);
      const xcb_window_t found = reply ? reply->owner : xcb_window_t(XCB_NONE);
      std::free(reply);
      return found;
   }

   // Waits (bounded) for the owner's answer to a conversion, handling what else comes; the
   // property it put the text in, or none.
   bool awaitNotify(xcb_atom_t target)
   {
      // Fixed once before the loop, so unrelated events cannot lengthen the wait.
      const auto deadline = std::chrono::steady_clock::now() + kAnswerBound;
      for (;;) {
         while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            if ((event->response_type & 0x7F) == XCB_SELECTION_NOTIFY) {
               const auto* e = reinterpret_cast<xcb_selection_notify_event_t*>(event);
               // An answer for another target, such as a late one to the previous attempt, is
               // dropped and the wait goes on.
               const bool ours = e->requestor == window && e->selection == clipboard && e->target == target;
               const bool given = e->property != XCB_ATOM_NONE;
               std::free(event);
               if (ours)
                  return given;
               continue;
            }
            handle(event);
            std::free(event);
         }
         const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
         if (left.count() <= 0 || xcb_connection_has_error(c))
            return false;
         pollfd wait{xcb_get_file_descriptor(c), POLLIN, 0};
         poll(&wait, 1, int(left.count()));
      }
   }

   std::optional<std::string> convert(xcb_atom_t target)
   {
      // Clears anything left from an earlier conversion, so what is read below belongs to this
      // one.
      xcb_delete_property(c, window, property);
      xcb_convert_selection(c, window, clipboard, target, property, XCB_CURRENT_TIME);
      xcb_flush(c);
      const bool given = awaitNotify(target);
      scheduleDrain();
      if (!given)
         return std::nullopt;
      // GetProperty counts in 32-bit units.
      const uint32_t units = uint32_t(std::min<size_t>((largestText + 3) / 4, UINT32_MAX));
      xcb_get_property_reply_t* reply =
         xcb_get_property_reply(c, xcb_get_property(c, 1, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, units), nullptr);
      std::optional<std::string> got;
      if (reply && reply->type != incr && reply->format == 8) {
         got = std::string(static_cast<const char*>(xcb_get_property_value(reply)),
                           size_t(xcb_get_property_value_length(reply)));
         // The read is rounded up to whole units: with a bound of 10 it fetches up to 12 bytes, so
         // an 11-byte text arrives complete and must still be cut.
         const size_t whole = got->size() + reply->bytes_after;
         if (whole > largestText) {
            const size_t bound = std::min(got->size(), largestText);
            // Latin-1 can be cut at any byte, UTF-8 only between characters.
            got->resize(target == utf8 ? wholeCharacters(*got, bound) : bound);
            std::printf("WindowServer: a paste of %zu bytes from another program is cut to %zu: the clipboard takes at most "
                        "%zu\n",
                        whole, got->size(), largestText);
         }
      }
      std::free(reply);
      xcb_flush(c);
      return got;
   }
};

std::unique_ptr<X11Clipboard> X11Clipboard::connect(const std::string& display, size_t largestText)
{
   auto state = std::make_shared<State>();
   state->largestText = largestText;
   int screenNumber = 0;
   // From here the state owns the connection, so every early return below closes it.
   state->c = xcb_connect(display.c_str(), &screenNumber);
   if (xcb_connection_has_error(state->c))
      return nullptr;
   auto screens = xcb_setup_roots_iterator(xcb_get_setup(state->c));
   for (int i = 0; i < screenNumber && screens.rem; ++i)
      xcb_screen_next(&screens);
   if (!screens.rem)
      return nullptr;
   // The server gives the limit in units of four bytes.
   state->maxRequestBytes = size_t(xcb_get_maximum_request_length(state->c)) * 4;
   state->window = xcb_generate_id(state->c);
   const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
   // Input-only and never mapped here: it serves just as selection owner and as the place where
   // answers are put.
   xcb_create_window(state->c, 0, state->window, screens.data->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                     XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
   state->clipboard = state->atom("CLIPBOARD");
   state->targets = state->atom("TARGETS");
   state->utf8 = state->atom("UTF8_STRING");
   state->incr = state->atom("INCR");
   state->property = state->atom("ZB_CLIPBOARD");
   // The bare pointer holds because the state owns the watch and destroys it first.
   state->watcher = std::make_unique<Xcb::Watch>(state->c, [s = state.get()] { s->readEvents(); });
   xcb_flush(state->c);
   if (xcb_connection_has_error(state->c))
      return nullptr;
   return std::unique_ptr<X11Clipboard>(new X11Clipboard(std::move(state)));
}

X11Clipboard::X11Clipboard(std::shared_ptr<State> state) : state_(std::move(state))
{
}

X11Clipboard::~X11Clipboard() = default;

void X11Clipboard::own(const std::string& utf8)
{
   State& s = *state_;
   s.text = utf8;
   s.owning = true;
   xcb_set_selection_owner(s.c, s.window, s.clipboard, XCB_CURRENT_TIME);
   xcb_flush(s.c);
}

void X11Clipboard::disown()
{
   State& s = *state_;
   if (!s.owning)
      return;
   s.owning = false;
   s.text.clear();
   // Another client may have taken the selection while its clear event is still unread; giving it
   // up then would take it from that client.
   if (s.owner() == s.window)
      xcb_set_selection_owner(s.c, XCB_NONE, s.clipboard, XCB_CURRENT_TIME);
   xcb_flush(s.c);
   s.scheduleDrain();
}

bool X11Clipboard::foreignText(std::optional<std::string>& text)
{
   State& s = *state_;
   text.reset();
   if (xcb_connection_has_error(s.c))
      return false;
   const xcb_window_t owner = s.owner();
   s.scheduleDrain();
   if (owner == XCB_NONE || owner == s.window)
      return false;
   text = s.convert(s.utf8);
   // The second attempt has its own two-second bound, so an owner that stays silent can hold the
   // caller for about four seconds.
   if (!text)
      if (std::optional<std::string> latin1 = s.convert(XCB_ATOM_STRING))
         text = utf8OfLatin1(*latin1);
   return true;
}
