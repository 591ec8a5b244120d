// The general pasteboard's text on a private X server is the desktop's clipboard: another X
// client reads what was copied, and what another client copied is what a paste reads.

#include "DisplayFixture.h"
#include "platform/AppKit/NSPasteboard.h"
#include "platform/AppKit/X11Clipboard.h"
#include "platform/AppKit/XcbConnection.h"
#include "support/WaitFor.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>
#include <xcb/xcb.h>

using namespace AppKitTest;

namespace {

// Another program on the display, speaking to the CLIPBOARD selection with plain xcb.
class OtherClient
{
public:
   explicit OtherClient(const std::string& display) : c_(xcb_connect(display.c_str(), nullptr))
   {
      const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
      window_ = xcb_generate_id(c_);
      // An input-only window must have depth 0. It is not mapped, and serves just as the
      // selection's owner and as the requestor of reads.
      xcb_create_window(c_, 0, window_, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                        XCB_COPY_FROM_PARENT, 0, nullptr);
      clipboard_ = atom("CLIPBOARD");
      targets_ = atom("TARGETS");
      utf8_ = atom("UTF8_STRING");
      property_ = atom("OTHER_PASTE");
   }
   ~OtherClient()
   {
      // The flag must be set before the join or the thread would not end, and the connection can
      // close only after that, since the thread polls it. Without a call to own() there is no
      // thread to join.
      stop_ = true;
      if (server_.joinable())
         server_.join();
      xcb_disconnect(c_);
   }

   bool ok() const { return !xcb_connection_has_error(c_); }
   xcb_atom_t targets() const { return targets_; }
   xcb_atom_t utf8() const { return utf8_; }

   // Takes the selection and answers requests for UTF8_STRING from a thread of its own.
   void own(const std::string& text)
   {
      xcb_set_selection_owner(c_, window_, clipboard_, XCB_CURRENT_TIME);
      // The reply itself is not needed. Waiting for it makes sure the server has handled the
      // change of owner before own() returns, so a paste right afterwards finds this client.
      std::free(xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, clipboard_), nullptr));
      // The thread keeps its own copy of the text. Call own() once per client, since assigning
      // over a running std::thread terminates the program, and do not call read() afterwards: both
      // take events from the same connection and would swallow each other's.
      server_ = std::thread([this, text] {
         while (!stop_) {
            // Polling rather than blocking lets the loop notice stop_ when no event comes.
            xcb_generic_event_t* event = xcb_poll_for_event(c_);
            if (!event) {
               std::this_thread::yield();
               continue;
            }
            // The mask drops the top bit, which marks events sent by another client.
            if ((event->response_type & 0x7F) == XCB_SELECTION_REQUEST) {
               const auto* r = reinterpret_cast<xcb_selection_request_event_t*>(event);
               // The property starts as zero, XCB_ATOM_NONE, which tells the requestor it was
               // refused. It is filled in below for UTF8_STRING, so a request for another target
               // still gets an answer.
               xcb_selection_notify_event_t notify{};
               notify.response_type = XCB_SELECTION_NOTIFY;
               notify.requestor = r->requestor;
               notify.selection = r->selection;
               notify.target = r->target;
               notify.time = r->time;
               if (r->target == utf8_) {
                  // The text must be on the requestor's window before the notify goes out, because
                  // the notify is its signal to read.
                  xcb_change_property(c_, XCB_PROP_MODE_REPLACE, r->requestor, r->property, utf8_, 8,
                                      uint32_t(text.size()), text.data());
                  notify.property = r->property;
               }
               // Counted before the answer is sent, so whoever has received the answer also sees
               // the count. Refusals count too.
               ++answered_;
               xcb_send_event(c_, 0, r->requestor, 0, reinterpret_cast<const char*>(&notify));
               xcb_flush(c_);
            }
            std::free(event);
         }
      });
   }

   // Asks the selection's owner for a target and waits for its answer (bounded): the
   // property's type and bytes, or nothing when refused.
   std::optional<std::pair<xcb_atom_t, std::string>> read(xcb_atom_t target)
   {
      // The owner is to put its answer in property_ on window_ and then send a notify. The flush
      // matters, as the polling below does not send the request.
      xcb_convert_selection(c_, window_, clipboard_, target, property_, XCB_CURRENT_TIME);
      xcb_flush(c_);
      xcb_atom_t given = XCB_ATOM_NONE;
      const bool came = ZbTest::waitFor([&] {
         xcb_generic_event_t* event = xcb_poll_for_event(c_);
         if (!event)
            return false;
         // Other events are dropped while waiting. A refusal is also a notify and ends the wait,
         // with `given` left at none.
         const bool notify = (event->response_type & 0x7F) == XCB_SELECTION_NOTIFY;
         if (notify)
            given = reinterpret_cast<xcb_selection_notify_event_t*>(event)->property;
         std::free(event);
         return notify;
      });
      if (!came || given == XCB_ATOM_NONE)
         return std::nullopt;
      // The 1 deletes the property once it has been read to its end. The length is in 4-byte
      // units, so 1 << 20 allows 4 MiB.
      xcb_get_property_reply_t* reply = xcb_get_property_reply(
         c_, xcb_get_property(c_, 1, window_, property_, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 20), nullptr);
      if (!reply)
         return std::nullopt;
      // The bytes are copied with their length, because the value lies inside the reply, which is
      // freed next.
      std::pair<xcb_atom_t, std::string> got{reply->type,
                                             std::string(static_cast<const char*>(xcb_get_property_value(reply)),
                                                         size_t(xcb_get_property_value_length(reply)))};
      std::free(reply);
      return got;
   }

   int answered() const { return answered_; }

