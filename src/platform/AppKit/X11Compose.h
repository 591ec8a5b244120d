#pragma once

#include <cstdint>
#include <memory>
#include <string>

struct xkb_compose_table;
struct xkb_compose_state;

// Dead keys and compose sequences as the desktop types them: the X compose table of the
// user's locale, read through xkbcommon. The keysyms of pressed keys go in one by one; each
// is passed on as it is, held back (it starts or continues a sequence, or cancels one), or
// replaced by the text the sequence it ends composes.
// Main thread only (the X display's).
class X11Compose
{
public:
   enum class Result
   {
      Pass,     // no sequence: the key types what it types
      Held,     // the key is part of a sequence, or ended one that composes nothing
      Composed, // the key ended a sequence: text() is what it typed
   };

   // The table of the user's locale (LC_ALL, LC_CTYPE, LANG, as the C library reads them);
   // where that locale has none, the "C" locale's, then the "en_US.UTF-8" one's. Null when
   // none loads.
   static std::unique_ptr<X11Compose> make();
   // The same, `locale` in place of the user's.
   static std::unique_ptr<X11Compose> make(const std::string& locale);
   X11Compose(const X11Compose&) = delete;
   X11Compose& operator=(const X11Compose&) = delete;
   ~X11Compose();

   Result feed(uint32_t keysym);
   // The code points of the last sequence composed.
   const std::u32string& text() const { return text_; }
   // Forgets a sequence in progress.
   void reset();

private:
   X11Compose(xkb_compose_table* table, xkb_compose_state* state) : table_(table), state_(state) {}

   xkb_compose_table* table_;
   xkb_compose_state* state_;
   std::u32string text_;
};
