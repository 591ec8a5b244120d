#pragma once

#include "OS/LightweightString.h"
#include "misc/ResourceStrings.h"

// Hands an address, a document or a folder to the desktop (the OS shell). When nothing there
// could show it (no web browser, no file viewer), the person is told in a message: the text
// of `notShown`, its "$ADDRESS$" replaced by the address or path. The message comes on the
// user-interface thread, whichever thread the desktop answers on.
namespace DesktopOpener {
void view(const LightweightString<wchar_t>& address, ResId notShown);
void reveal(const LightweightString<wchar_t>& path, ResId notShown);
} // namespace DesktopOpener
