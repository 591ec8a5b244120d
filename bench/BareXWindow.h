#pragma once

#include <cstdint>
#include <xcb/xcb.h>

// A mapped override-redirect window of a bare xcb client at the top-left of the screen, for
// the alternatives that talk to the X server directly.
inline xcb_window_t bareXWindow(xcb_connection_t* c, uint16_t width, uint16_t height)
{
   const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
   const xcb_window_t window = xcb_generate_id(c);
   const uint32_t overrideRedirect = 1;
   xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, width, height, 0,
                     XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_OVERRIDE_REDIRECT, &overrideRedirect);
   xcb_map_window(c, window);
   return window;
}
