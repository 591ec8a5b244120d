/*
 * Holds a time, two marks and a set of track ids beside an edit, and changes these without
 * touching the edit. Code that does arithmetic on a mark tests for 1e99 first. The selection is a
 * snapshot, so tracks added to the edit later stay unselected until selectAll or invertSelection
 * reads the ids again.
 */
#include "outside/editing/EditModule.h"

#include <algorithm>

EditModule::EditModule(const EditPtr& edit, double time) : edit_(edit), time_(time)
{
   selectAll(true);
}

double EditModule::getCurrentTime(int) const
{
   return time_;
}

double EditModule::getMarkTime(int type) const
{
   return type == 1 ? in_ : type == 2 ? out_ : 1e99;
}

bool EditModule::isMarked() const
{
   return in_ != 1e99 || out_ != 1e99;
}

bool EditModule::isMarked(int type) const
{
   return getMarkTime(type) != 1e99;
}

void EditModule::markAllAt(double time, int type, bool)
{
   if (type == 1)
      in_ = time;
   else if (type == 2)
      out_ = time;
}

void EditModule::markAllAt(const NumRange& range, bool)
{
   in_ = range.start;
   out_ = range.end;
}

void EditModule::clearMarks(const IdStamp&)
{
   in_ = out_ = 1e99;
}

NumRange EditModule::getMarkedRegion(int) const
{
   // One mark alone gives no range; in at 8 and out at 5 give 5 to 8.
   if (in_ == 1e99 || out_ == 1e99)
      return {};
   return {std::min(in_, out_), std::max(in_, out_)};
}

void EditModule::makeSimilarMarks(const EditModule& from, EditModule& to, double offset)
{
   // An unset mark in from also clears its counterpart in to.
   to.in_ = from.in_ == 1e99 ? 1e99 : from.in_ + offset;
   to.out_ = from.out_ == 1e99 ? 1e99 : from.out_ + offset;
}

void EditModule::setSelected(const IdStamp& track, bool on)
{
   if (on)
      selected_.insert(track);
   else
      selected_.erase(track);
}

void EditModule::selectAll(bool on)
{
   selected_.clear();
   if (on && edit_)
      for (const IdStamp& id : edit_->content().getChanIds(eChanAny, 15))
         selected_.insert(id);
}

void EditModule::soloSelect(const IdStamp& track)
{
   selected_.clear();
   selected_.insert(track);
}

void EditModule::invertSelection()
{
   if (!edit_)
      return;
   // Collected apart, because the loop still tests selected_.
   std::set<IdStamp> inverted;
   for (const IdStamp& id : edit_->content().getChanIds(eChanAny, 15))
      if (!selected_.count(id))
         inverted.insert(id);
   selected_ = inverted;
}
