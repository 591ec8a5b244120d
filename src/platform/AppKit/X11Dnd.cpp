/*
 * Carries file drags between the simulated windows and other X clients by the XDND protocol, in
 * both directions. For a drag coming in, the source's messages fill `in`: enter opens it, position
 * asks for the file list and drives the view under the pointer, and the drop is delivered once
 * both drop and list have come. For a drag going out, began grabs the pointer and owns the drag
 * selection, moved finds the target, and released leads to a drop, a leave or an ending inside the
 * application. Both share one connection, and calls that wait for a reply or run view code are
 * followed by a fresh check that the drag still exists.
 */
#include "platform/AppKit/X11Dnd.h"

#include "platform/AppKit/NSDragging.h"
#include "platform/AppKit/NSPasteboard.h"
#include "platform/AppKit/NSView.h"
#include "platform/AppKit/NSWindow.h"
#include "platform/AppKit/WindowServer.h"
#include "platform/AppKit/WindowServerState.h"
#include "platform/CoreFoundation/CFRunLoop.h"
#include "platform/Foundation/NSURL.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

// The protocol version this side speaks, and the oldest it takes.
constexpr uint32_t kVersion = 5;
constexpr uint32_t kOldestVersion = 3;
// The longest list a drop may bring, in bytes.
constexpr uint32_t kLongestList = 1 << 20;
// How long a drag out waits at the release for a target that does not answer.
constexpr CFTimeInterval kTargetPatience = 5;
// Windows nested deeper than this under the root are not searched for an aware one.
constexpr int kDeepestSearch = 8;

// xcb hands out replies allocated with malloc, so free is the deleter; a null reply is fine, since
// unique_ptr does not call its deleter on null.
template <class Reply>
using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

template <class Reply>
Owned<Reply> own(Reply* reply)
{
   return Owned<Reply>(reply, &std::free);
}

// The value 0 to 15 of one hex digit in either case, or -1, which localPath takes as a broken
// escape.
int hexValue(char c)
{
   if (c >= '0' && c <= '9')
      return c - '0';
   if (c >= 'a' && c <= 'f')
      return c - 'a' + 10;
   if (c >= 'A' && c <= 'F')
      return c - 'A' + 10;
   return -1;
}

// Only the text is folded to lower case, so the prefix must be given in lower case or its capitals
// can never match.
bool startsWithNoCase(const std::string& text, const char* prefix)
{
   const size_t n = std::strlen(prefix);
   if (text.size() < n)
      return false;
   for (size_t i = 0; i < n; ++i)
      if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
         return false;
   return true;
}

// The buffer starts zeroed and its last byte is withheld from gethostname, so the name is
// terminated even when it is cut. A failure gives an empty string, which matches no host named in
// an address.
std::string hostName()
{
   char name[256] = {};
   if (gethostname(name, sizeof name - 1) != 0)
      return {};
   return name;
}

// The local path of one file address; none when it is not one.
std::optional<std::string> localPath(const std::string& uri)
{
   if (!startsWithNoCase(uri, "file:"))
      return std::nullopt;
   std::string rest = uri.substr(5);
   // After "//" comes the host, up to the next slash. "//localhost/tmp/a" splits into "localhost"
   // and "/tmp/a"; with no further slash there is no path, and the address is refused.
   if (rest.rfind("//", 0) == 0) {
      const size_t slash = rest.find('/', 2);
      if (slash == std::string::npos)
         return std::nullopt;
      const std::string host = rest.substr(2, slash - 2);
      if (!host.empty() && host != "localhost" && host != hostName())
         return std::nullopt;
      rest = rest.substr(slash);
   }
   // A raw '#' would begin a fragment, which no file path has; a '#' within a file name arrives as
   // "%23" and is decoded below.
   if (rest.empty() || rest[0] != '/' || rest.find('#') != std::string::npos)
      return std::nullopt;
   // An address holds no raw control characters.
   if (std::any_of(rest.begin(), rest.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }))
      return std::nullopt;
   std::string path;
   for (size_t i = 0; i < rest.size(); ++i) {
      if (rest[i] != '%') {
         path += rest[i];
         continue;
      }
      // Both digits must lie within the string, so an address ending in "%4" is refused rather
      // than read past its end. "%20" gives 2 * 16 + 0 = 32, a space.
      if (i + 2 >= rest.size() || hexValue(rest[i + 1]) < 0 || hexValue(rest[i + 2]) < 0)
         return std::nullopt;
      // Escaped, a control character is refused as a raw one is.
      const unsigned char c = static_cast<unsigned char>(hexValue(rest[i + 1]) * 16 + hexValue(rest[i + 2]));
      if (c < 0x20 || c == 0x7F)
         return std::nullopt;
      path += char(c);
      i += 2;
   }
   return path;
}

