#pragma once

#include "OS/ZbExport.h"
#include "misc/IdStamp.h"
#include "outside/editing/Edit.h"
#include "outside/editing/EditModule.h"

#include <vector>

// The segment of a track at a time (or by its id), with its cut handles.
class EDITING_API CelEventPair
{
public:
   CelEventPair() = default;
   // The segment at time on the track of that index (or id).
   CelEventPair(const EditPtr& edit, int32_t channel, double time);
   CelEventPair(const EditPtr& edit, const IdStamp& track, double time);
   // The segment of that id on the track.
   CelEventPair(const EditPtr& edit, const IdStamp& track, const IdStamp& segment);

   bool valid() const { return valid_; }
   bool isBlack() const { return false; }
   bool isActive() const { return segment_.active; }
   void setActive(bool active);
   // The material the segment shows; makes it show strip (the segment keeps its place).
   Cookie getStripCookie() const { return segment_.material; }
   void setStripCookie(const Cookie& strip);
   double endEditTime() const { return segment_.end; }
   NumRange editRange(int) const { return {segment_.start, segment_.end}; }
   IdStamp trackId() const { return track_; }
   IdStamp segmentId() const { return segment_.id; }
   // Where the segment starts in its material and on the edit's timeline (seconds).
   double stripTime() const { return segment_.sourceStart; }
   double editTime() const { return segment_.start; }
   // The following segment of the same track; not valid after the last.
   CelEventPair next() const;
   // The handles of the events either side of the cut: the segment's start and end.
   double ce_handle(int side) const { return side == 0 ? segment_.start : segment_.end; }

private:
   EditPtr edit_;
   IdStamp track_;
   EditContent::Segment segment_;
   bool valid_ = false;
};

// The segments of one track, in order.
class EDITING_API CelIterator
{
public:
   CelIterator(const EditPtr& edit, const IdStamp& track);
   bool valid() const { return index_ < segments_.size(); }
   CelIterator& operator++()
   {
      ++index_;
      return *this;
   }
   CelEventPair pair() const { return CelEventPair(edit_, track_, segments_[index_].id); }

private:
   EditPtr edit_;
   IdStamp track_;
   std::vector<EditContent::Segment> segments_;
   size_t index_ = 0;
};

// What is seen on a track of an edit at a time: the track itself here.
class EDITING_API EditGraphIterator
{
public:
   EditGraphIterator(const EditPtr& edit, const IdStamp& track, double time, int flags);
   EditGraphIterator(const EditPtr& edit, int32_t channel, double time, int flags);
   bool valid() const { return index_ >= 0; }
   IdStamp getChanId(int) const { return id_; }
   int32_t getChanIndex(int) const { return index_; }
   const EditPtr& getEdit() const { return edit_; }
   double getTime() const { return time_; }

private:
   EditPtr edit_;
   double time_ = 0;
   IdStamp id_;
   int32_t index_ = -1;
};
