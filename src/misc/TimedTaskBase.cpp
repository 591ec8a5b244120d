/*
 * Pairs section begins and ends and sums their durations per name. Open sections of all threads
 * share one list, tagged with their thread, so an end finds its own partner. A section still open
 * adds nothing to the totals.
 */
#include "misc/TimedTaskBase.h"

#include "OS/iOperatingSystem.h"
#include "OS/iUtils.h"

TimedTaskBase::TimedTaskBase(const LightweightString<char>& name)
   : name_(name)
{
}

TimedTaskBase::~TimedTaskBase() = default;

LightweightString<char> TimedTaskBase::getName() const
{
   return name_;
}

double TimedTaskBase::getSectionTime(const char* name) const
{
   CriticalSectionScope hold(lock_);
   const auto found = totals_.find(name ? name : "");
   return found == totals_.end() ? 0 : found->second.milliseconds;
}

unsigned TimedTaskBase::getSectionCount(const char* name) const
{
   CriticalSectionScope hold(lock_);
   const auto found = totals_.find(name ? name : "");
   return found == totals_.end() ? 0 : found->second.count;
}

void TimedTaskBase::beginSection(const char* name)
{
   const uint64_t now = OS()->utils()->getTimeNano();
   CriticalSectionScope hold(lock_);
   open_.push_back({std::this_thread::get_id(), name ? name : "", now});
}

void TimedTaskBase::endSection()
{
   // Read before the lock, so waiting for it does not lengthen the section.
   const uint64_t now = OS()->utils()->getTimeNano();
   const std::thread::id self = std::this_thread::get_id();
   CriticalSectionScope hold(lock_);
   // Searched from the newest entry back, which makes nested sections end innermost first.
   for (auto open = open_.rbegin(); open != open_.rend(); ++open) {
      if (open->thread != self)
         continue;
      Total& total = totals_[open->name];
      // Ticks of 100 ns: 25000 of them add 2.5 ms.
      total.milliseconds += double(now - open->start) / 10000.0;
      ++total.count;
      // The base() of the next reverse iterator is the forward iterator to this same entry.
      open_.erase(std::next(open).base());
      return;
   }
}