// A message with zeroed data: senders fill just the fields they need, and the others go out as 0.
// Format 32 means five 32-bit values, which clientMessage also demands of what it receives.
xcb_client_message_event_t message(xcb_window_t window, xcb_atom_t type)
{
   xcb_client_message_event_t m{};
   m.response_type = XCB_CLIENT_MESSAGE;
   m.format = 32;
   m.window = window;
   m.type = type;
   return m;
}

} // namespace

// All the state of both directions. `in` and `out` are independent of each other, and an empty
// optional means no such drag is running.
struct X11Dnd::State
{
   Host host;

   struct Atoms
   {
      xcb_atom_t aware, enter, position, status, leave, drop, finished, selection, typeList, actionCopy, actionMove,
         actionLink, actionPrivate, uriList, targets, incr, property;
   } atoms{};

   // A drag of another client over our windows.
   struct Incoming
   {
      // The source and target together identify the drag: messages that differ in either are
      // ignored (fromSource).
      xcb_window_t source = 0;
      xcb_window_t target = 0; // our window it is over
      uint32_t version = 0;
      bool offersFiles = false;
      // Keeps the list from being requested twice, as positions keep coming while the answer is on
      // its way.
      bool listAsked = false;
      // True once an answer came, even a failed one; with `paths` empty it means that there is
      // nothing to take and the drag is refused.
      bool listKnown = false;
      std::vector<std::string> paths;
      // Set when the drop comes before the list, so that listArrived knows it has to deliver.
      bool dropped = false;
      std::unique_ptr<DragOver> over;
   };
   std::optional<Incoming> in;

   // Our drag over the display.
   struct Outgoing
   {
      NSDraggingSession* session = nullptr; // retained
      xcb_window_t window = 0;             // ours: the grab, the selection owner, the source
      std::string list;
      xcb_atom_t action = 0;
      xcb_window_t target = 0; // the aware window under the pointer
      bool ours = false;       // it is one of our windows
      uint32_t version = 0;
      // One position is outstanding at a time. Moves made meanwhile set only `moveWaiting`, and
      // the latest point goes out when the status comes.
      bool waitingForStatus = false;
      bool moveWaiting = false;
      bool taken = false; // the target's last status accepted
      // From here on the pointer grab is given up and motion no longer steers the drag; what
      // remains is the exchange with the target.
      bool released = false;
      bool dropped = false;
      int x = 0, y = 0;
      uint32_t time = XCB_CURRENT_TIME;
      CFRunLoopTimerRef patience = nullptr;
   };
   std::optional<Outgoing> out;

   explicit State(Host h) : host(std::move(h))
   {
      // The names and the slots below are matched by index, so an atom added to one must be added
      // at the same place in the other.
      const char* names[] = {"XdndAware",      "XdndEnter",        "XdndPosition",      "XdndStatus",
                             "XdndLeave",      "XdndDrop",         "XdndFinished",      "XdndSelection",
                             "XdndTypeList",   "XdndActionCopy",   "XdndActionMove",    "XdndActionLink",
                             "XdndActionPrivate", "text/uri-list", "TARGETS",           "INCR",
                             "_ZB_XDND_LIST"};
      // All requests are sent before the first reply is awaited, which costs about one round trip
      // instead of one for each name. A name that gets no reply becomes XCB_ATOM_NONE.
      xcb_intern_atom_cookie_t cookies[std::size(names)];
      for (size_t i = 0; i < std::size(names); ++i)
         cookies[i] = xcb_intern_atom(host.c, 0, uint16_t(std::strlen(names[i])), names[i]);
      xcb_atom_t* slots[] = {&atoms.aware,      &atoms.enter,     &atoms.position,   &atoms.status,
                             &atoms.leave,      &atoms.drop,      &atoms.finished,   &atoms.selection,
                             &atoms.typeList,   &atoms.actionCopy, &atoms.actionMove, &atoms.actionLink,
                             &atoms.actionPrivate, &atoms.uriList, &atoms.targets,   &atoms.incr,
                             &atoms.property};
      for (size_t i = 0; i < std::size(names); ++i) {
         auto reply = own(xcb_intern_atom_reply(host.c, cookies[i], nullptr));
         *slots[i] = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
      }
   }

   ~State()
   {
      // Views hear the incoming drag leave, and the outgoing one gives back its grab, selection,
      // timer and session, while the host is still there to serve them.
      forgetIncoming();
      if (out)
         forgetOutgoing();
   }

