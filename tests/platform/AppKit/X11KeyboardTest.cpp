// The X keyboard on a private X server: keys read by the map in force when they were typed.

#include "fakes/PrivateXServer.h"
#include "platform/AppKit/X11Keyboard.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <xcb/xcb.h>

namespace {

using Event = std::unique_ptr<xcb_generic_event_t, decltype(&std::free)>;

// A connection reading the keyboard, with a window that has the keyboard's focus.
class X11KeyboardTest : public ::testing::Test
{
protected:
   void SetUp() override
   {
      if (!PrivateXServer::installed())
         GTEST_SKIP() << "Xvfb is not installed (scripts/setup installs it)";
      std::string why;
      server_ = PrivateXServer::start(320, 240, why);
      ASSERT_TRUE(server_) << why;
      c_ = xcb_connect(server_->display().c_str(), nullptr);
      ASSERT_FALSE(xcb_connection_has_error(c_));
      keyboard_ = X11Keyboard::make(c_);
      ASSERT_TRUE(keyboard_) << "XKB";
      const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
      const xcb_window_t window = xcb_generate_id(c_);
      const uint32_t values[] = {1, XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE};
      xcb_create_window(c_, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 100, 100, 0,
                        XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                        XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
      xcb_map_window(c_, window);
      xcb_set_input_focus(c_, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
      sync();
   }
   void TearDown() override
   {
      keyboard_.reset();
      if (c_)
         xcb_disconnect(c_);
      server_.reset();
   }

   // A round trip: every event the server sent before it has been read.
   void sync() { std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }

   Event next()
   {
      Event event(nullptr, &std::free);
      ZbTest::waitFor([&] {
         event.reset(xcb_poll_for_event(c_));
         return event != nullptr;
      });
      return event;
   }

   struct Typed
   {
      bool press;
      std::u16string characters;
   };
   // The events read so far, in order, as the display reads them: map notices go to the
   // keyboard, keys are translated.
   std::vector<Typed> readAll()
   {
      sync();
      std::vector<Typed> typed;
      while (Event event{xcb_poll_for_event(c_), &std::free}) {
         if (keyboard_->handle(event.get()))
            continue;
         const uint8_t type = event->response_type & 0x7F;
         if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
            continue;
         const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event.get());
         const bool press = type == XCB_KEY_PRESS;
         if (const std::optional<X11Keyboard::Key> got = keyboard_->translate(key->detail, key->state, press))
            typed.push_back({press, got->characters});
      }
      return typed;
   }

   std::unique_ptr<PrivateXServer> server_;
   xcb_connection_t* c_ = nullptr;
   std::unique_ptr<X11Keyboard> keyboard_;
};

// A key code the server's layout gives no key and no name; the first spare one, as xdotool
// takes it.
constexpr uint8_t kSpare = 8;
constexpr uint32_t kEDiaeresis = 0xeb;

// A tool types "ë" on a layout without it as xdotool does: it binds a spare key, presses it,
// unbinds it and releases it, all before the program has read on. The program read the map at
// the first notice of the binding; the other notices of that change bring no later map, so the
// key types "ë", and its release, read once the key is unbound, still ends the press.
TEST_F(X11KeyboardTest, ASpareKeyBoundForOneCharacterAndUnboundAtOnceTypesIt)
{
   // "zo" first, from the same device: the keyboard the server reads keys from is the tool's
   // from then on, as it is when the tool types the letters before the one it binds.
   ASSERT_TRUE(server_->type("zo"));
   std::u16string before;
   for (const Typed& t : readAll())
      if (t.press)
         before += t.characters;
   ASSERT_EQ(before, u"zo");

   ASSERT_TRUE(server_->bindKey(kSpare, kEDiaeresis));
   const Event first = next();
   ASSERT_TRUE(first) << "the server tells of the binding";
   ASSERT_TRUE(keyboard_->handle(first.get())) << "a notice of the map";
   ASSERT_TRUE(server_->keyCode(kSpare, true));
   ASSERT_TRUE(server_->bindKey(kSpare, 0));
   ASSERT_TRUE(server_->keyCode(kSpare, false));

   const std::vector<Typed> typed = readAll();
   ASSERT_EQ(typed.size(), 2u);
   EXPECT_TRUE(typed[0].press);
   EXPECT_EQ(typed[0].characters, u"\u00eb");
   EXPECT_FALSE(typed[1].press) << "the release ends the press";
   EXPECT_EQ(typed[1].characters, u"\u00eb");

   // Unbound, the key types nothing.
   ASSERT_TRUE(server_->keyCode(kSpare, true));
   ASSERT_TRUE(server_->keyCode(kSpare, false));
   EXPECT_TRUE(readAll().empty());
}

} // namespace
