#pragma once

#include "OS/ZbExport.h"
#include "misc/IdStamp.h"
#include "outside/editing/Edit.h"

#include <set>

// A range of times in seconds; 1e99 at both ends stands for no range.
struct NumRange
{
   NumRange() = default;
   NumRange(double s, double e) : start(s), end(e) {}
   bool isSet() const { return start != 1e99 && end != 1e99; }
   // end - start; 0 for no range.
   double length() const { return isSet() ? end - start : 0; }
   bool operator==(const NumRange& other) const { return start == other.start && end == other.end; }

   double start = 1e99;
   double end = 1e99;
};

// An edit with a current time, in and out marks (type 1 and 2; 1e99 unset) and the tracks
// selected. A value: copy it, change the copy, hand it back to the view.
class EDITING_API EditModule
{
public:
   // No edit, time 0, no marks.
   EditModule() = default;
   // Every track of the edit selected.
   explicit EditModule(const EditPtr& edit, double time = 0);

   const EditPtr& getEdit() const { return edit_; }
   double getCurrentTime(int accuracy = 1) const;
   void setCurrentTime(double time) { time_ = time; }

   double getMarkTime(int type) const;
   // Any mark set; or the mark of that type.
   bool isMarked() const;
   bool isMarked(int type) const;
   // Sets (or with 1e99 clears) the mark of a type on every track.
   void markAllAt(double time, int type, bool advanced);
   // Sets both marks to the range.
   void markAllAt(const NumRange& range, bool advanced);
   void clearMarks(const IdStamp& track);
   // The marked range, in time order; no range unless both marks are set.
   NumRange getMarkedRegion(int flags) const;
   // The section a source offers to an edit: the marked region (accuracy kept for the engine).
   NumRange getSourceRegion(int) const { return getMarkedRegion(0); }
   // Gives to the marks of the same times as from's, moved by offset.
   static void makeSimilarMarks(const EditModule& from, EditModule& to, double offset);

   bool isSelected(const IdStamp& track) const { return selected_.count(track) != 0; }
   void setSelected(const IdStamp& track, bool on);
   void selectAll(bool on);
   // Only that track selected.
   void soloSelect(const IdStamp& track);
   void invertSelection();

private:
   EditPtr edit_;
   double time_ = 0;
   double in_ = 1e99;
   double out_ = 1e99;
   std::set<IdStamp> selected_;
};