   void send(xcb_window_t to, const xcb_client_message_event_t& m)
   {
      xcb_send_event(host.c, 0, to, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&m));
      xcb_flush(host.c);
   }

   // An action that is none of the three named here, including no action at all, counts as a copy.
   NSDragOperation operationOf(xcb_atom_t action) const
   {
      if (action == atoms.actionMove)
         return NSDragOperationMove;
      if (action == atoms.actionLink)
         return NSDragOperationLink;
      if (action == atoms.actionPrivate)
         return NSDragOperationPrivate;
      return NSDragOperationCopy;
   }

   // XDND names one action, while the mask may hold several, so the first match wins: copy, then
   // move, then link. A mask of move and link gives XdndActionMove; an empty mask gives no action.
   xcb_atom_t actionOf(NSDragOperation operation) const
   {
      if (operation & NSDragOperationCopy)
         return atoms.actionCopy;
      if (operation & NSDragOperationMove)
         return atoms.actionMove;
      if (operation & NSDragOperationLink)
         return atoms.actionLink;
      return operation ? atoms.actionPrivate : xcb_atom_t(XCB_ATOM_NONE);
   }

   // The point of X's screen in the window's base coordinates.
   std::optional<NSPoint> pointOver(xcb_window_t id, NSWindow* window, int x, int y)
   {
      auto place = own(xcb_translate_coordinates_reply(
         host.c, xcb_translate_coordinates(host.c, host.root, id, int16_t(x), int16_t(y)), nullptr));
      // Waiting for a reply can pull events off the socket into xcb's own queue, where the
      // descriptor no longer announces them. That is why a drain is scheduled after the round
      // trips in this file that can happen during a drag.
      host.scheduleDrain();
      if (!place)
         return std::nullopt;
      return host.pointIn(window, place->dst_x, place->dst_y);
   }

   // Drops in ----------------------------------------------------------------------------------

   void enter(const xcb_client_message_event_t* e)
   {
      // The top byte holds the source's protocol version. 0x05000001 means version 5, with bit 0
      // saying that more than three types are offered.
      const uint32_t version = e->data.data32[1] >> 24;
      if (!host.windowOf(e->window) || version < kOldestVersion)
         return;
      // A source that vanished without a leave may have left a drag behind; its view must hear it
      // go before the new one takes its place.
      forgetIncoming();
      Incoming drag;
      drag.source = e->data.data32[0];
      drag.target = e->window;
      drag.version = std::min(version, kVersion);
      // Up to three types travel in the message itself. With bit 0 set the full list is read from
      // the source window instead, up to 256 atoms; if that read fails, the three from the message
      // stand.
      std::vector<xcb_atom_t> types(e->data.data32 + 2, e->data.data32 + 5);
      if (e->data.data32[1] & 1) {
         auto reply = own(xcb_get_property_reply(
            host.c, xcb_get_property(host.c, 0, drag.source, atoms.typeList, XCB_ATOM_ATOM, 0, 256), nullptr));
         host.scheduleDrain();
         if (reply && reply->format == 32) {
            const auto* listed = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
            types.assign(listed, listed + xcb_get_property_value_length(reply.get()) / 4);
         }
      }
      drag.offersFiles = std::find(types.begin(), types.end(), atoms.uriList) != types.end();
      drag.over = std::make_unique<DragOver>(nullptr, NSDragOperationCopy);
      in = std::move(drag);
   }

   // The drag is over our windows no more: the view under it hears it leave.
   void forgetIncoming()
   {
      if (!in)
         return;
      dragLeft(*in->over);
      in.reset();
   }

   bool fromSource(const xcb_client_message_event_t* e) const
   {
      return in && in->source == e->data.data32[0] && in->target == e->window;
   }

   // The answer comes later as a SelectionNotify, handled by listArrived, with the data in a
   // property on our target window. The time is the one the source gave, as the selection's owner
   // may compare it with when it took ownership.
   void askForList(uint32_t time)
   {
      in->listAsked = true;
      xcb_convert_selection(host.c, in->target, atoms.selection, atoms.uriList, atoms.property, time);
      xcb_flush(host.c);
   }

   void status(bool accept, NSDragOperation operation)
   {
      xcb_client_message_event_t m = message(in->source, atoms.status);
      m.data.data32[0] = in->target;
      // An accepting status carries 3 and a refusing one 2. The rectangle fields stay zero, so no
      // area is named in which the source could keep silent.
      m.data.data32[1] = (accept ? 1u : 0u) | 2u; // bit 1: every move is to be told
      m.data.data32[4] = accept ? actionOf(operation) : xcb_atom_t(XCB_ATOM_NONE);
      send(in->source, m);
   }

   void position(const xcb_client_message_event_t* e)
   {
      if (!fromSource(e))
         return;
      NSWindow* window = host.windowOf(e->window);
      // The root position is packed as x in the high half and y in the low half: 0x01F40064 is x
      // 500, y 100.
      const int x = int(e->data.data32[2] >> 16), y = int(e->data.data32[2] & 0xFFFF);
      const uint32_t time = e->data.data32[3];
      // Copy is always allowed, as the files are only read from the list; the action that the
      // source asks for is added to it.
      in->over->mask = NSDragOperationCopy | operationOf(e->data.data32[4]);
      // The list is requested at the first position because the enter message carries no timestamp
      // for the conversion.
      if (in->offersFiles && !in->listAsked)
         askForList(time);
      const std::optional<NSPoint> point = pointOver(e->window, window, x, y);
      if (!in)
         return; // the drag went while the reply was awaited
      NSDragOperation taken = NSDragOperationNone;
      // Until the list is known the view is asked as if files were coming. Once it is known to
      // hold no usable path, the drag is treated as having left, and the source is told no.
      if (point && in->offersFiles && !(in->listKnown && in->paths.empty()))
         taken = dragMoved(*in->over, window, *point);
      else
         dragLeft(*in->over);
      status(taken != NSDragOperationNone, taken);
   }

   void finish(bool performed)
   {
      xcb_client_message_event_t m = message(in->source, atoms.finished);
      m.data.data32[0] = in->target;
      // The result and action fields belong to version 5. For older sources they stay zero, and
      // the message says only that the data is no longer needed.
      if (in->version >= 5) {
         m.data.data32[1] = performed ? 1 : 0;
         m.data.data32[2] = performed ? atoms.actionCopy : xcb_atom_t(XCB_ATOM_NONE);
      }
      send(in->source, m);
   }

   void leave(const xcb_client_message_event_t* e)
   {
      if (fromSource(e))
         forgetIncoming();
   }

   // The drop needs a view that accepted under the current mask, and the list. If the list was
   // requested but has not come, nothing happens here: `dropped` is set and listArrived delivers.
   // If it was never requested, the drop's own time serves for asking now.
   void drop(const xcb_client_message_event_t* e)
   {
      if (!fromSource(e))
         return;
      in->dropped = true;
      if (!in->over->destination || !(in->over->answered & in->over->mask)) {
         finish(false);
         forgetIncoming();
      } else if (in->listKnown) {
         deliver();
      } else if (!in->listAsked) {
         askForList(e->data.data32[2]);
      }
   }

   // The pasteboard is filled before the view is called, since the view reads the files from
   // there. With no paths no view is called. The source gets its finished message before the drag
   // is forgotten, because finish still needs the source and target.
   void deliver()
   {
      NSPasteboard* pasteboard = NSPasteboard::pasteboardWithName(NSPasteboardNameDrag);
      pasteboard->clearContents();
      pasteboard->setPropertyList(in->paths, NSFilenamesPboardType);
      const WindowServer::DropResult result =
         in->paths.empty() ? WindowServer::DropResult{} : dragDropped(*in->over);
      // View code ran during the drop and may have closed the window, which forgets the drag
      // through windowGone.
      if (in) {
         finish(result.performed);
         forgetIncoming();
      }
   }

   void listArrived(const xcb_selection_notify_event_t* e)
   {
      // Answers for another window, or a second one for the same drag, are ignored, so the paths
      // are set once.
      if (!in || e->requestor != in->target || e->selection != atoms.selection || in->listKnown)
         return;
      std::string list;
      if (e->property != XCB_ATOM_NONE) {
         // The length is counted in units of four bytes, hence the division: 1048576 bytes are
         // 262144 units. The property is deleted by the read if it was read to its end.
         auto reply = own(xcb_get_property_reply(
            host.c, xcb_get_property(host.c, 1, in->target, atoms.property, XCB_ATOM_ANY, 0, kLongestList / 4),
            nullptr));
         host.scheduleDrain();
         if (!in)
            return;
         if (reply && reply->type == atoms.incr)
            std::printf("WindowServer: a drop's file list came in parts, which are not taken; the drop is refused\n");
         else if (reply && reply->bytes_after > 0)
            std::printf("WindowServer: a drop's file list is longer than %u bytes; the drop is refused\n", kLongestList);
         else if (reply && reply->format == 8)
            list.assign(static_cast<const char*>(xcb_get_property_value(reply.get())),
                        size_t(xcb_get_property_value_length(reply.get())));
      }
      std::vector<std::string> refused;
      // A failed conversion, a list in parts or one too long leaves `list` empty, and so ends up
      // here as no paths: the drag is then refused by the same route as one holding no local file.
      in->paths = pathsOfUriList(list, &refused);
      in->listKnown = true;
      if (!refused.empty())
         std::printf("%s\n", refusalLine(refused).c_str());
      if (in->dropped)
         deliver();
      else if (in->paths.empty())
         dragLeft(*in->over);
   }

   // Drags out ---------------------------------------------------------------------------------

   void began(NSDraggingSession* session)
   {
      // A drag still waiting for its target is given up first, since there is one grab, one
      // selection and one `out`.
      if (out)
         cancel();
      NSDraggingSource* source = session->source();
      const NSDragOperation offered =
         source ? source->draggingSessionSourceOperationMaskForDraggingContext(session,
                                                                              NSDraggingContextOutsideApplication)
                : NSDragOperationNone;
      // The window of the source view is preferred; a source that is no view, or whose window is
      // not shown, falls back to the key window.
      auto* view = dynamic_cast<NSView*>(source);
      xcb_window_t window = view && view->window() ? host.idOf(view->window()) : 0;
      if (!window)
         if (NSWindow* key = WindowServer::keyWindow())
            window = host.idOf(key);
      if (!window)
         return; // nothing of ours shows: the drag stays the window server's
      Outgoing drag;
      // This reference belongs to `out` and is given back in forgetOutgoing.
      session->retain();
      drag.session = session;
      drag.window = window;
      drag.list = uriListOf(session->filenames());
      drag.action = actionOf(offered);
      out = std::move(drag);
      // Targets fetch the file list through this selection, so it is owned before the first enter
      // message goes out.
      xcb_set_selection_owner(host.c, window, atoms.selection, XCB_CURRENT_TIME);
      const uint16_t events = XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                              XCB_EVENT_MASK_POINTER_MOTION;
      // Under the grab, motion and release reach our window even over other clients. The reply is
      // awaited but its result is not used.
      std::free(xcb_grab_pointer_reply(
         host.c,
         xcb_grab_pointer(host.c, 0, window, events, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE,
                          host.dragCursor(false), XCB_CURRENT_TIME),
         nullptr));
      // Asking where the pointer is starts the drag at once, without waiting for the first motion.
      auto pointer = own(xcb_query_pointer_reply(host.c, xcb_query_pointer(host.c, host.root), nullptr));
      host.scheduleDrain();
      if (out && pointer)
         moved(pointer->root_x, pointer->root_y, XCB_CURRENT_TIME);
   }

   // The aware window at the point of X's screen, and its version; none when there is none.
   std::pair<xcb_window_t, uint32_t> awareAt(int x, int y)
   {
      // Walks down from the root, asking at each level which child holds the point. The window
      // manager's frame usually lacks the XdndAware property, with the client's window some levels
      // beneath it, so the search goes on until a window has it.
      xcb_window_t parent = host.root;
      for (int depth = 0; depth < kDeepestSearch; ++depth) {
         auto place = own(xcb_translate_coordinates_reply(
            host.c, xcb_translate_coordinates(host.c, host.root, parent, int16_t(x), int16_t(y)), nullptr));
         if (!place || place->child == XCB_WINDOW_NONE)
            break;
         const xcb_window_t child = place->child;
         auto aware = own(xcb_get_property_reply(
            host.c, xcb_get_property(host.c, 0, child, atoms.aware, XCB_ATOM_ATOM, 0, 1), nullptr));
         if (aware && aware->format == 32 && xcb_get_property_value_length(aware.get()) >= 4) {
            host.scheduleDrain();
            return {child, *static_cast<const uint32_t*>(xcb_get_property_value(aware.get()))};
         }
         parent = child;
      }
      host.scheduleDrain();
      return {0, 0};
   }

   void sendPosition()
   {
      xcb_client_message_event_t m = message(out->target, atoms.position);
      m.data.data32[0] = out->window;
      // The reverse of what position unpacks: x 500 and y 100 become 0x01F40064.
      m.data.data32[2] = uint32_t(out->x) << 16 | uint32_t(out->y & 0xFFFF);
      m.data.data32[3] = out->time;
      m.data.data32[4] = out->action;
      out->waitingForStatus = true;
      out->moveWaiting = false;
      send(out->target, m);
   }

   void sendLeave()
   {
      // Windows of ours were sent no enter message, so they get no leave either.
      if (!out->target || out->ours)
         return;
      xcb_client_message_event_t m = message(out->target, atoms.leave);
      m.data.data32[0] = out->window;
      send(out->target, m);
   }

   void showTaken(bool taken)
   {
      out->taken = taken;
      const uint16_t events = XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                              XCB_EVENT_MASK_POINTER_MOTION;
      // The request replaces the whole event mask along with the cursor, so the mask of the
      // original grab has to be repeated or the drag would stop hearing motion or release.
      xcb_change_active_pointer_grab(host.c, host.dragCursor(taken), XCB_CURRENT_TIME, events);
      xcb_flush(host.c);
   }

   void moved(int x, int y, uint32_t time)
   {
      out->x = x;
      out->y = y;
      out->time = time;
      const auto [target, version] = awareAt(x, y);
      if (!out)
         return;
      // The order matters: the old target hears its leave while `out` still names it, then the new
      // one is recorded and greeted with enter before its first position. The cursor shows a
      // refusal until the new target's status says otherwise.
      if (target != out->target) {
         sendLeave();
         out->target = target;
         // Over our own windows no messages are sent; the release alone decides what happens
         // there.
         out->ours = target && host.windowOf(target);
         out->version = std::min(version, kVersion);
         out->waitingForStatus = false;
         if (target && !out->ours && (version < kOldestVersion || !out->action))
            out->target = 0; // too old to talk to, or nothing to offer
         showTaken(false);
         if (out->target && !out->ours) {
            xcb_client_message_event_t m = message(out->target, atoms.enter);
            m.data.data32[0] = out->window;
            m.data.data32[1] = out->version << 24;
            m.data.data32[2] = atoms.uriList;
            send(out->target, m);
         }
      }
      if (!out->target || out->ours)
         return;
      if (out->waitingForStatus)
         out->moveWaiting = true;
      else
         sendPosition();
   }

   void statusArrived(const xcb_client_message_event_t* e)
   {
      // A late status from a window that the pointer has already left must not change the cursor
      // or trigger a drop on the present target.
      if (!out || e->window != out->window || e->data.data32[0] != out->target || out->ours)
         return;
      out->waitingForStatus = false;
      showTaken((e->data.data32[1] & 1) != 0);
      // The release was held back for this answer: `taken` is now up to date and decides between
      // drop and leave.
      if (out->released)
         dropOrLeave();
      else if (out->moveWaiting)
         sendPosition();
   }

   void released(int x, int y, uint32_t time)
   {
      out->x = x;
      out->y = y;
      out->time = time;
      out->released = true;
      // `released` is set before this, which makes the event handler ignore further motion and
      // keeps forgetOutgoing from ungrabbing a second time.
      xcb_ungrab_pointer(host.c, time);
      xcb_flush(host.c);
      NSWindow* own = out->ours ? host.windowOf(out->target) : nullptr;
      const std::optional<NSPoint> point = own ? pointOver(out->target, own, x, y) : std::nullopt;
      if (point) {
         // Over a window of ours: a drag within the application, which the window server ends.
         forgetOutgoing();
         WindowServer::endDragInside(own, *point);
         return;
      }
      releaseButtonForDrag(host.globalOf(x, y));
      // The button release is handed to the application first, and the drag may be gone when that
      // call returns.
      if (!out)
         return;
      if (out->target && !out->ours && out->waitingForStatus)
         waitForTarget(); // the drop follows the status
      else
         dropOrLeave();
   }

   void dropOrLeave()
   {
      // Also reached over one of our windows when its point could not be found: `taken` is still
      // false there, so the drag ends with no operation.
      if (!out->target || !out->taken) {
         sendLeave();
         endAt(out->x, out->y, NSDragOperationNone);
         return;
      }
      xcb_client_message_event_t m = message(out->target, atoms.drop);
      m.data.data32[0] = out->window;
      m.data.data32[2] = out->time;
      out->dropped = true;
      send(out->target, m);
      // The selection stays ours while waiting, because the target may fetch the list only after
      // the drop.
      waitForTarget();
   }

   void finishedArrived(const xcb_client_message_event_t* e)
   {
      if (!out || !out->dropped || e->window != out->window || e->data.data32[0] != out->target)
         return;
      // Before version 5 the message has no success bit, so its arrival counts as a performed
      // copy.
      const bool performed = out->version < 5 || (e->data.data32[1] & 1);
      endAt(out->x, out->y, performed ? NSDragOperationCopy : NSDragOperationNone);
   }

   // A target that does not answer in time ends the drag as no drop.
   void waitForTarget()
   {
      // A timer already running is kept, so one span of five seconds covers both waits. If the
      // status takes three seconds, two are left for the finished message.
      if (out->patience)
         return;
      // An interval of 0 makes it fire once. The block holds `this`; forgetOutgoing invalidates
      // the timer, and the destructor calls it while a drag exists, so the timer does not outlive
      // the state.
      out->patience = CFRunLoopTimerCreateWithHandler(kCFAllocatorDefault, CFAbsoluteTimeGetCurrent() + kTargetPatience,
                                                      0, 0, 0, [this](CFRunLoopTimerRef) {
                                                         if (!out)
                                                            return;
                                                         sendLeave();
                                                         endAt(out->x, out->y, NSDragOperationNone);
                                                      });
      CFRunLoopAddTimer(CFRunLoopGetMain(), out->patience, kCFRunLoopCommonModes);
   }

   void endAt(int x, int y, NSDragOperation operation)
   {
      NSDraggingSession* session = out->session;
      // forgetOutgoing drops the reference held by `out`, so another one keeps the session alive
      // for endDrag. `out` is cleared before endDrag runs, and the session is ended only if it is
      // still the window server's current one.
      session->retain();
      forgetOutgoing();
      if (WindowServer::draggingSession() == session)
         endDrag(session, host.globalOf(x, y), operation);
      session->release();
   }

   // A drag replaced by another: the target hears it leave; the window server ends it unheard.
   void cancel()
   {
      sendLeave();
      forgetOutgoing();
   }

   // The one place where an outgoing drag is taken down: timer, grab, selection, then session.
   // `out` must hold a value on entry. It is emptied before the session is released, so nothing
   // set off by that release finds a half-dismantled drag.
   void forgetOutgoing()
   {
      if (out->patience) {
         CFRunLoopTimerInvalidate(out->patience);
         CFRelease(out->patience);
      }
      if (!out->released)
         xcb_ungrab_pointer(host.c, XCB_CURRENT_TIME);
      xcb_set_selection_owner(host.c, XCB_WINDOW_NONE, atoms.selection, XCB_CURRENT_TIME);
      xcb_flush(host.c);
      NSDraggingSession* session = out->session;
      out.reset();
      session->release();
   }

   void selectionRequested(const xcb_selection_request_event_t* e)
   {
      xcb_selection_notify_event_t notify{};
      notify.response_type = XCB_SELECTION_NOTIFY;
      notify.time = e->time;
      notify.requestor = e->requestor;
      notify.selection = e->selection;
      notify.target = e->target;
      // No property in the answer means refusal. It stays so if no drag is running, if the window
      // is not its source, or if the format asked for is neither the list nor TARGETS.
      notify.property = XCB_ATOM_NONE;
      // Old clients may name no property; by convention the target atom then serves as the
      // property's name.
      const xcb_atom_t property = e->property != XCB_ATOM_NONE ? e->property : e->target;
      if (out && e->owner == out->window) {
         if (e->target == atoms.uriList) {
            xcb_change_property(host.c, XCB_PROP_MODE_REPLACE, e->requestor, property, atoms.uriList, 8,
                                uint32_t(out->list.size()), out->list.data());
            notify.property = property;
         } else if (e->target == atoms.targets) {
            const xcb_atom_t offered[] = {atoms.targets, atoms.uriList};
            xcb_change_property(host.c, XCB_PROP_MODE_REPLACE, e->requestor, property, XCB_ATOM_ATOM, 32,
                                uint32_t(std::size(offered)), offered);
            notify.property = property;
         }
      }
      // Sent last: the requestor reads the property as soon as this arrives, so the data must
      // already be there.
      xcb_send_event(host.c, 0, e->requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&notify));
      xcb_flush(host.c);
   }

   // Events ------------------------------------------------------------------------------------

   bool clientMessage(const xcb_client_message_event_t* e)
   {
      // The handlers read the data as 32-bit values, which other formats do not hold.
      if (e->format != 32)
         return false;
      if (e->type == atoms.enter)
         enter(e);
      else if (e->type == atoms.position)
         position(e);
      else if (e->type == atoms.leave)
         leave(e);
      else if (e->type == atoms.drop)
         drop(e);
      else if (e->type == atoms.status)
         statusArrived(e);
      else if (e->type == atoms.finished)
         finishedArrived(e);
      else
         return false;
      return true;
   }

   // True means that the event was the drag's and is used up; false leaves it to the caller.
   bool handle(const xcb_generic_event_t* event)
   {
      // The top bit marks events sent by another client, as XDND messages are, and must be masked
      // off before comparing types.
      switch (event->response_type & 0x7F) {
      case XCB_CLIENT_MESSAGE:
         return clientMessage(reinterpret_cast<const xcb_client_message_event_t*>(event));
      case XCB_SELECTION_NOTIFY: {
         // Other selections (the clipboard's) are not the drag's.
         const auto* e = reinterpret_cast<const xcb_selection_notify_event_t*>(event);
         if (e->selection != atoms.selection)
            return false;
         listArrived(e);
         return true;
      }
      case XCB_SELECTION_REQUEST: {
         const auto* e = reinterpret_cast<const xcb_selection_request_event_t*>(event);
         if (e->selection != atoms.selection)
            return false;
         selectionRequested(e);
         return true;
      }
      case XCB_MOTION_NOTIFY:
         if (!out || out->released)
            return false;
         {
            const auto* e = reinterpret_cast<const xcb_motion_notify_event_t*>(event);
            moved(e->root_x, e->root_y, e->time);
         }
         return true;
      case XCB_BUTTON_PRESS:
         // During a drag out further presses, the wheel's among them, are swallowed so that they
         // do not reach the application.
         return out && !out->released;
      case XCB_BUTTON_RELEASE: {
         if (!out || out->released)
            return false;
         const auto* e = reinterpret_cast<const xcb_button_release_event_t*>(event);
         // Only the first button ends the drag; releases of others are consumed without effect.
         if (e->detail == 1)
            released(e->root_x, e->root_y, e->time);
         return true;
      }
      default:
         return false;
      }
   }
};

