#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/ZbExport.h"
#include "outside/utility/CommandMapRec.h"

#include <vector>

// Which command each key runs: the keys bound by the user (bindKey), then the default keys
// in force of the commands of the CommandMap (first registered command first). A key
// matches a binding by its key code; a binding with a companion key matches only while that
// key is held (the event's own companion, or the OS layer's isKeyPressed), and then before
// the key's bindings without one. The third word is kept but not compared.
// Thread-safe; command functions run without the manager's lock held.
class UTILITY_API KeybindingManager
{
public:
   // What tryKey is told about the key event.
   enum eKeyEventKind
   {
      eOtherKeyEvent = 0, // a release or text event of the key
      eKeyPressed = 1
   };

   // Made on first use (noted in the journal as "KeybindingManager::instance") and never
   // destroyed.
   static KeybindingManager* instance();

   // For a pressed key bound to a command: runs the command (a single call) and answers
   // true. For another event of a bound key: answers true (the key is the command's) and
   // runs nothing. False for a key bound to no command.
   bool tryKey(const ComplexKeyboardEvent& key, int kind);
   // Any keyboard record with a key code field `key` (the toolkit's Event::Keyboard).
   template <class Keyboard>
   bool tryKey(const Keyboard& keyboard, int kind)
   {
      return tryKey(ComplexKeyboardEvent(0, keyboard.key), kind);
   }

   // The name of the command bound to the key; empty when none.
   LightweightString<char> findCommandBoundToKey(const ComplexKeyboardEvent& key) const;
   LightweightString<char> findCommandBoundToKey(uint32_t companion, uint32_t key, uint32_t extra) const;

   // Binds the key to the named command, in place of whatever it ran before.
   void bindKey(const ComplexKeyboardEvent& key, const LightweightString<char>& command);
   // Forgets every key bound with bindKey.
   void resetToDefault();
   // The keys that run the named command: those bound with bindKey, then its default keys
   // in force that no bindKey has taken.
   std::vector<ComplexKeyboardEvent> getKeysAssignedToCommand(const LightweightString<char>& command) const;

private:
   KeybindingManager();
   ~KeybindingManager() = delete;

   struct Impl;
   Impl* impl_;
};