private:
   xcb_atom_t atom(const char* name) { return Xcb::atom(c_, name); }

   xcb_connection_t* c_;
   xcb_window_t window_ = 0;
   xcb_atom_t clipboard_ = 0, targets_ = 0, utf8_ = 0, property_ = 0;
   std::thread server_;
   std::atomic<bool> stop_{false};
   std::atomic<int> answered_{0};
};

class X11ClipboardTest : public DisplayFixture
{
protected:
   // Turns the main loop while another client waits for this program's answer.
   template <class Result>
   Result whilePumping(std::future<Result>& result)
   {
      // This program answers selection requests from its main loop, so the other client must wait
      // on another thread while this one turns the loop. Calling get() straight away would leave
      // both waiting until the read's bound ran out.
      EXPECT_TRUE(ZbTest::waitFor([&] {
         WindowServer::processEvents();
         return result.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready;
      }));
      return result.get();
   }
};

TEST_F(X11ClipboardTest, CopiedTextIsReadByAnotherClientAndAnotherClientsTextIsPasted)
{
   OtherClient other(server_->display());
   ASSERT_TRUE(other.ok());
   NSPasteboard* pasteboard = NSPasteboard::generalPasteboard();
   const std::string copied = "rtmp://studio.example:1935/live — caf\xC3\xA9";
   pasteboard->clearContents();
   pasteboard->setString(copied, NSPasteboardTypeString);

   // Another program reads what was copied, and the targets offered.
   auto text = std::async(std::launch::async, [&] { return other.read(other.utf8()); });
   const auto got = whilePumping(text);
   ASSERT_TRUE(got);
   EXPECT_EQ(got->first, other.utf8());
   EXPECT_EQ(got->second, copied);
   auto offered = std::async(std::launch::async, [&] { return other.read(other.targets()); });
   const auto targets = whilePumping(offered);
   ASSERT_TRUE(targets);
   // The targets are a list of 4-byte atoms, so 12 bytes would be three of them.
   ASSERT_EQ(targets->second.size() % 4, 0u);
   std::vector<xcb_atom_t> atoms(targets->second.size() / 4);
   std::memcpy(atoms.data(), targets->second.data(), targets->second.size());
   EXPECT_NE(std::find(atoms.begin(), atoms.end(), other.utf8()), atoms.end());
   // Our own text is read back without asking the display.
   EXPECT_EQ(pasteboard->stringForType(NSPasteboardTypeString), copied);

   // Another program copies: a paste reads its text.
   const std::string theirs = "Gr\xC3\xBC\xC3\x9F" "e vom anderen Programm";
   other.own(theirs);
   // The paste runs on this thread while the other client's own thread answers it, so no pumping
   // is needed.
   EXPECT_EQ(pasteboard->stringForType(NSPasteboardTypeString), theirs);
   // A paste costs the other program exactly one request, with no separate question about targets.
   EXPECT_EQ(other.answered(), 1);

   // Copying again takes the clipboard back.
   pasteboard->clearContents();
   pasteboard->setString("mine again", NSPasteboardTypeString);
   EXPECT_EQ(pasteboard->stringForType(NSPasteboardTypeString), "mine again");
   EXPECT_EQ(other.answered(), 1) << "the other program is not asked";
}

TEST_F(X11ClipboardTest, AnotherClientsTextOverTheBoundIsCutAtAWholeCharacterAndTheCutIsSaid)
{
   EXPECT_EQ(X11Clipboard::kLargestText, size_t(64) << 20);
   OtherClient other(server_->display());
   ASSERT_TRUE(other.ok());
   // 3,001 bytes; the two bytes of "é" are the 1,000th and 1,001st.
   const std::string theirs = std::string(999, 'a') + "\xC3\xA9" + std::string(2000, 'b');
   // Owned once for all the cases; each case below makes its own connection with its own bound.
   other.own(theirs);
   struct Case
   {
      size_t bound;
      size_t kept;
      bool cut;
   };
   // A bound of 1000 falls between the two bytes of "é", so the cut backs up to 999, while 1001
   // takes the letter whole. A text exactly as long as the bound, 3001, is not cut.
   const Case cases[] = {
      {1000, 999, true}, {1001, 1001, true}, {1002, 1002, true}, {3001, 3001, false}, {X11Clipboard::kLargestText, 3001, false},
   };
   for (const Case& c : cases) {
      SCOPED_TRACE("at most " + std::to_string(c.bound));
      const std::unique_ptr<X11Clipboard> board = X11Clipboard::connect(server_->display(), c.bound);
      ASSERT_TRUE(board);
      std::optional<std::string> text;
      // Captures just what this one paste prints. The flush below moves buffered output into the
      // capture before it is read.
      testing::internal::CaptureStdout();
      const bool foreign = board->foreignText(text);
      std::fflush(stdout);
      const std::string out = testing::internal::GetCapturedStdout();
      ASSERT_TRUE(foreign);
      ASSERT_TRUE(text);
      EXPECT_EQ(text->size(), c.kept);
      // Comparing inside EXPECT_TRUE keeps thousands of bytes out of a failure's message.
      EXPECT_TRUE(*text == theirs.substr(0, text->size())) << "their text's beginning";
      // The line names the full size offered, the size kept and the bound: for the first case
      // 3001, 999 and 1000.
      const std::string said = "WindowServer: a paste of 3001 bytes from another program is cut to " + std::to_string(c.kept) +
                               ": the clipboard takes at most " + std::to_string(c.bound) + "\n";
      if (c.cut)
         EXPECT_NE(out.find(said), std::string::npos) << out;
      else
         EXPECT_EQ(out.find("is cut"), std::string::npos) << out;
   }
}

} // namespace
