/*
 * Plays both ends of an XDND drag over one X connection. As a source, offer() stores the types and
 * data and claims the selection, while enter(), position(), leave() and drop() each send one
 * client message. As a target, showTarget() creates the window whose incoming messages are
 * handled. poll() records what the other side sent and sends the replies, so a caller alternates
 * between sending and polling. offer() comes before enter(), which reads the stored types.
 */
#include "fakes/XdndPeer.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <xcb/xcb.h>

namespace {

template <class Reply>
using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

// Replies from xcb are malloc'ed and belong to the caller. A null reply is fine here, since
// unique_ptr does not call its deleter for null.
template <class Reply>
Owned<Reply> own(Reply* reply)
{
   return Owned<Reply>(reply, &std::free);
}

} // namespace

XdndPeer::XdndPeer(const std::string& display)
{
   c_ = xcb_connect(display.c_str(), nullptr);
   // xcb_connect returns a connection object even when it fails, so the error has to be asked for.
   // The window ids then stay 0 and connected() returns false.
   if (xcb_connection_has_error(c_))
      return;
   const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
   root_ = screen->root;
   window_ = xcb_generate_id(c_);
   const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
   xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, root_, -10, -10, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                     screen->root_visual, XCB_CW_EVENT_MASK, &events);
   xcb_flush(c_);
}

XdndPeer::~XdndPeer()
{
   xcb_disconnect(c_);
}

bool XdndPeer::connected() const
{
   return c_ && !xcb_connection_has_error(c_);
}

// Waits for the server's answer. The 0 after the connection makes the server create an atom it
// doesn't know yet, so a result of 0 means the request itself failed.
uint32_t XdndPeer::atom(const std::string& name) const
{
   auto reply = own(xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, uint16_t(name.size()), name.c_str()), nullptr));
   return reply ? reply->atom : 0;
}

std::string XdndPeer::nameOf(uint32_t a) const
{
   if (a == XCB_ATOM_NONE)
      return {};
   auto reply = own(xcb_get_atom_name_reply(c_, xcb_get_atom_name(c_, a), nullptr));
   // The name in the reply has no terminating zero; its length comes separately.
   return reply ? std::string(xcb_get_atom_name_name(reply.get()), size_t(xcb_get_atom_name_name_length(reply.get())))
                : std::string();
}

void XdndPeer::send(uint32_t to, uint32_t type, const uint32_t (&data)[5])
{
   xcb_client_message_event_t m{};
   m.response_type = XCB_CLIENT_MESSAGE;
   m.format = 32;
   m.window = to;
   m.type = type;
   std::memcpy(m.data.data32, data, sizeof data);
   // With an empty event mask the server delivers the event to the client that created the window,
   // whatever events that client selected.
   xcb_send_event(c_, 0, to, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&m));
   xcb_flush(c_);
}

// Looks at the root's direct children only, and leaves out this peer's own target window.
std::vector<XdndPeer::Aware> XdndPeer::awareWindows() const
{
   std::vector<Aware> found;
   auto tree = own(xcb_query_tree_reply(c_, xcb_query_tree(c_, root_), nullptr));
   if (!tree)
      return found;
   const xcb_window_t* children = xcb_query_tree_children(tree.get());
   const xcb_atom_t aware = atom("XdndAware");
   for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
      // The length of 1 counts 32-bit units, hence the check for 4 bytes below. A window without
      // the property answers with format 0 and is skipped.
      auto reply = own(xcb_get_property_reply(c_, xcb_get_property(c_, 0, children[i], aware, XCB_ATOM_ATOM, 0, 1), nullptr));
      auto attributes = own(xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, children[i]), nullptr));
      if (reply && reply->format == 32 && xcb_get_property_value_length(reply.get()) == 4 && children[i] != target_ &&
          attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE)
         found.push_back({children[i], *static_cast<const uint32_t*>(xcb_get_property_value(reply.get()))});
   }
   return found;
}

void XdndPeer::offer(const std::vector<std::string>& types, const std::string& data)
{
   types_ = types;
   data_ = data;
   std::vector<uint32_t> atoms;
   for (const std::string& type : types)
      atoms.push_back(atom(type));
   xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window_, atom("XdndTypeList"), XCB_ATOM_ATOM, 32,
                       uint32_t(atoms.size()), atoms.data());
   // Owning the selection is what makes the server send this client the requests for the data,
   // which poll() answers.
   xcb_set_selection_owner(c_, window_, atom("XdndSelection"), XCB_CURRENT_TIME);
   xcb_flush(c_);
}

void XdndPeer::enter(uint32_t target, uint32_t version)
{
   // The version sits in the top byte and bit 0 says that there are more than three types: version
   // 5 with four types gives 0x05000001. The message has room for three; the full list is in the
   // XdndTypeList property set by offer().
   uint32_t data[5] = {window_, version << 24, 0, 0, 0};
   if (types_.size() > 3)
      data[1] |= 1;
   for (size_t i = 0; i < types_.size() && i < 3; ++i)
      data[2 + i] = atom(types_[i]);
   send(target, atom("XdndEnter"), data);
}

void XdndPeer::position(uint32_t target, int x, int y, const std::string& action)
{
   // Both coordinates share one word, x in the high half: (100, 50) becomes 0x00640032. They must
   // lie in 0..65535, as a negative y would overwrite the x half.
   const uint32_t data[5] = {window_, 0, uint32_t(x) << 16 | uint32_t(y), XCB_CURRENT_TIME, atom(action)};
   send(target, atom("XdndPosition"), data);
}

void XdndPeer::leave(uint32_t target)
{
   const uint32_t data[5] = {window_, 0, 0, 0, 0};
   send(target, atom("XdndLeave"), data);
}

