/*
 * Starts an X server as a child process and acts on it as outside clients would. The start method
 * learns the display number through a pipe and returns an object holding just the process id and
 * the display name. Each later operation opens a connection of its own to that display, or runs a
 * shell command against it, and closes it before returning. Operations that send events end with a
 * request that needs a reply, so the server has handled the events before the connection goes
 * away. Stopping ends the process and collects it.
 */
#include "fakes/PrivateXServer.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>
#include <xcb/xtest.h>

namespace {

// Long enough for a loaded machine running tests in parallel.
constexpr auto kStartBound = std::chrono::seconds(30);

bool onPath(const char* program)
{
   const char* path = std::getenv("PATH");
   std::string folders = path ? path : "/usr/bin:/bin";
   for (size_t start = 0; start <= folders.size();) {
      // The last folder has no colon after it, so npos is cut to the string's length. For "/a:/b"
      // the ends are 2 and 5, and start then becomes 6, which ends the loop.
      const size_t end = std::min(folders.find(':', start), folders.size());
      const std::string candidate = folders.substr(start, end - start) + "/" + program;
      if (access(candidate.c_str(), X_OK) == 0)
         return true;
      start = end + 1;
   }
   return false;
}

uint32_t bigEndian(const unsigned char* p)
{
   // Each byte is widened before its shift, since a high first byte shifted by 24 would not fit a
   // signed int.
   return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

} // namespace

bool PrivateXServer::installed()
{
   return onPath("Xvfb");
}

std::unique_ptr<PrivateXServer> PrivateXServer::start(int width, int height, std::string& why)
{
   if (!installed()) {
      why = "Xvfb is not installed (scripts/setup installs it)";
      return nullptr;
   }
   int fds[2];
   if (pipe(fds) != 0) {
      why = std::string("pipe: ") + std::strerror(errno);
      return nullptr;
   }
   // Both strings are built before the fork, so the child has no memory to allocate between fork
   // and exec.
   const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
   const std::string fd = std::to_string(fds[1]);
   const pid_t pid = fork();
   if (pid == 0) {
      close(fds[0]);
      // Its own process group, so that a terminal's Ctrl+C reaches the test first.
      setpgid(0, 0);
      const int quiet = open("/dev/null", O_WRONLY);
      if (quiet >= 0) {
         dup2(quiet, 1);
         dup2(quiet, 2);
      }
      // -noreset: a server whose last client leaves resets, refusing or closing the
      // connections that arrive meanwhile; a test's short-lived tool connections would make
      // the program's own connection fail now and then.
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-noreset", "-screen", "0",
             screen.c_str(), "-nocursor", nullptr);
      // Reached when exec fails. _exit leaves the parent's exit handlers and buffered output
      // alone, and the closing pipe tells the parent that no number will come.
      _exit(127);
   }
   // The parent must give up its write end: while it is open, a child that dies would not show as
   // end of file, and the loop below would wait out the whole bound.
   close(fds[1]);
   if (pid < 0) {
      close(fds[0]);
      why = std::string("fork: ") + std::strerror(errno);
      return nullptr;
   }
   // Xvfb writes the display number once it accepts connections.
   std::string number;
   const auto deadline = std::chrono::steady_clock::now() + kStartBound;
   for (;;) {
      // The time left is worked out anew for each character, so the bound covers the whole number
      // and not each wait.
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd ready{fds[0], POLLIN, 0};
      if (left.count() <= 0 || poll(&ready, 1, int(left.count())) <= 0)
         break;
      char c = 0;
      // End of file, a read error or the newline ends the number; "99" and a newline become
      // display ":99".
      if (read(fds[0], &c, 1) != 1 || c == '\n')
         break;
      number += c;
   }
   close(fds[0]);
   if (number.empty()) {
      // The child may have ended already, but its process id stays its own until waitpid collects
      // it, so the signal cannot hit another process.
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      why = "Xvfb did not start";
      return nullptr;
   }
   return std::unique_ptr<PrivateXServer>(new PrivateXServer(pid, ":" + number));
}

PrivateXServer::~PrivateXServer()
{
   stop();
}

void PrivateXServer::stop()
{
   // With pid_ at 0 a second call does nothing. Going on would signal the caller's own process
   // group, which is what kill means by process 0.
   if (pid_ <= 0)
      return;
   kill(pid_, SIGTERM);
   // Blocks until the server has really ended, and leaves no zombie behind.
   waitpid(pid_, nullptr, 0);
   pid_ = 0;
}

