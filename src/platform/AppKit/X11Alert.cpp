/*
 * Shows an alert as an X11 window drawn with cairo, on a connection of its own, and blocks until
 * the user answers. X11Alert::run connects and finds the screen, then AlertWindow measures the
 * text and buttons, creates the window and loops over events until one of them yields a response.
 * The measured lines and button rectangles serve both drawing and hit testing, so layout must come
 * before the window opens. An empty result means that the display or its screen could not be had;
 * NSModalResponseAbort means that the alert ended without a button's answer.
 */
#include "platform/AppKit/X11Alert.h"

#include "platform/AppKit/XcbConnection.h"

#include <algorithm>
#include <cairo-xcb.h>
#include <cairo.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>
#include <xcb/xcb.h>

namespace {

constexpr double kFontSize = 13;
constexpr int kMargin = 20, kLineHeight = 18, kTextWidth = 380, kButtonHeight = 28, kButtonGap = 10,
              kButtonPadding = 14, kButtonMinWidth = 84, kStripeWidth = 6;
constexpr uint32_t kBackground = 0xECECEC, kInk = 0x202020, kBorder = 0x8C8C8C, kDefaultInk = 0xFFFFFF;
constexpr uint32_t kKeysymReturn = 0xff0d, kKeysymEnter = 0xff8d, kKeysymEscape = 0xff1b;

// Takes 0xRRGGBB and scales each byte to cairo's 0 to 1 range: 0xE8A317 becomes 232/255, 163/255,
// 23/255.
void setColour(cairo_t* cr, uint32_t rgb)
{
   cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
}

// Used for measuring and for drawing alike; if the two differed, wrapped lines and button widths
// would no longer fit their text.
void setFont(cairo_t* cr)
{
   cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
   cairo_set_font_size(cr, kFontSize);
}

// The pen's advance rather than the ink's width, so that spaces at the ends count too. The context
// must already have its font.
double advance(cairo_t* cr, const std::string& text)
{
   cairo_text_extents_t extents;
   cairo_text_extents(cr, text.c_str(), &extents);
   return extents.x_advance;
}

// The text in lines no wider than `width`: broken at line feeds and between words; a word
// wider than the line stands on a line of its own.
std::vector<std::string> wrap(cairo_t* cr, const std::string& text, double width)
{
   std::vector<std::string> lines;
   size_t start = 0;
   // The test includes the end of the text, so an empty text still gives one empty line, and "a\n"
   // gives "a" and an empty line.
   while (start <= text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos)
         end = text.size();
      const std::string paragraph = text.substr(start, end - start);
      std::string line;
      size_t at = 0;
      while (at < paragraph.size()) {
         size_t next = paragraph.find(' ', at);
         if (next == std::string::npos)
            next = paragraph.size();
         const std::string word = paragraph.substr(at, next - at);
         const std::string longer = line.empty() ? word : line + " " + word;
         // The check for an empty line keeps a word that is too wide from pushing a blank line
         // before itself.
         if (!line.empty() && advance(cr, longer) > width) {
            lines.push_back(line);
            line = word;
         } else {
            line = longer;
         }
         at = next + 1;
      }
      // Pushed even when empty, which keeps blank lines between paragraphs.
      lines.push_back(line);
      start = end + 1;
   }
   return lines;
}

uint32_t stripeColour(NSAlertStyle style)
{
   switch (style) {
   case NSAlertStyleCritical: return 0xD03030;
   case NSAlertStyleInformational: return 0x3C82DC;
   case NSAlertStyleWarning: break;
   }
   // Warnings and any style value not listed above share this colour.
   return 0xE8A317;
}

struct Button
{
   std::string title;
   int x = 0, y = 0, width = 0;
   // The right and bottom edges are outside: x = 10 with width 84 covers 10 to 93, so buttons that
   // touch would not both claim a point.
   bool contains(int px, int py) const { return px >= x && px < x + width && py >= y && py < y + kButtonHeight; }
};

// xcb_connect returns a connection object even when it fails, and that one has to be released with
// xcb_disconnect too.
struct Disconnect
{
   void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};

// Borrows the connection, the screen and the alert, which must all outlive it. Good for one run,
// since layout appends to the button list.
class AlertWindow
{
public:
   AlertWindow(xcb_connection_t* c, xcb_screen_t* screen, const NSAlert& alert) : c_(c), screen_(screen), alert_(alert)
   {
   }
   ~AlertWindow()
   {
      // The id is still 0 when layout failed before a window was made.
      if (window_)
         xcb_destroy_window(c_, window_);
      xcb_flush(c_);
      // cairo keeps what it learnt of a connection by its address, which a later connection
      // may reuse: it must forget this one before it closes.
      if (device_) {
         cairo_device_finish(device_);
         cairo_device_destroy(device_);
      }
   }

