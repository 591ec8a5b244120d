#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

// The desktop's clipboard (the CLIPBOARD selection of an X display), on a connection of its
// own with a window no one sees, read on the main run loop.
//
// - Copying makes this program the selection's owner with a UTF-8 text; while it owns it,
//   other clients' requests for TARGETS and UTF8_STRING are answered from that text, any
//   other target is refused. Another client taking the selection ends the ownership.
// - Pasting while another client owns the selection asks it for UTF8_STRING (then STRING,
//   taken as Latin-1) and waits for its answer a bounded time, answering requests meanwhile.
//   Incremental transfers (INCR) are not taken. A text longer than the bound is cut to it
//   (at a whole character) and the cut is said on the log.
//
// Main thread only.
class X11Clipboard
{
public:
   // The most bytes of text taken from another client.
   static constexpr size_t kLargestText = size_t(64) << 20;

   // Null when the display cannot be reached.
   static std::unique_ptr<X11Clipboard> connect(const std::string& display, size_t largestText = kLargestText);
   ~X11Clipboard();
   X11Clipboard(const X11Clipboard&) = delete;
   X11Clipboard& operator=(const X11Clipboard&) = delete;

   // Owns the selection with the text.
   void own(const std::string& utf8);
   // Gives the selection up when this program owns it.
   void disown();
   // Whether another client owns the selection now; its text in `text` (nothing when it has
   // none, refuses, or does not answer in time). False when this program or no one owns it.
   bool foreignText(std::optional<std::string>& text);

   struct State;

private:
   explicit X11Clipboard(std::shared_ptr<State> state);
   std::shared_ptr<State> state_;
};