std::string PrivateXServer::run(const std::string& command, int* status) const
{
   const std::string line = "DISPLAY=" + display_ + " " + command;
   FILE* pipe = popen(line.c_str(), "r");
   if (!pipe) {
      if (status)
         *status = -1;
      return {};
   }
   std::string out;
   std::array<char, 65536> buffer;
   // Output is appended by length, so null bytes survive; screenshot relies on this for its binary
   // dump.
   while (const size_t n = fread(buffer.data(), 1, buffer.size(), pipe))
      out.append(buffer.data(), n);
   const int result = pclose(pipe);
   if (status)
      *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
   return out;
}

PrivateXServer::Picture PrivateXServer::screenshot() const
{
   Picture picture;
   const std::string dump = run("xwd -root -silent");
   // The XWD header: 25 big-endian words, then the window's name up to the header's size,
   // then the colour map (12 bytes an entry), then the pixels.
   if (dump.size() < 100)
      return picture;
   const auto* bytes = reinterpret_cast<const unsigned char*>(dump.data());
   // Word i of the header lies at byte 4 * i, so the width at 16 is word 4 and the colour count at
   // 76 is word 19.
   const uint32_t headerSize = bigEndian(bytes), width = bigEndian(bytes + 16), height = bigEndian(bytes + 20),
                  byteOrder = bigEndian(bytes + 28), bitsPerPixel = bigEndian(bytes + 44),
                  bytesPerLine = bigEndian(bytes + 48), colours = bigEndian(bytes + 76);
   // A header of 100 bytes with 256 colours puts the pixels at 100 + 3072 = 3172.
   const size_t start = size_t(headerSize) + size_t(colours) * 12;
   // Rows may be padded beyond width * 4 bytes, which is why the size check and the pixel address
   // both use bytesPerLine. The picture is filled in only after these checks, so a dump that fails
   // them gives an empty one.
   if (bitsPerPixel != 32 || width == 0 || bytesPerLine < width * 4 || dump.size() < start + size_t(bytesPerLine) * height)
      return picture;
   picture.width = int(width);
   picture.height = int(height);
   picture.pixels.resize(size_t(width) * height);
   for (uint32_t y = 0; y < height; ++y)
      for (uint32_t x = 0; x < width; ++x) {
         const unsigned char* p = bytes + start + size_t(y) * bytesPerLine + size_t(x) * 4;
         // Byte order 0 puts the lowest byte first: 33 22 11 00 gives 0x112233. In the other order
         // the same pixel is stored as 00 11 22 33. The unused fourth byte is left out either way.
         const uint32_t word = byteOrder == 0 ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16
                                              : uint32_t(p[3]) | uint32_t(p[2]) << 8 | uint32_t(p[1]) << 16;
         picture.pixels[size_t(y) * width + x] = word & 0xFFFFFF;
      }
   return picture;
}

bool PrivateXServer::closeWindow(uint32_t window) const
{
   // xcb_connect returns an object even when it fails, and requests on it then give null replies.
   // The error is therefore asked for once, at the end.
   xcb_connection_t* c = xcb_connect(display_.c_str(), nullptr);
   auto atom = [c](const char* name) {
      xcb_intern_atom_reply_t* reply =
         xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
      const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
      std::free(reply);
      return value;
   };
   xcb_client_message_event_t message{};
   message.response_type = XCB_CLIENT_MESSAGE;
   message.format = 32;
   message.window = window;
   message.type = atom("WM_PROTOCOLS");
   message.data.data32[0] = atom("WM_DELETE_WINDOW");
   message.data.data32[1] = XCB_CURRENT_TIME;
   // With an empty event mask the server delivers the event to the client that created the window.
   xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
   // Waiting for any reply sends what is still buffered and proves that the event was handled;
   // disconnecting straight away could lose it.
   std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
   // Tells only whether the connection held. A window that does not exist, or one whose owner
   // ignores the request, still gives true.
   const bool sent = !xcb_connection_has_error(c);
   xcb_disconnect(c);
   return sent;
}

namespace {

// One connection for a burst of fake input, synchronised with the server at its end.
class InputConnection
{
public:
   explicit InputConnection(const std::string& display) : c_(xcb_connect(display.c_str(), nullptr)) {}
   ~InputConnection() { xcb_disconnect(c_); }
   InputConnection(const InputConnection&) = delete;
   InputConnection& operator=(const InputConnection&) = delete;