   // Layout runs first because open needs the size. xcb_wait_for_event returns null once the
   // connection breaks, which ends the loop with an abort. Each event is freed here, after handle
   // has taken what it needs from it.
   NSModalResponse run()
   {
      if (!layOut() || !open())
         return NSModalResponseAbort;
      while (xcb_generic_event_t* event = xcb_wait_for_event(c_)) {
         const std::optional<NSModalResponse> answer = handle(event);
         std::free(event);
         if (answer)
            return *answer;
      }
      return NSModalResponseAbort;
   }

private:
   xcb_atom_t atom(const char* name) { return Xcb::atom(c_, name); }

   // The screen names its root visual by id alone, while cairo needs the full description, so the
   // allowed depths are searched for it.
   xcb_visualtype_t* visual() const
   {
      for (auto d = xcb_screen_allowed_depths_iterator(screen_); d.rem; xcb_depth_next(&d))
         for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
            if (v.data->visual_id == screen_->root_visual)
               return v.data;
      return nullptr;
   }

   // Lines of text and the buttons' places, measured with the font that draws them.
   bool layOut()
   {
      // There is no window yet; a one-pixel image is enough to give a context for measuring.
      cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
      cairo_t* cr = cairo_create(scratch);
      setFont(cr);
      lines_ = wrap(cr, alert_.messageText(), kTextWidth);
      int row = 0;
      std::vector<std::string> titles = alert_.buttons();
      for (const std::string& title : titles) {
         const int width = std::max(kButtonMinWidth, int(advance(cr, title)) + 2 * kButtonPadding);
         buttons_.push_back(Button{title, 0, 0, width});
         // Gaps count only between buttons: two of width 84 make 84, then 84 + 84 + 10 = 178.
         row += width + (row ? kButtonGap : 0);
      }
      int textWidth = 0;
      // The conversion to int drops the fraction; the added 1 makes up for it.
      for (const std::string& line : lines_)
         textWidth = std::max(textWidth, int(advance(cr, line)) + 1);
      cairo_destroy(cr);
      cairo_surface_destroy(scratch);
      // Text 380 wide gives 6 + 40 + 380 = 426. The cap keeps the size within the 16-bit fields
      // that the window is created with.
      width_ = std::min(4000, kStripeWidth + 2 * kMargin + std::max({textWidth, row, 240}));
      // The third margin separates the text from the buttons: two lines give 40 + 36 + 20 + 28 =
      // 124.
      height_ = std::min(4000, 2 * kMargin + int(lines_.size()) * kLineHeight + kMargin + kButtonHeight);
      // The default button rightmost, the others leftwards in order.
      int right = width_ - kMargin;
      // With a width of 426, a first button 84 wide starts at 406 - 84 = 322, and the next one
      // ends at 312.
      for (Button& button : buttons_) {
         button.x = right - button.width;
         button.y = height_ - kMargin - kButtonHeight;
         right = button.x - kButtonGap;
      }
      for (size_t i = 0; i < buttons_.size(); ++i)
         if (cancel_ < 0 && buttons_[i].title == "Cancel")
            cancel_ = int(i);
      // draw hands the visual to cairo unchecked, so a missing one has to stop the alert here.
      return visual() != nullptr;
   }

   void findKeys()
   {
      const xcb_setup_t* setup = xcb_get_setup(c_);
      const uint8_t first = setup->min_keycode, count = uint8_t(setup->max_keycode - setup->min_keycode + 1);
      xcb_get_keyboard_mapping_reply_t* map =
         xcb_get_keyboard_mapping_reply(c_, xcb_get_keyboard_mapping(c_, first, count), nullptr);
      // Without a mapping both key lists stay empty and the alert is answered by mouse or by
      // closing it.
      if (!map)
         return;
      const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
      const int perKey = map->keysyms_per_keycode;
      const int total = xcb_get_keyboard_mapping_keysyms_length(map);
      for (int i = 0; perKey > 0 && i < total; ++i) {
         // The symbols lie in one flat array, perKey of them for each key code. With first = 8 and
         // perKey = 7, index 197 belongs to code 8 + 28 = 36. Every column is searched, so a
         // symbol on a shifted level counts as well.
         const auto code = xcb_keycode_t(first + i / perKey);
         if (syms[i] == kKeysymReturn || syms[i] == kKeysymEnter)
            returnKeys_.push_back(code);
         else if (syms[i] == kKeysymEscape)
            escapeKeys_.push_back(code);
      }
      std::free(map);
   }

