#include "platform/AppKit/X11Compose.h"

#include "platform/CoreFoundation/UTF8.h"

#include <cstdlib>
#include <cstring>
#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon.h>

namespace {

// The locale of character handling, as locale(7) orders the variables.
std::string userLocale()
{
   for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"})
      if (const char* value = std::getenv(name); value && *value)
         return value;
   return "C";
}

} // namespace

std::unique_ptr<X11Compose> X11Compose::make()
{
   return make(userLocale());
}

std::unique_ptr<X11Compose> X11Compose::make(const std::string& locale)
{
   // The table holds the context as long as it needs it.
   xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
   if (!context)
      return nullptr;
   // A locale without a table of its own is common; the fallbacks serve it without a word.
   xkb_context_set_log_level(context, XKB_LOG_LEVEL_CRITICAL);
   std::unique_ptr<X11Compose> made;
   for (const std::string& name : {locale, std::string("C"), std::string("en_US.UTF-8")}) {
      xkb_compose_table* table =
         xkb_compose_table_new_from_locale(context, name.c_str(), XKB_COMPOSE_COMPILE_NO_FLAGS);
      if (!table)
         continue;
      if (xkb_compose_state* state = xkb_compose_state_new(table, XKB_COMPOSE_STATE_NO_FLAGS)) {
         made.reset(new X11Compose(table, state));
         break;
      }
      xkb_compose_table_unref(table);
   }
   xkb_context_unref(context);
   return made;
}

X11Compose::~X11Compose()
{
   xkb_compose_state_unref(state_);
   xkb_compose_table_unref(table_);
}

X11Compose::Result X11Compose::feed(uint32_t keysym)
{
   if (xkb_compose_state_feed(state_, keysym) == XKB_COMPOSE_FEED_IGNORED)
      return Result::Pass;
   switch (xkb_compose_state_get_status(state_)) {
   case XKB_COMPOSE_COMPOSING:
      return Result::Held;
   case XKB_COMPOSE_CANCELLED:
      // The key that breaks a sequence goes with it, as the desktop's input methods do.
      xkb_compose_state_reset(state_);
      return Result::Held;
   case XKB_COMPOSE_COMPOSED: {
      text_.clear();
      char utf8Text[64];
      const int bytes = xkb_compose_state_get_utf8(state_, utf8Text, sizeof utf8Text);
      for (size_t at = 0; bytes > 0 && at < size_t(bytes);) {
         const utf8::Sequence s = utf8::nextSequence(utf8Text, size_t(bytes), at);
         if (s.wellFormed)
            text_.push_back(char32_t(s.value));
         at += s.length;
      }
      // Tables of 8-bit locales give their text in other encodings; the keysym says it too.
      if (text_.empty())
         if (const uint32_t c = xkb_keysym_to_utf32(xkb_compose_state_get_one_sym(state_)))
            text_.push_back(char32_t(c));
      xkb_compose_state_reset(state_);
      return text_.empty() ? Result::Held : Result::Composed;
   }
   case XKB_COMPOSE_NOTHING:
   default:
      return Result::Pass;
   }
}

void X11Compose::reset()
{
   xkb_compose_state_reset(state_);
}