   // To be asked before root, serverTime or keycodeOf, which read setup data that a failed
   // connection does not have.
   bool ok() const { return !xcb_connection_has_error(c_); }
   xcb_window_t root() const { return xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root; }
   // The server takes the event `delayMs` after the one before.
   void fake(uint8_t type, uint8_t detail, int16_t x = 0, int16_t y = 0, uint32_t delayMs = 0)
   {
      // Motion is placed relative to the root window, so x and y are screen coordinates. Buttons
      // and keys take no position and act where the pointer and focus are.
      xcb_test_fake_input(c_, type, detail, delayMs, type == XCB_MOTION_NOTIFY ? root() : XCB_NONE, x, y, 0);
   }
   void bind(xcb_keycode_t keycode, xcb_keysym_t keysym) { xcb_change_keyboard_mapping(c_, 1, keycode, 1, &keysym); }
   void send(xcb_window_t window, const char* event) { xcb_send_event(c_, 0, window, XCB_EVENT_MASK_NO_EVENT, event); }
   // The server's time: the stamp of a property change on a window of this connection's own.
   uint32_t serverTime()
   {
      const xcb_window_t window = xcb_generate_id(c_);
      const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
      // The event mask is set as the window is created, ahead of the property change, or the
      // change would not be reported to this connection. The window is never mapped, so nothing
      // shows on the screen.
      xcb_create_window(c_, XCB_COPY_FROM_PARENT, window, root(), 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                        XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
      xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 1, "t");
      // Waiting for an event does not send buffered requests; without the flush the loop would
      // wait for a change the server never heard of.
      xcb_flush(c_);
      uint32_t time = 0;
      // A null event means the connection broke, and the time then stays 0.
      while (xcb_generic_event_t* event = xcb_wait_for_event(c_)) {
         // The top bit marks events sent by other clients and is not part of the type.
         const bool property = (event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY;
         if (property)
            time = reinterpret_cast<xcb_property_notify_event_t*>(event)->time;
         std::free(event);
         if (property)
            break;
      }
      xcb_destroy_window(c_, window);
      return time;
   }
   // Waits until the server has handled everything sent.
   bool sync()
   {
      // The server handles one connection's requests in order, so this reply comes after
      // everything sent before it, including fake events held back by a delay.
      std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
      return ok();
   }
   // The key code giving the keysym, and whether it needs Shift; 0 when no key gives it.
   std::pair<xcb_keycode_t, bool> keycodeOf(uint32_t keysym)
   {
      const xcb_setup_t* setup = xcb_get_setup(c_);
      const uint8_t first = setup->min_keycode;
      // Key codes 8 to 255 give 248, which still fits the 8-bit count of the request.
      const uint8_t count = uint8_t(setup->max_keycode - setup->min_keycode + 1);
      xcb_get_keyboard_mapping_reply_t* reply =
         xcb_get_keyboard_mapping_reply(c_, xcb_get_keyboard_mapping(c_, first, count), nullptr);
      std::pair<xcb_keycode_t, bool> found{0, false};
      if (!reply)
         return found;
      const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply);
      const int per = reply->keysyms_per_keycode;
      // The unshifted column of all keys is searched before the shifted one, so a key that needs
      // no Shift wins. The table holds `per` keysyms for each key code: with first 8 and per 7, a
      // match at index 211 = 30 * 7 + 1 is key code 38 with Shift. Checking per > shifted keeps
      // the index within the key's own row.
      for (int shifted = 0; shifted < 2 && !found.first; ++shifted)
         for (int k = 0; k < count && per > shifted; ++k)
            if (syms[k * per + shifted] == keysym) {
               found = {xcb_keycode_t(first + k), shifted == 1};
               break;
            }
      std::free(reply);
      return found;
   }

private:
   xcb_connection_t* c_;
};

constexpr uint32_t kShiftKeysym = 0xffe1;

} // namespace

bool PrivateXServer::movePointer(int x, int y) const
{
   InputConnection input(display_);
   if (!input.ok())
      return false;
   input.fake(XCB_MOTION_NOTIFY, 0, int16_t(x), int16_t(y));
   return input.sync();
}

