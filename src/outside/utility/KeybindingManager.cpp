#include "outside/utility/KeybindingManager.h"

#include "OS/iOperatingSystem.h"
#include "OS/iWindowManager.h"
#include "outside/utility/CommandMap.h"
#include "outside/utility/Journal.h"

#include <cwctype>
#include <mutex>
#include <string>
#include <utility>

struct KeybindingManager::Impl
{
   struct Binding
   {
      ComplexKeyboardEvent key;
      LightweightString<char> command;
   };

   mutable std::mutex lock;
   std::vector<Binding> bound; // by bindKey, one per key code

   // The command bound by bindKey to keyCode, or null; a binding with a companion only
   // while held answers it (and comes first).
   const LightweightString<char>* boundTo(uint32_t keyCode, bool (*held)(uint32_t) = nullptr) const
   {
      const LightweightString<char>* plain = nullptr;
      for (const Binding& binding : bound) {
         if (binding.key.key_ != keyCode)
            continue;
         if (!isHeldKey(binding.key.companion_)) {
            if (!plain)
               plain = &binding.command;
         } else if (held && held(binding.key.companion_)) {
            return &binding.command;
         }
      }
      return plain;
   }
};

KeybindingManager* KeybindingManager::instance()
{
   static KeybindingManager* manager = [] {
      Journal::record("KeybindingManager::instance");
      return new KeybindingManager();
   }();
   return manager;
}

KeybindingManager::KeybindingManager() : impl_(new Impl) {}

namespace {

// The companion of the key being looked up (0: none), for companionHeld.
thread_local uint32_t eventCompanion = 0;

bool companionHeld(uint32_t companion)
{
   return companion == eventCompanion || OS()->windowMgr()->isKeyPressed(companion);
}

} // namespace

LightweightString<char> KeybindingManager::findCommandBoundToKey(const ComplexKeyboardEvent& key) const
{
   if (key.key_ == 0)
      return {};
   eventCompanion = key.companion_;
   {
      std::lock_guard<std::mutex> hold(impl_->lock);
      if (const LightweightString<char>* command = impl_->boundTo(key.key_, companionHeld))
         return *command;
   }
   return CommandMap::instance()->findCommandWithDefaultKey(key.key_, companionHeld);
}

LightweightString<char> KeybindingManager::findCommandBoundToKey(uint32_t companion, uint32_t key,
                                                                 uint32_t extra) const
{
   return findCommandBoundToKey(ComplexKeyboardEvent(companion, key, extra));
}

bool KeybindingManager::tryKey(const ComplexKeyboardEvent& key, int kind)
{
   const LightweightString<char> command = findCommandBoundToKey(key);
   if (command.empty())
      return false;
   if (kind == eKeyPressed)
      CommandMap::instance()->callCommand(command, Cmd::Context(Cmd::eSingleCall));
   return true;
}

void KeybindingManager::bindKey(const ComplexKeyboardEvent& key, const LightweightString<char>& command)
{
   std::lock_guard<std::mutex> hold(impl_->lock);
   for (Impl::Binding& binding : impl_->bound) {
      if (binding.key.key_ == key.key_) {
         binding = {key, command};
         return;
      }
   }
   impl_->bound.push_back({key, command});
}

void KeybindingManager::resetToDefault()
{
   std::lock_guard<std::mutex> hold(impl_->lock);
   impl_->bound.clear();
}

std::vector<ComplexKeyboardEvent> KeybindingManager::getKeysAssignedToCommand(
   const LightweightString<char>& command) const
{
   std::vector<ComplexKeyboardEvent> keys;
   CommandMapRec rec;
   const bool registered = CommandMap::instance()->findCommand(command, rec);
   std::lock_guard<std::mutex> hold(impl_->lock);
   for (const Impl::Binding& binding : impl_->bound)
      if (binding.command == command)
         keys.push_back(binding.key);
   if (registered)
      for (const MapItem& item : rec.defaultKeys_)
         if (item.inForce() && item.key_.key_ != 0 && !impl_->boundTo(item.key_.key_))
            keys.push_back(item.key_);
   return keys;
}

LightweightString<wchar_t> keyToString(const ComplexKeyboardEvent& event)
{
   // The modifier bits of the OS layer's key events (KeyEvent::eModifier) and its special keys.
   constexpr uint32_t kCommand = 0x100000, kShift = 0x1000000, kControl = 0x2000000, kOption = 0x4000000;
   constexpr uint32_t kSpecial = 0x8000000, kKeypad = 0x80000000;
   constexpr uint32_t kModifiers = kCommand | kShift | kControl | kOption;
   const uint32_t code = event.key_;
   std::wstring text;
   if (code & kCommand)
      text += L"Cmd+";
   if (code & kControl)
      text += L"Ctrl+";
   if (code & kOption)
      text += L"Alt+";
   if (code & kShift)
      text += L"Shift+";
   const uint32_t key = code & ~(kModifiers | kKeypad);
   if (key == 0) {
      if (!text.empty())
         text.pop_back();
      return LightweightString<wchar_t>(text.c_str());
   }
   if (key & kSpecial) {
      // PC scan codes of the keys the editor binds.
      const uint32_t scan = key & ~kSpecial;
      static const std::pair<uint32_t, const wchar_t*> names[] = {
         {0x3b, L"F1"},     {0x3c, L"F2"},      {0x3d, L"F3"},    {0x3e, L"F4"},   {0x3f, L"F5"},   {0x40, L"F6"},
         {0x41, L"F7"},     {0x42, L"F8"},      {0x43, L"F9"},    {0x44, L"F10"},  {0x57, L"F11"},  {0x58, L"F12"},
         {0x47, L"Home"},   {0x4f, L"End"},     {0x49, L"Page Up"}, {0x51, L"Page Down"}, {0x53, L"Delete"},
         {0x52, L"Insert"}, {0x48, L"Up"},      {0x50, L"Down"},  {0x4b, L"Left"}, {0x4d, L"Right"},
      };
      for (const auto& [number, name] : names)
         if (number == scan)
            return LightweightString<wchar_t>((text + name).c_str());
      return LightweightString<wchar_t>((text + L"Key " + std::to_wstring(scan)).c_str());
   }
   switch (key) {
   case 8: text += L"Backspace"; break;
   case 9: text += L"Tab"; break;
   case 13: text += L"Return"; break;
   case 27: text += L"Escape"; break;
   case 32: text += L"Space"; break;
   default: text += wchar_t(std::towupper(wint_t(key))); break;
   }
   return LightweightString<wchar_t>(text.c_str());
}
