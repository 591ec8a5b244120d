/*
 * Defers edit writes and modification notices while the thread's nesting depth is above zero. Held
 * edits lie in one map shared by all threads, the notices in a list per thread. When the depth
 * returns to zero, edits are written first, then external ids, and then the notices go out.
 */
#include "outside/editing/SaveCoalescing.h"

#include "OS/LightweightString.h"
#include "OS/Ptr.h"
#include "outside/editing/Edit.h"
#include "outside/editing/ProjectListener.h"

#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace {

thread_local int depth = 0;
// The modifications reported under the thread's coalescer, oldest first.
thread_local std::vector<EditManager::Modification> batch;

struct Held
{
   std::mutex lock;
   std::map<LightweightString<wchar_t>, Zb::Ptr<Edit>> edits; // by file
};

Held& held()
{
   static Held* const instance = new Held;
   return *instance;
}

} // namespace

void SaveCoalescing::write(Edit& edit)
{
   CriticalSectionScope hold(edit.lock_);
   edit.holdSaves_ = false;
   edit.store();
}

bool SaveCoalescing::active()
{
   return depth > 0;
}

void SaveCoalescing::begin()
{
   ++depth;
}

void SaveCoalescing::end()
{
   // With two nested coalescers the first end goes from 2 to 1 and returns; the second reaches 0
   // and writes. An end without a begin does nothing.
   if (depth == 0 || --depth > 0)
      return;
   storeHeldEdits();
   storeExternalIDs();
   std::vector<EditManager::Modification> gathered;
   // Emptied before listeners run, so what they report cannot alter the list being delivered.
   gathered.swap(batch);
   if (!gathered.empty())
      ProjectListener::notifyLogsModification(gathered);
}

void SaveCoalescing::reportModification(const EditManager::Modification& modification)
{
   if (active())
      batch.push_back(modification);
   else
      ProjectListener::notifyLogsModification({modification});
}

bool SaveCoalescing::holdSave(const Edit& edit)
{
   if (!active())
      return false;
   Held& h = held();
   std::lock_guard<std::mutex> hold(h.lock);
   // Keyed by file, so repeated changes leave one entry; the pointer keeps the edit alive
   // meanwhile.
   h.edits[edit.file_] = Zb::Ptr<Edit>(const_cast<Edit*>(&edit));
   return true;
}

void SaveCoalescing::storeHeldEdits()
{
   std::map<LightweightString<wchar_t>, Zb::Ptr<Edit>> edits;
   {
      Held& h = held();
      std::lock_guard<std::mutex> hold(h.lock);
      edits.swap(h.edits);
   }
   // Written without the lock: an edit's lock is taken before it by the edit's own saves.
   for (const auto& [file, edit] : edits)
      write(*edit);
}

void SaveCoalescing::storeHeldEdit(const LightweightString<wchar_t>& file)
{
   // Taken out under the map's lock but written after its release: holdSave takes that lock while
   // the edit's is held, so the reverse order could deadlock.
   Zb::Ptr<Edit> edit;
   {
      Held& h = held();
      std::lock_guard<std::mutex> hold(h.lock);
      const auto found = h.edits.find(file);
      if (found == h.edits.end())
         return;
      edit = found->second;
      h.edits.erase(found);
   }
   write(*edit);
}

void SaveCoalescing::dropHeldEdit(const LightweightString<wchar_t>& file)
{
   Held& h = held();
   std::lock_guard<std::mutex> hold(h.lock);
   h.edits.erase(file);
}