   // The properties are set before the window is mapped, because a window manager reads them when
   // it takes the window over.
   bool open()
   {
      findKeys();
      protocols_ = atom("WM_PROTOCOLS");
      deleteWindow_ = atom("WM_DELETE_WINDOW");
      window_ = xcb_generate_id(c_);
      // Centred across and a third of the way down the free height; the lower bound of 0 keeps the
      // top left corner on the screen when the window is larger than it.
      const int x = std::max(0, (screen_->width_in_pixels - width_) / 2);
      const int y = std::max(0, (screen_->height_in_pixels - height_) / 3);
      const uint32_t events = XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                              XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
      const uint32_t values[] = {screen_->white_pixel, events};
      xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, screen_->root, int16_t(x), int16_t(y), uint16_t(width_),
                        uint16_t(height_), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen_->root_visual,
                        XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
      const char* name = program_invocation_short_name;
      const xcb_atom_t utf8 = atom("UTF8_STRING");
      xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window_, atom("_NET_WM_NAME"), utf8, 8,
                          uint32_t(std::strlen(name)), name);
      xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                          uint32_t(std::strlen(name)), name);
      // Announces that the window handles close requests itself: the window manager then sends a
      // message, which handle answers, instead of cutting the connection.
      xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window_, protocols_, XCB_ATOM_ATOM, 32, 1, &deleteWindow_);
      const xcb_atom_t dialog = atom("_NET_WM_WINDOW_TYPE_DIALOG");
      xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window_, atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1,
                          &dialog);
      const xcb_atom_t above = atom("_NET_WM_STATE_ABOVE");
      xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window_, atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 32, 1, &above);
      // Placed by the program, of a fixed size.
      uint32_t hints[18] = {};
      // The flags say that position, minimum size and maximum size are given; equal minimum and
      // maximum make the size fixed.
      hints[0] = 1 | 4 | 16 | 32;
      hints[5] = hints[7] = uint32_t(width_);
      hints[6] = hints[8] = uint32_t(height_);
      xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32,
                          18, hints);
      xcb_map_window(c_, window_);
      xcb_flush(c_);
      return !xcb_connection_has_error(c_);
   }

   // Repaints the whole window from the current state, so callers change pressed_ first and then
   // draw.
   void draw()
   {
      cairo_surface_t* surface = cairo_xcb_surface_create(c_, window_, visual(), width_, height_);
      // The surface goes away after each draw, so the device needs a reference of its own to last
      // until the destructor finishes it.
      if (!device_)
         device_ = cairo_device_reference(cairo_surface_get_device(surface));
      cairo_t* cr = cairo_create(surface);
      setColour(cr, kBackground);
      cairo_paint(cr);
      setColour(cr, stripeColour(alert_.alertStyle()));
      cairo_rectangle(cr, 0, 0, kStripeWidth, height_);
      cairo_fill(cr);
      setFont(cr);
      cairo_font_extents_t font;
      cairo_font_extents(cr, &font);
      setColour(cr, kInk);
      const int left = kStripeWidth + kMargin;
      for (size_t i = 0; i < lines_.size(); ++i) {
         // cairo places text by its baseline, hence the ascent added to the top of the line.
         cairo_move_to(cr, left, kMargin + int(i) * kLineHeight + font.ascent);
         cairo_show_text(cr, lines_[i].c_str());
      }
      for (size_t i = 0; i < buttons_.size(); ++i) {
         const Button& b = buttons_[i];
         const bool isDefault = i == 0;
         const bool down = int(i) == pressed_;
         setColour(cr, isDefault ? defaultFill(down) : (down ? kBorder : X11Alert::kButtonColour));
         cairo_rectangle(cr, b.x, b.y, b.width, kButtonHeight);
         cairo_fill(cr);
         if (!isDefault) {
            setColour(cr, kBorder);
            cairo_set_line_width(cr, 1);
            // The half-pixel offset centres the one-pixel line on a pixel row or column; on whole
            // coordinates it would smear over two.
            cairo_rectangle(cr, b.x + 0.5, b.y + 0.5, b.width - 1, kButtonHeight - 1);
            cairo_stroke(cr);
         }
         setColour(cr, isDefault ? kDefaultInk : kInk);
         const double w = advance(cr, b.title);
         cairo_move_to(cr, b.x + (b.width - w) / 2, b.y + (kButtonHeight - font.height) / 2 + font.ascent);
         cairo_show_text(cr, b.title.c_str());
      }
      cairo_destroy(cr);
      cairo_surface_flush(surface);
      cairo_surface_destroy(surface);
      xcb_flush(c_);
   }

   static uint32_t defaultFill(bool down) { return down ? 0x1F4F9F : X11Alert::kDefaultButtonColour; }

   int buttonAt(int x, int y) const
   {
      for (size_t i = 0; i < buttons_.size(); ++i)
         if (buttons_[i].contains(x, y))
            return int(i);
      return -1;
   }

   static NSModalResponse responseOf(int index) { return NSAlertFirstButtonReturn + index; }

   bool isKey(const std::vector<xcb_keycode_t>& keys, xcb_keycode_t code) const
   {
      return std::find(keys.begin(), keys.end(), code) != keys.end();
   }

   std::optional<NSModalResponse> handle(xcb_generic_event_t* event)
   {
      // The mask removes the bit that marks events sent by another client, as a window manager's
      // close message is. Errors arrive with type 0 and fall through to the default.
      switch (event->response_type & 0x7F) {
      case XCB_EXPOSE:
         // The count tells how many expose events still follow, so a series causes one redraw, at
         // its last.
         if (reinterpret_cast<xcb_expose_event_t*>(event)->count == 0)
            draw();
         break;
      // The server refuses the focus to a window that is not viewable, so the request waits for
      // the map.
      case XCB_MAP_NOTIFY:
         // Keys reach the alert without a window manager to give it the focus.
         xcb_set_input_focus(c_, XCB_INPUT_FOCUS_PARENT, window_, XCB_CURRENT_TIME);
         xcb_flush(c_);
         break;
      case XCB_BUTTON_PRESS: {
         auto* e = reinterpret_cast<xcb_button_press_event_t*>(event);
         if (e->detail == 1) {
            // A press outside the buttons stores -1, and the release after it is then ignored.
            pressed_ = buttonAt(e->event_x, e->event_y);
            draw();
         }
         break;
      }
      case XCB_BUTTON_RELEASE: {
         auto* e = reinterpret_cast<xcb_button_release_event_t*>(event);
         if (e->detail != 1 || pressed_ < 0)
            break;
         const int was = pressed_;
         pressed_ = -1;
         // Releasing on the button that was pressed answers; sliding off it first cancels the
         // click, and the redraw shows it raised again.
         if (buttonAt(e->event_x, e->event_y) == was)
            return responseOf(was);
         draw();
         break;
      }
      case XCB_KEY_PRESS: {
         const xcb_keycode_t code = reinterpret_cast<xcb_key_press_event_t*>(event)->detail;
         if (isKey(returnKeys_, code))
            return responseOf(0);
         // With no Cancel button, Escape does nothing and the alert stays open.
         if (isKey(escapeKeys_, code) && cancel_ >= 0)
            return responseOf(cancel_);
         break;
      }
      case XCB_CLIENT_MESSAGE: {
         auto* e = reinterpret_cast<xcb_client_message_event_t*>(event);
         // Closing the window counts as Cancel when there is such a button, and as an abort
         // otherwise.
         if (e->type == protocols_ && e->format == 32 && e->data.data32[0] == deleteWindow_)
            return cancel_ >= 0 ? responseOf(cancel_) : NSModalResponseAbort;
         break;
      }
      default:
         break;
      }
      return std::nullopt;
   }

   xcb_connection_t* c_;
   xcb_screen_t* screen_;
   const NSAlert& alert_;
   cairo_device_t* device_ = nullptr;
   xcb_window_t window_ = 0;
   xcb_atom_t protocols_ = 0, deleteWindow_ = 0;
   std::vector<xcb_keycode_t> returnKeys_, escapeKeys_;
   std::vector<std::string> lines_;
   std::vector<Button> buttons_;
   int width_ = 0, height_ = 0;
   // Index of the first button titled exactly "Cancel", or -1.
   int cancel_ = -1;
   int pressed_ = -1;
};

} // namespace

std::optional<NSModalResponse> X11Alert::run(const std::string& display, const NSAlert& alert)
{
   int screenNumber = 0;
   std::unique_ptr<xcb_connection_t, Disconnect> c(xcb_connect(display.c_str(), &screenNumber));
   if (xcb_connection_has_error(c.get()))
      return std::nullopt;
   // The display name may choose a screen: ":0.1" gives number 1, so the iterator moves on once.
   auto screens = xcb_setup_roots_iterator(xcb_get_setup(c.get()));
   for (int i = 0; i < screenNumber && screens.rem; ++i)
      xcb_screen_next(&screens);
   if (!screens.rem)
      return std::nullopt;
   // Declared after the connection and so destroyed before it, which its destructor relies on to
   // send its last requests.
   AlertWindow window(c.get(), screens.data, alert);
   return window.run();
}
