#include "outside/utility/CommandMap.h"

#include <unordered_map>
#include <mutex>
#include <string>

struct CommandMap::Impl
{
   mutable std::mutex lock;
   std::vector<CommandMapRec> records; // in the order names were first registered
   std::unordered_map<std::string, size_t> byName;

   const CommandMapRec* find(const LightweightString<char>& name) const
   {
      const auto it = byName.find(std::string(name.c_str()));
      return it == byName.end() ? nullptr : &records[it->second];
   }
};

CommandMap* CommandMap::instance()
{
   static CommandMap* map = new CommandMap();
   return map;
}

CommandMap::CommandMap() : impl_(new Impl) {}

void CommandMap::registerCommand(const CommandMapRec& rec)
{
   registerCommand(CommandMapRec(rec));
}

void CommandMap::registerCommand(CommandMapRec&& rec)
{
   std::lock_guard<std::mutex> hold(impl_->lock);
   std::string name(rec.name_.c_str());
   const auto it = impl_->byName.find(name);
   if (it != impl_->byName.end()) {
      impl_->records[it->second] = std::move(rec);
      return;
   }
   impl_->byName.emplace(std::move(name), impl_->records.size());
   impl_->records.push_back(std::move(rec));
}

bool CommandMap::findCommand(const LightweightString<char>& name, CommandMapRec& rec) const
{
   std::lock_guard<std::mutex> hold(impl_->lock);
   const CommandMapRec* found = impl_->find(name);
   if (!found)
      return false;
   rec = *found;
   return true;
}

bool CommandMap::exists(const LightweightString<char>& name) const
{
   std::lock_guard<std::mutex> hold(impl_->lock);
   return impl_->find(name) != nullptr;
}

bool CommandMap::callCommand(const LightweightString<char>& name, const Cmd::Context& context) const
{
   Cmd::Function function;
   {
      std::lock_guard<std::mutex> hold(impl_->lock);
      const CommandMapRec* found = impl_->find(name);
      if (!found)
         return false;
      function = found->function_;
   }
   function.call(context);
   return true;
}

std::vector<CommandMapRec> CommandMap::getCommands() const
{
   std::lock_guard<std::mutex> hold(impl_->lock);
   return impl_->records;
}

LightweightString<char> CommandMap::findCommandWithDefaultKey(uint32_t keyCode, bool (*companionHeld)(uint32_t)) const
{
   std::lock_guard<std::mutex> hold(impl_->lock);
   const CommandMapRec* plain = nullptr;
   for (const CommandMapRec& rec : impl_->records) {
      for (const MapItem& item : rec.defaultKeys_) {
         if (!item.inForce() || item.key_.key_ != keyCode)
            continue;
         if (!isHeldKey(item.key_.companion_)) {
            if (!plain)
               plain = &rec;
         } else if (companionHeld && companionHeld(item.key_.companion_)) {
            return rec.name_;
         }
      }
   }
   return plain ? plain->name_ : LightweightString<char>();
}

CommandRegistrar::CommandRegistrar(const LightweightString<char>& name, const Cmd::Function& function,
                                   const UIString& displayName, const UIString& description, unsigned scope,
                                   const MapItem& defaultKey)
{
   CommandMap::instance()->registerCommand(
      CommandMapRec(name, function, Cmd::Presentation(displayName, description), scope, defaultKey));
}

CommandRegistrar::CommandRegistrar(const LightweightString<char>& name, void (*function)(),
                                   const UIString& displayName, const UIString& description, unsigned scope,
                                   const MapItem& defaultKey)
   : CommandRegistrar(name, Cmd::Function(function), displayName, description, scope, defaultKey)
{
}
