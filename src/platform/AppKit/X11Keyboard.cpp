#include "platform/AppKit/X11Keyboard.h"

#include <cstring>
#include <string_view>
#include <xcb/xcb.h>
// The XKB header names a member `explicit`, which C++ reserves.
#define explicit xkb_explicit
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

namespace {

// X core modifier bits.
constexpr uint16_t kShift = 1, kLock = 2, kControl = 4, kMod1 = 8, kMod4 = 64;
// The layout group of a core state.
constexpr uint16_t groupOf(uint16_t state)
{
   return (state >> 13) & 3;
}

// Where the platform's keyboard has each key, by XKB's names of places.
struct Place
{
   std::string_view name;
   unsigned short code;
};
constexpr Place kPlaces[] = {
   {"AC01", 0x00}, {"AC02", 0x01}, {"AC03", 0x02}, {"AC04", 0x03}, {"AC06", 0x04}, {"AC05", 0x05},
   {"AB01", 0x06}, {"AB02", 0x07}, {"AB03", 0x08}, {"AB04", 0x09}, {"LSGT", 0x0A}, {"AB05", 0x0B},
   {"AD01", 0x0C}, {"AD02", 0x0D}, {"AD03", 0x0E}, {"AD04", 0x0F}, {"AD06", 0x10}, {"AD05", 0x11},
   {"AE01", 0x12}, {"AE02", 0x13}, {"AE03", 0x14}, {"AE04", 0x15}, {"AE06", 0x16}, {"AE05", 0x17},
   {"AE12", 0x18}, {"AE09", 0x19}, {"AE07", 0x1A}, {"AE11", 0x1B}, {"AE08", 0x1C}, {"AE10", 0x1D},
   {"AD12", 0x1E}, {"AD09", 0x1F}, {"AD07", 0x20}, {"AD11", 0x21}, {"AD08", 0x22}, {"AD10", 0x23},
   {"RTRN", 0x24}, {"AC09", 0x25}, {"AC07", 0x26}, {"AC11", 0x27}, {"AC08", 0x28}, {"AC10", 0x29},
   {"BKSL", 0x2A}, {"AB08", 0x2B}, {"AB10", 0x2C}, {"AB06", 0x2D}, {"AB07", 0x2E}, {"AB09", 0x2F},
   {"TAB", 0x30},  {"SPCE", 0x31}, {"TLDE", 0x32}, {"BKSP", 0x33}, {"ESC", 0x35},
   // Control is the Command key here, Super the Control key.
   {"RCTL", 0x36}, {"LCTL", 0x37}, {"LFSH", 0x38}, {"CAPS", 0x39}, {"LALT", 0x3A}, {"LWIN", 0x3B},
   {"RTSH", 0x3C}, {"RALT", 0x3D}, {"RWIN", 0x3E},
   {"FK17", 0x40}, {"KPDL", 0x41}, {"KPMU", 0x43}, {"KPAD", 0x45}, {"NMLK", 0x47}, {"KPDV", 0x4B},
   {"KPEN", 0x4C}, {"KPSU", 0x4E}, {"FK18", 0x4F}, {"FK19", 0x50}, {"KPEQ", 0x51}, {"KP0", 0x52},
   {"KP1", 0x53},  {"KP2", 0x54},  {"KP3", 0x55},  {"KP4", 0x56},  {"KP5", 0x57},  {"KP6", 0x58},
   {"KP7", 0x59},  {"FK20", 0x5A}, {"KP8", 0x5B},  {"KP9", 0x5C},  {"FK05", 0x60}, {"FK06", 0x61},
   {"FK07", 0x62}, {"FK03", 0x63}, {"FK08", 0x64}, {"FK09", 0x65}, {"FK11", 0x67}, {"FK13", 0x69},
   {"FK16", 0x6A}, {"FK14", 0x6B}, {"FK10", 0x6D}, {"FK12", 0x6F}, {"FK15", 0x71}, {"INS", 0x72},
   {"HOME", 0x73}, {"PGUP", 0x74}, {"DELE", 0x75}, {"FK04", 0x76}, {"END", 0x77},  {"FK02", 0x78},
   {"PGDN", 0x79}, {"FK01", 0x7A}, {"LEFT", 0x7B}, {"RGHT", 0x7C}, {"DOWN", 0x7D}, {"UP", 0x7E},
};

// A key no place of the platform's keyboard holds.
constexpr unsigned short kNoPlace = 0xFFFF;

// The characters the platform gives keys that type none: its function-key units and its
// control characters.
struct Function
{
   xkb_keysym_t sym;
   char16_t character;
};
constexpr Function kFunctions[] = {
   {XKB_KEY_Return, 0x0D},
   {XKB_KEY_KP_Enter, 0x03},
   {XKB_KEY_BackSpace, 0x7F},
   {XKB_KEY_Tab, 0x09},
   {XKB_KEY_ISO_Left_Tab, 0x19},
   {XKB_KEY_Escape, 0x1B},
   {XKB_KEY_Up, NSUpArrowFunctionKey},
   {XKB_KEY_Down, NSDownArrowFunctionKey},
   {XKB_KEY_Left, NSLeftArrowFunctionKey},
   {XKB_KEY_Right, NSRightArrowFunctionKey},
   {XKB_KEY_KP_Up, NSUpArrowFunctionKey},
   {XKB_KEY_KP_Down, NSDownArrowFunctionKey},
   {XKB_KEY_KP_Left, NSLeftArrowFunctionKey},
   {XKB_KEY_KP_Right, NSRightArrowFunctionKey},
   {XKB_KEY_Insert, NSInsertFunctionKey},
   {XKB_KEY_KP_Insert, NSInsertFunctionKey},
   {XKB_KEY_Delete, NSDeleteFunctionKey},
   {XKB_KEY_KP_Delete, NSDeleteFunctionKey},
   {XKB_KEY_Home, NSHomeFunctionKey},
   {XKB_KEY_KP_Home, NSHomeFunctionKey},
   {XKB_KEY_Begin, NSBeginFunctionKey},
   {XKB_KEY_KP_Begin, NSBeginFunctionKey},
   {XKB_KEY_End, NSEndFunctionKey},
   {XKB_KEY_KP_End, NSEndFunctionKey},
   {XKB_KEY_Prior, NSPageUpFunctionKey},
   {XKB_KEY_KP_Prior, NSPageUpFunctionKey},
   {XKB_KEY_Next, NSPageDownFunctionKey},
   {XKB_KEY_KP_Next, NSPageDownFunctionKey},
};

struct Modifier
{
   xkb_keysym_t sym;
   NSEventModifierFlags flag;
};
constexpr Modifier kModifiers[] = {
   {XKB_KEY_Shift_L, NSEventModifierFlagShift},       {XKB_KEY_Shift_R, NSEventModifierFlagShift},
   {XKB_KEY_Caps_Lock, NSEventModifierFlagCapsLock},   {XKB_KEY_Control_L, NSEventModifierFlagCommand},
   {XKB_KEY_Control_R, NSEventModifierFlagCommand},    {XKB_KEY_Alt_L, NSEventModifierFlagOption},
   {XKB_KEY_Alt_R, NSEventModifierFlagOption},         {XKB_KEY_Meta_L, NSEventModifierFlagOption},
   {XKB_KEY_Meta_R, NSEventModifierFlagOption},        {XKB_KEY_ISO_Level3_Shift, NSEventModifierFlagOption},
   {XKB_KEY_Super_L, NSEventModifierFlagControl},      {XKB_KEY_Super_R, NSEventModifierFlagControl},
};

std::u16string utf16(char32_t c)
{
   if (c == 0 || (c >= 0xD800 && c < 0xE000) || c > 0x10FFFF)
      return {};
   if (c < 0x10000)
      return std::u16string(1, char16_t(c));
   c -= 0x10000;
   return std::u16string{char16_t(0xD800 + (c >> 10)), char16_t(0xDC00 + (c & 0x3FF))};
}

// What the key types in the state: a function's unit, or the symbol's character.
std::u16string charactersOf(xkb_keysym_t sym)
{
   for (const Function& function : kFunctions)
      if (function.sym == sym)
         return std::u16string(1, function.character);
   if (sym >= XKB_KEY_F1 && sym <= XKB_KEY_F35)
      return std::u16string(1, char16_t(NSF1FunctionKey + (sym - XKB_KEY_F1)));
   return utf16(xkb_keysym_to_utf32(sym));
}

void setMods(xkb_state* state, uint16_t mods, uint16_t group)
{
   xkb_state_update_mask(state, mods, 0, 0, 0, 0, group);
}

// The server's map now, and in `marker` the number of a request sent just before it was read.
xkb_keymap* readKeymap(xkb_context* context, xcb_connection_t* connection, int32_t device, uint32_t& marker)
{
   marker = xcb_no_operation(connection).sequence;
   return device < 0 ? nullptr
                     : xkb_x11_keymap_new_from_device(context, connection, device, XKB_KEYMAP_COMPILE_NO_FLAGS);
}

} // namespace