X11Dnd::X11Dnd(Host host) : state_(std::make_unique<State>(std::move(host)))
{
}

X11Dnd::~X11Dnd() = default;

// Announces the window as a drop target with the version spoken here. Sources look for this
// property, as awareAt does, and pass by windows without it.
void X11Dnd::windowMade(xcb_window_t id)
{
   xcb_change_property(state_->host.c, XCB_PROP_MODE_REPLACE, id, state_->atoms.aware, XCB_ATOM_ATOM, 32, 1, &kVersion);
}

void X11Dnd::windowGone(xcb_window_t id)
{
   // Messages in both directions name the window by its id, so neither drag can go on without it.
   // The outgoing one is cancelled, which also tells its target.
   State& s = *state_;
   if (s.in && s.in->target == id)
      s.forgetIncoming();
   if (s.out && s.out->window == id)
      s.cancel();
}

bool X11Dnd::handle(const xcb_generic_event_t* event)
{
   return state_->handle(event);
}

void X11Dnd::dragBegan(NSDraggingSession* session)
{
   state_->began(session);
}

std::vector<std::string> X11Dnd::pathsOfUriList(const std::string& list, std::vector<std::string>* refused)
{
   std::vector<std::string> paths;
   size_t start = 0;
   while (start < list.size()) {
      size_t end = list.find('\n', start);
      if (end == std::string::npos)
         end = list.size();
      std::string line = list.substr(start, end - start);
      start = end + 1;
      while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
         line.pop_back();
      const size_t first = line.find_first_not_of(" \t");
      if (first == std::string::npos || line[first] == '#')
         continue;
      line.erase(0, first);
      if (std::optional<std::string> path = localPath(line))
         paths.push_back(std::move(*path));
      else if (refused)
         refused->push_back(line);
   }
   return paths;
}