void XdndPeer::drop(uint32_t target)
{
   const uint32_t data[5] = {window_, 0, XCB_CURRENT_TIME, 0, 0};
   send(target, atom("XdndDrop"), data);
}

uint32_t XdndPeer::showTarget(int x, int y, int width, int height)
{
   const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
   target_ = xcb_generate_id(c_);
   // The values must follow the order of the mask's bits: background, override-redirect, events.
   // Override-redirect keeps a window manager from placing the window elsewhere or reparenting it.
   const uint32_t values[] = {screen->white_pixel, 1, XCB_EVENT_MASK_PROPERTY_CHANGE};
   xcb_create_window(c_, XCB_COPY_FROM_PARENT, target_, root_, int16_t(x), int16_t(y), uint16_t(width),
                     uint16_t(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                     XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
   const uint32_t version = 5;
   xcb_change_property(c_, XCB_PROP_MODE_REPLACE, target_, atom("XdndAware"), XCB_ATOM_ATOM, 32, 1, &version);
   xcb_map_window(c_, target_);
   const uint32_t above = XCB_STACK_MODE_ABOVE;
   xcb_configure_window(c_, target_, XCB_CONFIG_WINDOW_STACK_MODE, &above);
   // Waits as sync() does, so the window is mapped and raised by the time its id is returned.
   std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
   return target_;
}

// The server handles one client's requests in order, so the reply to this harmless query shows
// that the earlier ones are done. Events arriving meanwhile stay queued for poll().
void XdndPeer::sync()
{
   std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
}

// Doesn't wait for events, but handlers that look up atoms do wait for the server, and events that
// arrive meanwhile can still be taken by the same loop.
bool XdndPeer::poll()
{
   bool any = false;
   while (xcb_generic_event_t* event = xcb_poll_for_event(c_)) {
      any = true;
      const std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> held(event, &std::free);
      // The top bit marks events sent by another client; a client message, 33, then arrives as 161
      // and would miss its case without the mask.
      switch (event->response_type & 0x7F) {
      case XCB_CLIENT_MESSAGE: {
         const auto* e = reinterpret_cast<const xcb_client_message_event_t*>(event);
         const std::string type = nameOf(e->type);
         const uint32_t* d = e->data.data32;
         if (type == "XdndStatus") {
            statuses.push_back({(d[1] & 1) != 0, nameOf(d[4])});
         } else if (type == "XdndFinished") {
            finished = Finished{(d[1] & 1) != 0, nameOf(d[2])};
         } else if (type == "XdndEnter" && e->window == target_) {
            ++entered;
            dragSource_ = d[0];
            offeredTypes.clear();
            // Words 2 to 4 hold the types and 0 marks an unused slot, so at most three names are
            // recorded.
            for (int i = 2; i < 5; ++i)
               if (d[i])
                  offeredTypes.push_back(nameOf(d[i]));
         } else if (type == "XdndPosition" && e->window == target_) {
            ++positions;
            const uint32_t status[5] = {target_, 1, 0, 0, atom("XdndActionCopy")};
            send(dragSource_, atom("XdndStatus"), status);
         } else if (type == "XdndLeave" && e->window == target_) {
            ++left;
         } else if (type == "XdndDrop" && e->window == target_) {
            // Only asks for the data, passing on the drop's timestamp. The answer comes as a later
            // XCB_SELECTION_NOTIFY, which fills `received` and sends XdndFinished.
            xcb_convert_selection(c_, target_, atom("XdndSelection"), atom("text/uri-list"), atom("PEER_DROP"),
                                  d[2]);
            xcb_flush(c_);
         }
         break;
      }
      case XCB_SELECTION_REQUEST: {
         const auto* e = reinterpret_cast<const xcb_selection_request_event_t*>(event);
         ++requests;
         // The property starts as None, which tells the requestor it was refused; it is set only
         // when the wanted type was offered. Refused requests count too.
         xcb_selection_notify_event_t notify{};
         notify.response_type = XCB_SELECTION_NOTIFY;
         notify.time = e->time;
         notify.requestor = e->requestor;
         notify.selection = e->selection;
         notify.target = e->target;
         const std::string wanted = nameOf(e->target);
         for (const std::string& type : types_)
            if (type == wanted) {
               xcb_change_property(c_, XCB_PROP_MODE_REPLACE, e->requestor, e->property, e->target, 8,
                                   uint32_t(data_.size()), data_.data());
               notify.property = e->property;
            }
         // Sent after the data was written, so the requestor finds the property filled when it is
         // notified.
         xcb_send_event(c_, 0, e->requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&notify));
         xcb_flush(c_);
         break;
      }
      case XCB_SELECTION_NOTIFY: {
         const auto* e = reinterpret_cast<const xcb_selection_notify_event_t*>(event);
         std::string list;
         if (e->property != XCB_ATOM_NONE) {
            // The 1 deletes the property once it has been read to its end. The limit of 1 << 20 is
            // in 32-bit units, so up to 4 MiB are read.
            auto reply = own(xcb_get_property_reply(
               c_, xcb_get_property(c_, 1, target_, e->property, XCB_ATOM_ANY, 0, 1 << 20), nullptr));
            if (reply)
               list.assign(static_cast<const char*>(xcb_get_property_value(reply.get())),
                           size_t(xcb_get_property_value_length(reply.get())));
         }
         // Set even when the source refused, then to an empty string, so a caller can tell a
         // refusal from an answer still to come.
         received = list;
         const uint32_t done[5] = {target_, e->property != XCB_ATOM_NONE ? 1u : 0u, atom("XdndActionCopy"), 0, 0};
         send(dragSource_, atom("XdndFinished"), done);
         break;
      }
      default:
         break;
      }
   }
   return any;
}
