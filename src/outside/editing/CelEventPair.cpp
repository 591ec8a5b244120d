/*
 * Finds one segment of a track, by time or by id, and keeps a copy of it beside the edit and the
 * track's stamp. Changes made through a pair go to that copy and to the edit's content, and the
 * track's index is looked up again from its stamp on each change or step, so it may move in
 * between. CelIterator copies the segment list once and makes its pairs from the ids in that copy,
 * so later changes to the list do not alter the walk.
 */
#include "outside/editing/CelEventPair.h"

CelEventPair::CelEventPair(const EditPtr& edit, int32_t channel, double time)
   : CelEventPair(edit, edit ? edit->content().getId(channel) : IdStamp(), time)
{
}

CelEventPair::CelEventPair(const EditPtr& edit, const IdStamp& track, double time) : edit_(edit), track_(track)
{
   if (!edit_ || track.isNull())
      return;
   // The start belongs to a segment and the end does not: with segments 0 to 5 and 5 to 8, a time
   // of 5 selects the second. A time that no segment covers leaves the pair not valid.
   for (const EditContent::Segment& s : edit_->content().getSegments(edit_->content().indexOf(track))) {
      if (time >= s.start && time < s.end) {
         segment_ = s;
         valid_ = true;
         return;
      }
   }
}

CelEventPair::CelEventPair(const EditPtr& edit, const IdStamp& track, const IdStamp& segment) : edit_(edit), track_(track)
{
   if (!edit_ || track.isNull())
      return;
   for (const EditContent::Segment& s : edit_->content().getSegments(edit_->content().indexOf(track))) {
      if (s.id == segment) {
         segment_ = s;
         valid_ = true;
         return;
      }
   }
}

void CelEventPair::setActive(bool active)
{
   if (!valid_)
      return;
   segment_.active = active;
   edit_->content().setSegmentActive(edit_->content().indexOf(track_), segment_.id, active);
}

void CelEventPair::setStripCookie(const Cookie& strip)
{
   if (!valid_)
      return;
   segment_.material = strip;
   EditContent& content = edit_->content();
   const int32_t index = content.indexOf(track_);
   // The list is changed as a local copy, so nothing reaches the edit until setSegments puts the
   // whole list back.
   std::vector<EditContent::Segment> segments = content.getSegments(index);
   for (EditContent::Segment& s : segments)
      if (s.id == segment_.id)
         s.material = strip;
   content.setSegments(index, segments);
}

CelIterator::CelIterator(const EditPtr& edit, const IdStamp& track) : edit_(edit), track_(track)
{
   if (edit_)
      segments_ = edit_->content().getSegments(edit_->content().indexOf(track));
}

EditGraphIterator::EditGraphIterator(const EditPtr& edit, const IdStamp& track, double time, int) : edit_(edit), time_(time)
{
   // The index is stored inside the test: a negative answer stays in index_, which makes valid()
   // false, and id_ stays null.
   if (edit && (index_ = edit->content().indexOf(track)) >= 0)
      id_ = track;
}

EditGraphIterator::EditGraphIterator(const EditPtr& edit, int32_t channel, double time, int) : edit_(edit), time_(time)
{
   if (edit && !(id_ = edit->content().getId(channel)).isNull())
      index_ = channel;
}

CelEventPair CelEventPair::next() const
{
   if (!valid_)
      return CelEventPair();
   const int32_t track = edit_->content().indexOf(track_);
   const std::vector<EditContent::Segment> segments = edit_->content().getSegments(track);
   // Writing the bound as i + 1 < size() keeps an empty list from wrapping round, as size() - 1
   // would, and leaves the last segment without a successor.
   for (size_t i = 0; i + 1 < segments.size(); ++i)
      if (segments[i].id == segment_.id)
         return CelEventPair(edit_, track_, segments[i + 1].id);
   return CelEventPair();
}
