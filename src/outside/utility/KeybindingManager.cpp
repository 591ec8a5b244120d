/*
 * Finds the command a key runs and calls it. A lookup searches the keys bound by the user under
 * the manager's lock, and turns to the CommandMap's default keys when none of them fits. tryKey
 * works on a copied name after the lock is released, so a command may itself bind keys.
 */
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
      // A binding without a companion is only remembered, as a later one whose companion is held
      // must win. With held left null, bindings that need a companion are passed over, so a key
      // bound only that way counts as unbound.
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

// boundTo takes a plain function pointer, which cannot carry the event, so the event's companion
// reaches this test through eventCompanion; being thread_local, it keeps lookups on different
// threads apart.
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
      // The pointer leads into bound, so the name is copied out before the lock is released.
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
   // Only the key code is compared: once key 65 is bound with companion 16, binding key 65 alone
   // overwrites that entry instead of adding a second.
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
   // Looked up before the lock is taken, so the CommandMap is not called while it is held.
   const bool registered = CommandMap::instance()->findCommand(command, rec);
   std::lock_guard<std::mutex> hold(impl_->lock);
   for (const Impl::Binding& binding : impl_->bound)
      if (binding.command == command)
         keys.push_back(binding.key);
   // A default key is left out once a binding without a companion has its code; if that binding
   // names this same command, the loop above has already listed the key.
   if (registered)
      for (const MapItem& item : rec.defaultKeys_)
         if (item.inForce() && item.key_.key_ != 0 && !impl_->boundTo(item.key_.key_))
            keys.push_back(item.key_);
   return keys;
}
