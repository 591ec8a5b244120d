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
   CriticalSectionScope hold(lock_);
   for (Entry& entry : cues_)
      if (entry.id == id) {
         change(entry.cue);
         return true;
      }
   return false;
}

IdStamp CueList::getCueID(int32_t index) const
{
   CriticalSectionScope hold(lock_);
   return index >= 0 && size_t(index) < cues_.size() ? cues_[size_t(index)].id : IdStamp();
}

IdStamp CueList::addCue(const Cue& cue)
{
   CriticalSectionScope hold(lock_);
   cues_.push_back({IdStamp::make(), cue});
   return cues_.back().id;
}

bool CueList::removeCue(const IdStamp& id)
{
   CriticalSectionScope hold(lock_);
   for (auto entry = cues_.begin(); entry != cues_.end(); ++entry)
      if (entry->id == id) {
         cues_.erase(entry);
         return true;
      }
   return false;
}

bool CueList::deleteCuePoint(int32_t index)
{
   CriticalSectionScope hold(lock_);
   if (index < 0 || size_t(index) >= cues_.size())
      return false;
   cues_.erase(cues_.begin() + index);
   return true;
}

bool CueList::deleteMatchingCues(const CueFilter& filter, int32_t)
{
   if (filter.includes() == 0)
      return false;
   CriticalSectionScope hold(lock_);
   const size_t before = cues_.size();
   std::erase_if(cues_, [&filter](const Entry& entry) { return filter.passes(entry.cue); });
   return cues_.size() != before;
}

void CueList::sort()
{
   CriticalSectionScope hold(lock_);
   std::stable_sort(cues_.begin(), cues_.end(),
                    [](const Entry& a, const Entry& b) { return a.cue.getTime() < b.cue.getTime(); });
}

CueFilter::CueFilter(const LightweightString<wchar_t>& text, uint32_t include, uint32_t exclude, bool anyOf)
   : text_(text), include_(include), exclude_(exclude), anyOf_(anyOf)
{
}

bool CueFilter::passes(const Cue& cue) const
{
   const uint32_t flags = cue.getFlags();
   if (flags & exclude_)
      return false;
   if (include_ != 0 && (anyOf_ ? (flags & include_) == 0 : (flags & include_) != include_))
      return false;
   if (text_.empty())
      return true;
   return std::wstring(cue.getName().c_str()).find(text_.c_str()) != std::wstring::npos;
}
