/*
 * Keeps an edit's cues under lock_ and mirrors them, without their stamps, in kept_ under a second
 * lock. A writer takes lock_, changes cues_, calls keep(), releases lock_ and then calls
 * changed(); one that finds nothing to change returns before the last steps. The locks nest in one
 * order, lock_ and then keptLock_, and kept() takes only the second, so it never waits for a
 * caller's change to finish. CueFilter picks the cues that deleteMatchingCues removes.
 */
#include "outside/editing/CueList.h"

#include <algorithm>
#include <string>

int32_t CueList::getNumCuePoints(int32_t) const
{
   CriticalSectionScope hold(lock_);
   return int32_t(cues_.size());
}

std::optional<Cue> CueList::getCuePoint(int32_t index, int32_t) const
{
   CriticalSectionScope hold(lock_);
   if (index >= 0 && size_t(index) < cues_.size())
      return cues_[size_t(index)].cue;
   return std::nullopt;
}

std::optional<Cue> CueList::getCuePoint(const IdStamp& id) const
{
   CriticalSectionScope hold(lock_);
   for (const Entry& entry : cues_)
      if (entry.id == id)
         return entry.cue;
   return std::nullopt;
}

std::vector<std::pair<IdStamp, Cue>> CueList::snapshot() const
{
   CriticalSectionScope hold(lock_);
   std::vector<std::pair<IdStamp, Cue>> out;
   out.reserve(cues_.size());
   for (const Entry& entry : cues_)
      out.emplace_back(entry.id, entry.cue);
   return out;
}

bool CueList::modifyCuePoint(const IdStamp& id, const std::function<void(Cue&)>& change)
{
   {
      CriticalSectionScope hold(lock_);
      const auto found = std::find_if(cues_.begin(), cues_.end(), [&id](const Entry& entry) { return entry.id == id; });
      if (found == cues_.end())
         return false;
      // Runs on the stored cue itself, so keep() has to follow it for the mirror to show the
      // result.
      change(found->cue);
      keep();
   }
   changed();
   return true;
}

IdStamp CueList::getCueID(int32_t index) const
{
   CriticalSectionScope hold(lock_);
   return index >= 0 && size_t(index) < cues_.size() ? cues_[size_t(index)].id : IdStamp();
}

IdStamp CueList::addCue(const Cue& cue)
{
   IdStamp id;
   {
      CriticalSectionScope hold(lock_);
      cues_.push_back({IdStamp::make(), cue});
      // The stamp is copied before the lock goes, since another thread could then remove or
      // reorder the last entry.
      id = cues_.back().id;
      keep();
   }
   changed();
   return id;
}

bool CueList::removeCue(const IdStamp& id)
{
   {
      CriticalSectionScope hold(lock_);
      const auto found = std::find_if(cues_.begin(), cues_.end(), [&id](const Entry& entry) { return entry.id == id; });
      if (found == cues_.end())
         return false;
      cues_.erase(found);
      keep();
   }
   changed();
   return true;
}

bool CueList::deleteCuePoint(int32_t index)
{
   {
      CriticalSectionScope hold(lock_);
      if (index < 0 || size_t(index) >= cues_.size())
         return false;
      cues_.erase(cues_.begin() + index);
      keep();
   }
   changed();
   return true;
}

bool CueList::deleteMatchingCues(const CueFilter& filter, int32_t)
{
   if (filter.includes() == 0)
      return false;
   {
      CriticalSectionScope hold(lock_);
      const size_t before = cues_.size();
      // Comparing the sizes tells whether a cue went; if none did, the mirror and the handler are
      // left alone.
      std::erase_if(cues_, [&filter](const Entry& entry) { return filter.passes(entry.cue); });
      if (cues_.size() == before)
         return false;
      keep();
   }
   changed();
   return true;
}

void CueList::sort()
{
   {
      CriticalSectionScope hold(lock_);
      // An unset time is 1e99, so such cues sort behind real times without a special case. The
      // handler runs afterwards even if the order was already right.
      std::stable_sort(cues_.begin(), cues_.end(),
                       [](const Entry& a, const Entry& b) { return a.cue.getTime() < b.cue.getTime(); });
      keep();
   }
   changed();
}

std::vector<Cue> CueList::kept() const
{
   std::lock_guard<std::mutex> hold(keptLock_);
   return kept_;
}

void CueList::keep()
{
   // The copies are made before keptLock_ is taken, so readers wait only for the swap. Since hold
   // is destroyed before cues, the old list is also freed outside that lock.
   std::vector<Cue> cues;
   cues.reserve(cues_.size());
   for (const Entry& entry : cues_)
      cues.push_back(entry.cue);
   std::lock_guard<std::mutex> hold(keptLock_);
   kept_.swap(cues);
}

void CueList::changed() const
{
   if (changed_)
      changed_();
}

CueFilter::CueFilter(const LightweightString<wchar_t>& text, uint32_t include, uint32_t exclude, bool anyOf)
   : text_(text), include_(include), exclude_(exclude), anyOf_(anyOf)
{
}

bool CueFilter::passes(const Cue& cue) const
{
   const uint32_t flags = cue.getFlags();
   // An excluded flag rejects the cue whatever else matches.
   if (flags & exclude_)
      return false;
   // With include_ 0x6 and a cue whose flags are 0x2, the cue goes on to the text test if anyOf_
   // is set and fails otherwise.
   if (include_ != 0 && (anyOf_ ? (flags & include_) == 0 : (flags & include_) != include_))
      return false;
   if (text_.empty())
      return true;
   // The match is case-sensitive and may fall anywhere in the name; the cue's comment is not
   // searched.
   return std::wstring(cue.getName().c_str()).find(text_.c_str()) != std::wstring::npos;
}