PrivateXServer::Cursor PrivateXServer::cursor() const
{
   Cursor cursor;
   xcb_connection_t* c = xcb_connect(display_.c_str(), nullptr);
   if (!xcb_connection_has_error(c)) {
      // The extension answers nothing before its version is asked.
      free(xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 4, 0), nullptr));
      if (xcb_xfixes_get_cursor_image_reply_t* image =
             xcb_xfixes_get_cursor_image_reply(c, xcb_xfixes_get_cursor_image(c), nullptr)) {
         const uint32_t* pixels = xcb_xfixes_get_cursor_image_cursor_image(image);
         const int count = xcb_xfixes_get_cursor_image_cursor_image_length(image);
         // The size is set only when the pixel count agrees with it, so at() stays within the
         // vector for points inside the cursor. Otherwise the cursor keeps size 0.
         if (count == int(image->width) * int(image->height)) {
            cursor.width = image->width;
            cursor.height = image->height;
            cursor.hotX = image->xhot;
            cursor.hotY = image->yhot;
            // The pixels lie inside the reply, so they are copied before it is freed.
            cursor.pixels.assign(pixels, pixels + count);
         }
         free(image);
      }
   }
   // Needed after a failed connection too, since the object exists either way.
   xcb_disconnect(c);
   return cursor;
}

bool PrivateXServer::click(int button, int count, int pauseMs) const
{
   InputConnection input(display_);
   if (!input.ok())
      return false;
   for (int i = 0; i < count; ++i) {
      // Two clicks with a pause of 50 give press, release, 50 ms of waiting, press, release. A
      // negative pause counts as 0.
      input.fake(XCB_BUTTON_PRESS, uint8_t(button), 0, 0, i == 0 ? 0 : uint32_t(std::max(0, pauseMs)));
      input.fake(XCB_BUTTON_RELEASE, uint8_t(button));
   }
   return input.sync();
}

bool PrivateXServer::sendClick(uint32_t window, int x, int y, uint32_t pressTime, uint32_t releaseTime) const
{
   InputConnection input(display_);
   if (!input.ok())
      return false;
   for (const auto& [type, time] : {std::pair{XCB_BUTTON_PRESS, pressTime}, std::pair{XCB_BUTTON_RELEASE, releaseTime}}) {
      xcb_button_press_event_t event{};
      event.response_type = uint8_t(type);
      event.detail = 1;
      event.time = time;
      event.root = input.root();
      event.event = window;
      event.event_x = int16_t(x);
      event.event_y = int16_t(y);
      event.same_screen = 1;
      // The state describes the buttons just before the event: none at the press, the left one at
      // the release.
      event.state = type == XCB_BUTTON_RELEASE ? uint16_t(XCB_BUTTON_MASK_1) : uint16_t(0);
      // Sent with no event mask: to the client that made the window.
      input.send(window, reinterpret_cast<const char*>(&event));
   }
   return input.sync();
}

uint32_t PrivateXServer::serverTime() const
{
   InputConnection input(display_);
   return input.ok() ? input.serverTime() : 0;
}

bool PrivateXServer::key(uint32_t keysym, const std::vector<uint32_t>& modifiers) const
{
   InputConnection input(display_);
   if (!input.ok())
      return false;
   std::vector<xcb_keycode_t> held;
   // A modifier that no key gives is left out, whereas a missing main key fails the call below.
   for (uint32_t modifier : modifiers)
      if (const xcb_keycode_t code = input.keycodeOf(modifier).first)
         held.push_back(code);
   const auto [code, needsShift] = input.keycodeOf(keysym);
   // All key codes are looked up before the first press, so giving up here leaves no key held
   // down.
   if (!code)
      return false;
   if (needsShift)
      if (const xcb_keycode_t shift = input.keycodeOf(kShiftKeysym).first)
         held.push_back(shift);
   for (xcb_keycode_t m : held)
      input.fake(XCB_KEY_PRESS, m);
   input.fake(XCB_KEY_PRESS, code);
   input.fake(XCB_KEY_RELEASE, code);
   // Released in reverse order. For Control and a keysym that needs Shift: Control down, Shift
   // down, key down, key up, Shift up, Control up.
   for (auto m = held.rbegin(); m != held.rend(); ++m)
      input.fake(XCB_KEY_RELEASE, *m);
   return input.sync();
}

bool PrivateXServer::bindKey(uint8_t keycode, uint32_t keysym) const
{
   InputConnection input(display_);
   if (!input.ok())
      return false;
   // The map belongs to the server and outlasts this connection; key reads it afresh on each call
   // and so finds the new binding.
   input.bind(keycode, keysym);
   return input.sync();
}

bool PrivateXServer::keyCode(uint8_t keycode, bool press) const
{
   InputConnection input(display_);
   if (!input.ok())
      return false;
   // A press is not followed by a release here; the caller sends the matching one.
   input.fake(press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, keycode);
   return input.sync();
}

bool PrivateXServer::type(const std::string& text) const
{
   for (const char c : text)
      if (!key(uint32_t(static_cast<unsigned char>(c))))
         return false;
   return true;
}