std::unique_ptr<X11Keyboard> X11Keyboard::make(xcb_connection_t* connection)
{
   uint8_t eventBase = 0;
   if (!xkb_x11_setup_xkb_extension(connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                    XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, &eventBase, nullptr))
      return nullptr;
   const int32_t device = xkb_x11_get_core_keyboard_device_id(connection);
   xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
   if (!context)
      return nullptr;
   uint32_t marker = 0;
   xkb_keymap* keymap = readKeymap(context, connection, device, marker);
   if (!keymap) {
      xkb_context_unref(context);
      return nullptr;
   }
   // The map can change while the program runs (another layout chosen, a tool binding a
   // spare key to a character it types): the server tells of it, and the map is read again.
   constexpr uint16_t kEvents = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY;
   constexpr uint16_t kMapParts = XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS | XCB_XKB_MAP_PART_MODIFIER_MAP |
                                  XCB_XKB_MAP_PART_EXPLICIT_COMPONENTS | XCB_XKB_MAP_PART_KEY_ACTIONS |
                                  XCB_XKB_MAP_PART_VIRTUAL_MODS | XCB_XKB_MAP_PART_VIRTUAL_MOD_MAP;
   xcb_xkb_select_events_details_t details{};
   details.affectNewKeyboard = XCB_XKB_NKN_DETAIL_KEYCODES;
   details.newKeyboardDetails = XCB_XKB_NKN_DETAIL_KEYCODES;
   xcb_xkb_select_events_aux(connection, uint16_t(device), kEvents, 0, 0, kMapParts, kMapParts, &details);
   auto keyboard = std::unique_ptr<X11Keyboard>(new X11Keyboard(context, keymap));
   keyboard->connection_ = connection;
   keyboard->device_ = device;
   keyboard->eventBase_ = eventBase;
   keyboard->readAfter_ = marker;
   return keyboard;
}

