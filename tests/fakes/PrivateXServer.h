#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

// A private X server (Xvfb) for the tests and benchmarks that show windows: started on a
// display number no other server uses (Xvfb picks it, -displayfd), with one screen of the
// given size at 24-bit depth, listening on its local socket only, never resetting while it
// runs; stopped with the object.
// The X tools (xdotool, xwd) run against it.
class PrivateXServer
{
public:
   // Whether Xvfb is on the PATH; a test without it is skipped rather than failed.
   static bool installed();
   // Null, with the reason in `why`, when Xvfb is not installed or does not start in time.
   static std::unique_ptr<PrivateXServer> start(int width, int height, std::string& why);
   ~PrivateXServer();
   PrivateXServer(const PrivateXServer&) = delete;
   PrivateXServer& operator=(const PrivateXServer&) = delete;

   // ":N", the value of DISPLAY.
   const std::string& display() const { return display_; }
   // Runs a command line through the shell with DISPLAY set to this server; its standard
   // output, and its exit status in `status` when given.
   std::string run(const std::string& command, int* status = nullptr) const;

   // What the screen shows: 0x00RRGGBB words, rows top-down.
   struct Picture
   {
      int width = 0;
      int height = 0;
      std::vector<uint32_t> pixels;
      uint32_t at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
   };
   // The whole screen, read with xwd; empty when it cannot be read.
   Picture screenshot() const;

   // Input as a person's devices give it, through the XTEST extension; each call returns
   // once the server has taken the events. False when the server cannot be reached.
   // Screen coordinates, top-down.
   bool movePointer(int x, int y) const;
   // Presses and releases a button (1 left, 3 right) where the pointer is, `count` times in
   // quick succession (2: a double click); the server takes each press after the first
   // `pauseMs` after the release before it, as a person's fingers leave a pause.
   bool click(int button = 1, int count = 1, int pauseMs = 0) const;
   // A press and release of the left button at a point of a window (its own coordinates, top
   // down), sent to the window's owner as events the server stamped `pressTime` and
   // `releaseTime` (its milliseconds), as input the owner comes to read late.
   bool sendClick(uint32_t window, int x, int y, uint32_t pressTime, uint32_t releaseTime) const;
   // The server's clock now, its milliseconds; 0 when it cannot be read.
   uint32_t serverTime() const;
   // X keysyms (0xff0d Return, 0xff1b Escape, 0xff09 Tab, 0xffff Delete, 0xffc1 F4; a
   // Latin-1 character is its own keysym): `modifiers` are held down, in order, around the
   // press and release of `keysym`. Shift is added where the keysym needs it.
   bool key(uint32_t keysym, const std::vector<uint32_t>& modifiers = {}) const;
   // Types Latin-1 text key by key.
   bool type(const std::string& text) const;
   // Binds a key code to one keysym in the server's keyboard map (0: to none), as a tool that
   // types a character the layout lacks binds a spare key for it; every client is told.
   bool bindKey(uint8_t keycode, uint32_t keysym) const;
   // Presses or releases the key of a key code.
   bool keyCode(uint8_t keycode, bool press) const;

   // The cursor shown at the pointer, read back through XFixes: its size, its hot spot (from
   // the top-left corner) and its pixels (0xAARRGGBB, premultiplied, rows top-down); a size of
   // 0 when it cannot be read.
   struct Cursor
   {
      int width = 0;
      int height = 0;
      int hotX = 0;
      int hotY = 0;
      std::vector<uint32_t> pixels;
      uint32_t at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
   };
   Cursor cursor() const;

   // Asks the window to close as a window manager's close button does (WM_DELETE_WINDOW).
   bool closeWindow(uint32_t window) const;

   // Ends the server now (its clients lose their connection); the destructor then does nothing.
   void stop();

private:
   PrivateXServer(pid_t pid, std::string display) : pid_(pid), display_(std::move(display)) {}

   pid_t pid_;
   std::string display_;
};
