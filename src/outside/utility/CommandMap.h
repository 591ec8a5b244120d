#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/ZbExport.h"
#include "outside/utility/CommandMapRec.h"

#include <vector>

// The process's named commands. Thread-safe; command functions are called without the
// map's lock held, on the calling thread.
class UTILITY_API CommandMap
{
public:
   // Made on first use (also during the loading of a library) and never destroyed.
   static CommandMap* instance();

   // Keeps a copy of rec under its name; registering a name again replaces the record.
   void registerCommand(const CommandMapRec& rec);
   // The same, taking the record over.
   void registerCommand(CommandMapRec&& rec);

   // The record registered under name (copied into rec); false when there is none.
   bool findCommand(const LightweightString<char>& name, CommandMapRec& rec) const;
   bool exists(const LightweightString<char>& name) const;

   // Calls the command's function with context, carrying the function's data word; false
   // when there is no such command.
   bool callCommand(const LightweightString<char>& name, const Cmd::Context& context) const;

   // Every record, in the order the names were first registered.
   std::vector<CommandMapRec> getCommands() const;

   // The first command, in registration order, with a default key in force of keyCode;
   // empty when none. An item with a companion key (isHeldKey) matches only while
   // companionHeld answers true for it, and before any item without one; with no
   // companionHeld it never matches.
   LightweightString<char> findCommandWithDefaultKey(uint32_t keyCode,
                                                     bool (*companionHeld)(uint32_t) = nullptr) const;

private:
   CommandMap();
   ~CommandMap() = delete;

   struct Impl;
   Impl* impl_;
};

// Registers one command when made; a file-scope instance registers it as its library loads.
// The presentation has the two texts given and no group text.
class UTILITY_API CommandRegistrar
{
public:
   CommandRegistrar(const LightweightString<char>& name, const Cmd::Function& function, const UIString& displayName,
                    const UIString& description, unsigned scope, const MapItem& defaultKey = MapItem());
   CommandRegistrar(const LightweightString<char>& name, void (*function)(), const UIString& displayName,
                    const UIString& description, unsigned scope, const MapItem& defaultKey = MapItem());
};