X11Keyboard::X11Keyboard(xkb_context* context, xkb_keymap* keymap) : context_(context), compose_(X11Compose::make())
{
   adopt(keymap);
}

void X11Keyboard::adopt(xkb_keymap* keymap)
{
   if (typed_)
      xkb_state_unref(typed_);
   if (plain_)
      xkb_state_unref(plain_);
   if (keymap_)
      xkb_keymap_unref(keymap_);
   keymap_ = keymap;
   typed_ = xkb_state_new(keymap);
   plain_ = xkb_state_new(keymap);
   keyCodes_.fill(kNoPlace);
   for (xkb_keycode_t code = 8; code < keyCodes_.size(); ++code) {
      const char* name = xkb_keymap_key_get_name(keymap, code);
      if (!name)
         continue;
      for (const Place& place : kPlaces)
         if (place.name == name)
            keyCodes_[code] = place.code;
   }
}

bool X11Keyboard::handle(const xcb_generic_event_t* event)
{
   const uint8_t type = event->response_type & 0x7F;
   bool changed = false;
   if (type == XCB_MAPPING_NOTIFY) {
      changed = reinterpret_cast<const xcb_mapping_notify_event_t*>(event)->request == XCB_MAPPING_KEYBOARD;
   } else if (eventBase_ != 0 && type == eventBase_) {
      // Every XKB event shares the head of its new-keyboard event: the kind is its second byte.
      const auto* e = reinterpret_cast<const xcb_xkb_new_keyboard_notify_event_t*>(event);
      if (e->xkbType == XCB_XKB_NEW_KEYBOARD_NOTIFY)
         changed = (e->changed & XCB_XKB_NKN_DETAIL_KEYCODES) != 0;
      else
         changed = e->xkbType == XCB_XKB_MAP_NOTIFY;
      if (!changed)
         return true;
   } else {
      return false;
   }
   if (!changed || !connection_)
      return true;
   // A notice carries the number of our last request the server had done when the map changed:
   // a map read after a later request already holds the change. One change brings several
   // notices (core and XKB, one per keyboard device); reading the map again at each late one
   // could take a map changed back since, and the keys that came between would type nothing (a
   // tool binds a spare key to a character, presses it and unbinds it at once).
   if (int32_t(readAfter_ - event->full_sequence) > 0)
      return true;
   uint32_t marker = 0;
   if (xkb_keymap* keymap = readKeymap(context_, connection_, device_, marker)) {
      adopt(keymap);
      readAfter_ = marker;
   }
   return true;
}

