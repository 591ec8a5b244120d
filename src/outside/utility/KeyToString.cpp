/*
 * Turns a keyboard event into readable text such as "Ctrl+Shift+A". Modifiers come first in a
 * fixed order, then a held companion key, then the main key, each appended through join. Both keys
 * get their text from nameOf, which falls back to "Key" and a number.
 */
#include "outside/utility/KeyToString.h"

#include "OS/iEventHandler.h"

#include <cwctype>
#include <string>

namespace {

constexpr uint32_t kModifiers = KeyEvent::eCommand | KeyEvent::eShift | KeyEvent::eControl | KeyEvent::eOption;

struct NamedKey
{
   uint32_t code;
   const wchar_t* name;
};

// Special keys: KeyEvent::eSpecialKey plus the PC scan code.
const NamedKey kSpecialKeys[] = {
   {0x47, L"Home"}, {0x48, L"Up"},     {0x49, L"Page Up"}, {0x4B, L"Left"},   {0x4D, L"Right"},
   {0x4F, L"End"},  {0x50, L"Down"},   {0x51, L"Page Down"}, {0x52, L"Insert"}, {0x53, L"Delete"},
};

const NamedKey kPlainKeys[] = {
   {8, L"Backspace"}, {9, L"Tab"}, {13, L"Return"}, {27, L"Esc"}, {32, L"Space"}, {127, L"Delete"},
};

std::wstring nameOf(uint32_t code)
{
   // Tested first because scan codes overlap characters: 0x47 is Home with this flag but "G"
   // without it.
   if (code & KeyEvent::eSpecialKey) {
      const uint32_t scan = code & ~KeyEvent::eSpecialKey;
      // The table must precede the range check below, or Home (0x47) would come out as F13.
      for (const NamedKey& key : kSpecialKeys)
         if (key.code == scan)
            return key.name;
      // F1 ... F10 are 0x3B ... 0x44 and the further function keys follow on (where the
      // cursor keys above do not take the code).
      if (scan >= 0x3B && scan < 0x3B + 30)
         return L"F" + std::to_wstring(scan - 0x3B + 1);
      return L"Key " + std::to_wstring(scan);
   }
   // Clearing the flag ends the recursion after one step; keypad '5' gives "Keypad 5".
   if (code & KeyEvent::eKeypad)
      return L"Keypad " + nameOf(code & ~KeyEvent::eKeypad);
   for (const NamedKey& key : kPlainKeys)
      if (key.code == code)
         return key.name;
   if (code > 32 && code < 0x110000)
      return std::wstring(1, wchar_t(std::towupper(wint_t(code))));
   return L"Key " + std::to_wstring(code);
}

void join(std::wstring& text, const std::wstring& part)
{
   if (!text.empty())
      text += L'+';
   text += part;
}

} // namespace

LightweightString<wchar_t> keyToString(const ComplexKeyboardEvent& key)
{
   std::wstring text;
   const uint32_t modifiers = key.key_ & kModifiers;
   // eControl is shown as Super and eCommand as Ctrl.
   if (modifiers & KeyEvent::eControl)
      join(text, L"Super");
   if (modifiers & KeyEvent::eCommand)
      join(text, L"Ctrl");
   if (modifiers & KeyEvent::eOption)
      join(text, L"Alt");
   if (modifiers & KeyEvent::eShift)
      join(text, L"Shift");
   if (isHeldKey(key.companion_))
      join(text, nameOf(key.companion_));
   // A zero code adds nothing, so modifiers alone give "Ctrl+Shift" without a trailing plus.
   if (const uint32_t code = key.key_ & ~kModifiers)
      join(text, nameOf(code));
   return LightweightString<wchar_t>(text.c_str());
}
