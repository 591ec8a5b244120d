// The least a program on the program's own drawing stack does to show one frame: an X window
// of the screen's size opened through xcb, one frame painted into it with cairo (a background,
// a rounded panel and a line of text, as the lobby has), and the report of the moment the X
// server has shown it, as the program reports its lobby (ZB_STARTUP_REPORT_FD: a descriptor
// that gets CLOCK_MONOTONIC nanoseconds as decimal text and a newline). Then it waits for
// SIGTERM, as the program is asked to exit, and ends cleanly.

#include <cairo-xcb.h>
#include <cairo.h>
#include <xcb/xcb.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <pthread.h>
#include <unistd.h>

namespace {

xcb_visualtype_t* visualOf(const xcb_screen_t* screen)
{
   for (xcb_depth_iterator_t depth = xcb_screen_allowed_depths_iterator(screen); depth.rem; xcb_depth_next(&depth))
      for (xcb_visualtype_iterator_t visual = xcb_depth_visuals_iterator(depth.data); visual.rem;
           xcb_visualtype_next(&visual))
         if (visual.data->visual_id == screen->root_visual)
            return visual.data;
   return nullptr;
}

void report(int fd)
{
   timespec now;
   clock_gettime(CLOCK_MONOTONIC, &now);
   char line[32];
   const int length =
      std::snprintf(line, sizeof line, "%lld\n", (long long)now.tv_sec * 1000000000LL + (long long)now.tv_nsec);
   if (write(fd, line, size_t(length)) != length)
      std::perror("report");
   close(fd);
}

void paint(cairo_t* cr, int width, int height)
{
   cairo_set_source_rgb(cr, 0.16, 0.17, 0.19);
   cairo_paint(cr);
   const double x = width / 4.0, y = height / 4.0, w = width / 2.0, h = height / 2.0, r = 12;
   cairo_new_sub_path(cr);
   cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
   cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
   cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
   cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
   cairo_close_path(cr);
   cairo_set_source_rgb(cr, 0.25, 0.27, 0.30);
   cairo_fill(cr);
   cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
   cairo_set_font_size(cr, 14);
   cairo_set_source_rgb(cr, 0.9, 0.9, 0.9);
   cairo_move_to(cr, x + 20, y + 30);
   cairo_show_text(cr, "New project...");
}

} // namespace

int main()
{
   const char* named = std::getenv("ZB_STARTUP_REPORT_FD");
   const int fd = named ? std::atoi(named) : -1;
   sigset_t term;
   sigemptyset(&term);
   sigaddset(&term, SIGTERM);
   pthread_sigmask(SIG_BLOCK, &term, nullptr);

   int screenNumber = 0;
   xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
   if (xcb_connection_has_error(c))
      return 1;
   xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
   for (int i = 0; i < screenNumber && screens.rem; ++i)
      xcb_screen_next(&screens);
   xcb_screen_t* screen = screens.data;
   xcb_visualtype_t* visual = screen ? visualOf(screen) : nullptr;
   if (!visual)
      return 1;
   const int width = screen->width_in_pixels, height = screen->height_in_pixels;
   const xcb_window_t window = xcb_generate_id(c);
   const uint32_t values[] = {screen->black_pixel, XCB_EVENT_MASK_EXPOSURE};
   xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, uint16_t(width), uint16_t(height), 0,
                     XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK,
                     values);
   xcb_map_window(c, window);
   xcb_flush(c);
   for (;;) {
      xcb_generic_event_t* event = xcb_wait_for_event(c);
      if (!event)
         return 1;
      const bool exposed = (event->response_type & 0x7f) == XCB_EXPOSE;
      std::free(event);
      if (exposed)
         break;
   }
   cairo_surface_t* surface = cairo_xcb_surface_create(c, window, visual, width, height);
   cairo_t* cr = cairo_create(surface);
   paint(cr, width, height);
   cairo_surface_flush(surface);
   // Shown once the server has answered a request made after the drawing.
   std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
   if (fd >= 0)
      report(fd);

   int signal = 0;
   while (sigwait(&term, &signal) != 0) {
   }
   cairo_destroy(cr);
   cairo_surface_destroy(surface);
   xcb_disconnect(c);
   return 0;
}