X11Keyboard::~X11Keyboard()
{
   if (typed_)
      xkb_state_unref(typed_);
   if (plain_)
      xkb_state_unref(plain_);
   if (keymap_)
      xkb_keymap_unref(keymap_);
   if (context_)
      xkb_context_unref(context_);
}

NSEventModifierFlags X11Keyboard::flagsOf(uint16_t state)
{
   NSEventModifierFlags flags = 0;
   if (state & kShift)
      flags |= NSEventModifierFlagShift;
   if (state & kLock)
      flags |= NSEventModifierFlagCapsLock;
   if (state & kControl)
      flags |= NSEventModifierFlagCommand;
   if (state & kMod1)
      flags |= NSEventModifierFlagOption;
   if (state & kMod4)
      flags |= NSEventModifierFlagControl;
   return flags;
}

std::optional<X11Keyboard::Key> X11Keyboard::translate(uint8_t keycode, uint16_t state, bool press)
{
   // A key is read by its symbols, named in the map or not: a spare key that a tool binds to a
   // character the layout lacks has no name.
   if (!typed_ || !plain_)
      return std::nullopt;
   const uint16_t group = groupOf(state);
   // The shortcut modifiers leave the characters alone, as Command does on the platform.
   setMods(typed_, state & 0xFF & ~(kControl | kMod4), group);
   setMods(plain_, state & kShift, group);
   const xkb_keysym_t sym = xkb_state_key_get_one_sym(typed_, keycode);
   std::optional<Key>& pressed = pressed_[keycode];
   if (sym == XKB_KEY_NoSymbol) {
      // Such a key is unbound again before its release comes: the release still ends the press.
      std::optional<Key> released;
      if (!press)
         released.swap(pressed);
      return released;
   }
   pressed.reset();

   Key key;
   key.keyCode = keyCodes_[keycode];
   key.flags = flagsOf(state);
   for (const Modifier& modifier : kModifiers)
      if (modifier.sym == sym) {
         key.modifierFlag = modifier.flag;
         return key;
      }
   if (!press && held_.test(keycode)) {
      held_.reset(keycode);
      return std::nullopt;
   }
   if (press && compose_ && !(key.flags & (NSEventModifierFlagCommand | NSEventModifierFlagControl))) {
      switch (compose_->feed(sym)) {
      case X11Compose::Result::Held:
         held_.set(keycode);
         return std::nullopt;
      case X11Compose::Result::Composed:
         held_.reset(keycode);
         for (const char32_t c : compose_->text())
            key.characters += utf16(c);
         key.charactersIgnoringModifiers = key.characters;
         return key;
      case X11Compose::Result::Pass:
         break;
      }
   }
   if (press)
      held_.reset(keycode);
   key.characters = charactersOf(sym);
   if (key.characters.empty())
      return std::nullopt;
   key.charactersIgnoringModifiers = charactersOf(xkb_state_key_get_one_sym(plain_, keycode));
   if (key.charactersIgnoringModifiers.empty())
      key.charactersIgnoringModifiers = key.characters;
   key.numericPad = (sym >= XKB_KEY_KP_Space && sym <= XKB_KEY_KP_9) ||
                    (sym >= XKB_KEY_Left && sym <= XKB_KEY_Down);
   if (press)
      pressed = key;
   return key;
}