std::string X11Dnd::refusalLine(const std::vector<std::string>& refused)
{
   // The first address, cut short and with its control characters escaped (C0, DEL and C1,
   // the last as their code point): the line stays one and starts no escape sequence.
   constexpr size_t kShown = 200;
   const std::string shown = refused.empty() ? std::string() : refused.front().substr(0, kShown);
   std::string first;
   for (size_t i = 0; i < shown.size(); ++i) {
      unsigned char u = static_cast<unsigned char>(shown[i]);
      // In UTF-8 the C1 controls are the byte C2 followed by 80 to 9F. The pair is consumed
      // together and shown by its second byte, so C2 85 becomes "%85".
      const bool c1 = u == 0xC2 && i + 1 < shown.size() && static_cast<unsigned char>(shown[i + 1]) >= 0x80 &&
                      static_cast<unsigned char>(shown[i + 1]) <= 0x9F;
      if (c1)
         u = static_cast<unsigned char>(shown[++i]);
      if (u < 0x20 || u == 0x7F || c1) {
         // Room for the percent sign, two hex digits and the terminator.
         char escaped[4];
         std::snprintf(escaped, sizeof escaped, "%%%02X", u);
         first += escaped;
      } else {
         first += shown[i];
      }
   }
   if (!refused.empty() && refused.front().size() > kShown)
      first += "...";
   if (refused.size() == 1)
      return "WindowServer: a dropped address that is no file of this machine is left out: " + first;
   return "WindowServer: " + std::to_string(refused.size()) +
          " dropped addresses that are no files of this machine are left out, the first: " + first;
}

// The inverse of pathsOfUriList: each path becomes a file URL ended by CRLF, as the text/uri-list
// format wants, the last one too. No paths give an empty string.
std::string X11Dnd::uriListOf(const std::vector<std::string>& paths)
{
   std::string list;
   for (const std::string& path : paths)
      list += NSURL::fileURLWithPath(path).absoluteString() + "\r\n";
   return list;
}
