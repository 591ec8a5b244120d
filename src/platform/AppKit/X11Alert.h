#pragma once

#include "platform/AppKit/NSAlert.h"

#include <cstdint>
#include <optional>
#include <string>

// A modal alert as an X window of its own, on a connection of its own to the display, so it
// needs no other window and no toolkit: the message text, wrapped, above a row of buttons
// at the bottom right, the default (first) button rightmost and filled with the accent colour.
// A click on a button answers it; Return answers the default button; Escape, and the window
// manager's close, answer a button titled "Cancel" (a close without one answers
// NSModalResponseAbort). Blocks until answered; only the alert's window takes input meanwhile.
namespace X11Alert {

// The buttons' fill colours (0xRRGGBB), so that a person's test can find them on the screen.
constexpr uint32_t kDefaultButtonColour = 0x2F6FD8;
constexpr uint32_t kButtonColour = 0xFDFDFD;

// The button pressed (NSAlertFirstButtonReturn + its index); NSModalResponseAbort when the
// display went away while the alert was up; nothing when the display cannot be reached.
std::optional<NSModalResponse> run(const std::string& display, const NSAlert& alert);

} // namespace X11Alert
