/*
 * Implements the strip events of an edit and the handles that walk them. Events of all channels
 * share one list in the order they were added, and a handle names its event by channel and
 * position within that channel. Handles keep no copy of the event: each read or write goes back to
 * the edit, which searches under its lock and stores itself after a change.
 */
#include "outside/editing/Cel.h"

#include "Zb/CriticalSection.h"

int32_t Edit::getFirstChan(int32_t type, int32_t subType) const
{
   return content().getFirstChan(type, subType);
}

int32_t Edit::getNextChan(int32_t channel, int32_t type, int32_t subType) const
{
   // Takes the first index above the given one, which is the nearest as long as getChans lists
   // them in ascending order. The result is 0x8000 when none is higher.
   for (const int32_t index : content().getChans(type, subType))
      if (index > channel)
         return index;
   return 0x8000;
}

Cel Edit::get_edit_cel_p(int32_t channel) const
{
   // The const is cast away because a cel's handles can also write to the edit.
   return Cel(Zb::Ptr<Edit>(const_cast<Edit*>(this)), channel);
}

void Edit::addStripEvent(int32_t channel, const Cookie& strip, double stripTime)
{
   CriticalSectionScope hold(lock_);
   events_.push_back({channel, strip, stripTime});
   store();
}

bool Edit::getStripEvent(int32_t channel, size_t n, StripEvent& event) const
{
   CriticalSectionScope hold(lock_);
   // The count goes down just on entries of the channel, as && skips the decrement for others.
   // With channels 0, 1, 0 and n = 1 for channel 0, the first entry lowers n to 0, the second is
   // passed over and the third is the match.
   for (const StripEvent& e : events_)
      if (e.channel == channel && n-- == 0) {
         event = e;
         return true;
      }
   return false;
}

void Edit::setStripTime(int32_t channel, size_t n, double time)
{
   CriticalSectionScope hold(lock_);
   for (StripEvent& e : events_)
      if (e.channel == channel && n-- == 0) {
         e.time = time;
         // Stored while the lock is still held, and not at all when no event matched.
         store();
         return;
      }
}

void Edit::setStripCookie(int32_t channel, size_t n, const Cookie& strip)
{
   CriticalSectionScope hold(lock_);
   for (StripEvent& e : events_)
      if (e.channel == channel && n-- == 0) {
         e.strip = strip;
         store();
         return;
      }
}

ce_handle::ce_handle(const Zb::Ptr<Edit>& edit, int32_t channel, size_t index) : edit_(edit), channel_(channel), index_(index)
{
}

bool ce_handle::valid() const
{
   // Filled and dropped; the lookup serves just to tell whether the event exists.
   Edit::StripEvent event;
   return edit_ && edit_->getStripEvent(channel_, index_, event);
}

Cookie ce_handle::get_strip_cookie() const
{
   Edit::StripEvent event;
   return edit_ && edit_->getStripEvent(channel_, index_, event) ? event.strip : Cookie();
}

double ce_handle::get_strip_time(double unset) const
{
   Edit::StripEvent event;
   return edit_ && edit_->getStripEvent(channel_, index_, event) ? event.time : unset;
}

void ce_handle::set_strip_time(double time)
{
   if (edit_)
      edit_->setStripTime(channel_, index_, time);
}

ce_handle ce_handle::get_next_ceh(int direction) const
{
   // Going forward is not checked against the end: after three events, index 3 is invalid but
   // keeps its edit, so a step back reaches index 2 again. Going back from index 0 drops the edit
   // instead, and that handle stays invalid whichever way it steps.
   if (direction == 1)
      return ce_handle(edit_, channel_, index_ + 1);
   // Before the first event: an index no event has.
   return ce_handle(index_ == 0 ? Zb::Ptr<Edit>() : edit_, channel_, index_ - (index_ == 0 ? 0 : 1));
}

void ce_handle::set_strip_cookie(const Cookie& strip)
{
   if (edit_)
      edit_->setStripCookie(channel_, index_, strip);
}
