/*
 * Keeps command records in a vector, with a hash index from name to position, and runs their
 * functions by name. One mutex guards both containers. Calls first try a per-thread cache of
 * functions, which is valid only while the map's generation number is the one the cache was filled
 * at; each registration advances that number and so makes the caches stale. A function is copied
 * out before it runs, so a command may itself register or call commands.
 */
#include "outside/utility/CommandMap.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace {

// Names are looked up as they come, without making a string of each.
struct NameHash
{
   using is_transparent = void;
   size_t operator()(std::string_view name) const { return std::hash<std::string_view>()(name); }
};
template <class Value>
using ByName = std::unordered_map<std::string, Value, NameHash, std::equal_to<>>;

// The functions a thread has called, as the map held them at one generation; the thread
// calls them again without the map's lock while no registration has been made since. Calls
// made while the thread ends, once its cache has gone, take the lock.
thread_local bool callCacheGone = false;
// One per thread, so it needs no lock of its own. Its destructor sets a plain bool, which can
// still be read after the cache has gone.
struct CallCache
{
   ~CallCache() { callCacheGone = true; }

   const void* owner = nullptr;
   uint64_t generation = 0;
   ByName<Cmd::Function> functions;
};
thread_local CallCache callCache;

} // namespace

struct CommandMap::Impl
{
   mutable std::mutex lock;
   std::vector<CommandMapRec> records; // in the order names were first registered
   ByName<size_t> byName;
   // Advanced under the lock by every registration.
   std::atomic<uint64_t> generation{0};

   // The caller must hold lock, and may use the pointer only while holding it: a later
   // registration can overwrite the record or move the whole vector.
   const CommandMapRec* find(std::string_view name) const
   {
      const auto it = byName.find(name);
      return it == byName.end() ? nullptr : &records[it->second];
   }

   // The function registered under name; false when there is none.
   bool functionFor(std::string_view name, Cmd::Function& function) const
   {
      CallCache* cache = callCacheGone ? nullptr : &callCache;
      if (cache) {
         const uint64_t current = generation.load(std::memory_order_acquire);
         if (cache->owner == this && cache->generation == current) {
            const auto it = cache->functions.find(name);
            if (it != cache->functions.end()) {
               function = it->second;
               return true;
            }
         } else {
            // Another map or a newer generation makes every cached function doubtful, so all are
            // dropped and the cache is filled again call by call.
            cache->functions.clear();
            cache->owner = this;
            cache->generation = current;
         }
      }
      std::lock_guard<std::mutex> hold(lock);
      const CommandMapRec* found = find(name);
      if (!found)
         return false;
      // Copied while the lock is held, as the record may be replaced once it is released.
      function = found->function_;
      // Kept only when no registration came between the check above and the lock.
      if (cache && generation.load(std::memory_order_relaxed) == cache->generation)
         cache->functions.emplace(std::string(name), function);
      return true;
   }
};

CommandMap* CommandMap::instance()
{
   static CommandMap* map = new CommandMap();
   return map;
}

CommandMap::CommandMap() : impl_(new Impl) {}

// Copies first and passes the temporary on, so both overloads share one registration path.
void CommandMap::registerCommand(const CommandMapRec& rec)
{
   registerCommand(CommandMapRec(rec));
}

void CommandMap::registerCommand(CommandMapRec&& rec)
{
   std::lock_guard<std::mutex> hold(impl_->lock);
   // Must change with every registration, replacements included; otherwise threads would go on
   // calling the function they had cached.
   impl_->generation.fetch_add(1, std::memory_order_release);
   // Taken before rec is moved from, since the name is needed for the index afterwards.
   std::string name(rec.name_.c_str());
   const auto it = impl_->byName.find(name);
   if (it != impl_->byName.end()) {
      impl_->records[it->second] = std::move(rec);
      return;
   }
   // The size before the push is the index the new record gets: with 3 records present, the fourth
   // is stored at 3. Records are not removed, so indexes stay valid.
   impl_->byName.emplace(std::move(name), impl_->records.size());
   impl_->records.push_back(std::move(rec));
}

bool CommandMap::findCommand(const LightweightString<char>& name, CommandMapRec& rec) const
{
   std::lock_guard<std::mutex> hold(impl_->lock);
   const CommandMapRec* found = impl_->find(name.c_str());
   if (!found)
      return false;
   rec = *found;
   return true;
}

bool CommandMap::exists(const LightweightString<char>& name) const
{
   std::lock_guard<std::mutex> hold(impl_->lock);
   return impl_->find(name.c_str()) != nullptr;
}

// Returns true once the name is found, even if the registered Function is empty and call() does
// nothing.
bool CommandMap::callCommand(const LightweightString<char>& name, const Cmd::Context& context) const
{
   Cmd::Function function;
   if (!impl_->functionFor(name.c_str(), function))
      return false;
   function.call(context);
   return true;
}

std::vector<CommandMapRec> CommandMap::getCommands() const
{
   std::lock_guard<std::mutex> hold(impl_->lock);
   return impl_->records;
}

// The scan cannot stop at the first plain match, because a later record whose companion key is
// held takes precedence. With A on a key alone and B on the same key plus a held companion, B is
// returned although A came first. companionHeld runs under the map's lock, so it must not call
// back into the map.
LightweightString<char> CommandMap::findCommandWithDefaultKey(uint32_t keyCode, bool (*companionHeld)(uint32_t)) const
{
   std::lock_guard<std::mutex> hold(impl_->lock);
   const CommandMapRec* plain = nullptr;
   for (const CommandMapRec& rec : impl_->records) {
      for (const MapItem& item : rec.defaultKeys_) {
         if (!item.inForce() || item.key_.key_ != keyCode)
            continue;
         // Companion words of 0 or from 0x10000 up count as plain items here.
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

// Goes through instance(), which makes the map on demand, so registrars in different source files
// may run in any order.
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
