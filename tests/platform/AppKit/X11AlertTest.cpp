// An alert on a private X server: shown as a window of its own with its text and buttons,
// answered by a person's click or key through XTEST.

#include "DisplayFixture.h"
#include "platform/AppKit/NSAlert.h"
#include "platform/AppKit/X11Alert.h"
#include "support/WaitFor.h"

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <vector>

using namespace AppKitTest;

namespace {

// Runs an alert on one thread while the test's own thread watches the screen and plays the person.
// The buttons are found by colour in a screenshot, and their bounding boxes give both the layout
// checks and the points to click. Each case then sends its click or key, waits for runModal to
// return, and waits for the alert to leave the screen before the next case starts.
constexpr uint32_t kReturn = 0xff0d, kEscape = 0xff1b;

// The smallest rectangle holding every pixel of a colour on the screen.
struct Box
{
   // Starts inside out, so the first matching pixel sets all four edges: a single pixel at (5, 7)
   // gives 5, 7, 5, 7. With no match x1 stays below x0, which is what empty() tests.
   int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
   bool empty() const { return x1 < x0; }
   // The edges are inclusive pixels, so 100 to 179 gives 139. On an empty box the result means
   // nothing.
   int centreX() const { return (x0 + x1) / 2; }
   int centreY() const { return (y0 + y1) / 2; }
};

// The match is exact, and a colour present in two places gives one box spanning both.
Box boxOf(const PrivateXServer::Picture& shot, uint32_t colour)
{
   Box box;
   for (int y = 0; y < shot.height; ++y)
      for (int x = 0; x < shot.width; ++x)
         if (shot.at(x, y) == colour) {
            box.x0 = std::min(box.x0, x);
            box.y0 = std::min(box.y0, y);
            box.x1 = std::max(box.x1, x);
            box.y1 = std::max(box.y1, y);
         }
   return box;
}

bool dark(uint32_t pixel)
{
   return ((pixel >> 16) & 0xFF) < 0x80 && ((pixel >> 8) & 0xFF) < 0x80 && (pixel & 0xFF) < 0x80;
}

class X11AlertTest : public DisplayFixture
{
protected:
   void SetUp() override
   {
      DisplayFixture::SetUp();
      // A responder left set would answer runModal in place of the person.
      NSAlert::setResponder({});
   }
};

TEST_F(X11AlertTest, APersonAnswersTheAlertWithAClickOrAKey)
{
   enum class How
   {
      ClickOther,
      ClickDefault,
      Return,
      Escape,
      EscapeWithoutCancelThenReturn
   };
   struct Case
   {
      const char* what;
      std::vector<std::string> buttons;
      How how;
      NSModalResponse expected;
   };
   const Case cases[] = {
      {"a click on the second button", {"Yes", "No"}, How::ClickOther, NSAlertSecondButtonReturn},
      {"a click on the default button", {"Ok", "Cancel"}, How::ClickDefault, NSAlertFirstButtonReturn},
      {"Return", {"Ok", "Cancel"}, How::Return, NSAlertFirstButtonReturn},
      {"Escape", {"Ok", "Cancel"}, How::Escape, NSAlertSecondButtonReturn},
      {"Escape without a cancel button, then Return", {"Yes", "No"}, How::EscapeWithoutCancelThenReturn,
       NSAlertFirstButtonReturn},
   };
   for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      NSAlert alert;
      alert.setMessageText("The log folder cannot be used.\nContinue anyway?");
      for (const std::string& title : c.buttons)
         alert.addButtonWithTitle(title);
      // runModal blocks until it is answered, so it needs a thread of its own while this one
      // drives the server. The alert is declared before the future and so outlives it.
      std::future<NSModalResponse> answer = std::async(std::launch::async, [&] { return alert.runModal(); });

      PrivateXServer::Picture shot;
      Box byDefault, other;
      // Both colours must be in the same screenshot; the picture and boxes of the last try are
      // used below.
      const bool shown = ZbTest::waitFor([&] {
         shot = server_->screenshot();
         if (shot.pixels.empty())
            return false;
         byDefault = boxOf(shot, X11Alert::kDefaultButtonColour);
         other = boxOf(shot, X11Alert::kButtonColour);
         return !byDefault.empty() && !other.empty();
      });
      EXPECT_TRUE(shown) << "the alert's buttons show";
      if (shown) {
         EXPECT_LT(other.x1, byDefault.x0) << "the default button is the rightmost";
         EXPECT_EQ(other.centreY(), byDefault.centreY());
         int ink = 0;
         // Looks at the 80 rows above the default button, from 300 pixels left of it, clamped at 0
         // to stay within the picture.
         for (int y = std::max(0, byDefault.y0 - 80); y < byDefault.y0; ++y)
            for (int x = std::max(0, byDefault.x0 - 300); x < byDefault.x1; ++x)
               ink += dark(shot.at(x, y)) ? 1 : 0;
         EXPECT_GT(ink, 100) << "the message's text shows above the buttons";
         switch (c.how) {
         case How::ClickOther:
            EXPECT_TRUE(server_->movePointer(other.centreX(), other.centreY()) && server_->click());
            break;
         case How::ClickDefault:
            EXPECT_TRUE(server_->movePointer(byDefault.centreX(), byDefault.centreY()) && server_->click());
            break;
         case How::Return:
            EXPECT_TRUE(server_->key(kReturn));
            break;
         case How::Escape:
            EXPECT_TRUE(server_->key(kEscape));
            break;
         case How::EscapeWithoutCancelThenReturn:
            EXPECT_TRUE(server_->key(kEscape));
            // A wait of zero just polls: the alert must still be open after Escape, leaving the
            // answer to Return.
            EXPECT_EQ(answer.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
            EXPECT_TRUE(server_->key(kReturn));
            break;
         }
      }
      const bool answered = ZbTest::waitFor(
         [&] { return answer.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready; });
      // This has to come before the assertion, which leaves the test on failure: the future's
      // destructor waits for the thread, which would still be inside runModal.
      if (!answered)
         server_->stop(); // the alert ends with its display
      ASSERT_TRUE(answered);
      EXPECT_EQ(answer.get(), c.expected);
      // Gone from the screen before the next one shows.
      EXPECT_TRUE(ZbTest::waitFor([&] {
         const PrivateXServer::Picture now = server_->screenshot();
         // A failed screenshot doesn't count as gone. Otherwise the next case could find this
         // alert's buttons and click them.
         return !now.pixels.empty() && boxOf(now, X11Alert::kDefaultButtonColour).empty();
      }));
   }
}

TEST_F(X11AlertTest, AResponderStillAnswersOnADisplay)
{
   NSAlert::setResponder([](const NSAlert&) { return NSAlertSecondButtonReturn; });
   NSAlert alert;
   alert.addButtonWithTitle("Yes");
   alert.addButtonWithTitle("No");
   EXPECT_EQ(alert.runModal(), NSAlertSecondButtonReturn);
   NSAlert::setResponder({});
}

} // namespace
