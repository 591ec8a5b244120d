/*
 * Gathers a track's cels once, on construction, so that walking them later reads the iterator's
 * own copies.
 */
#include "outside/editing/DeepCelIterator.h"

DeepCelIterator::DeepCelIterator(const EditPtr& edit, int32_t track, double time)
{
   if (!edit)
      return;
   for (const EditContent::Segment& segment : edit->content().getSegments(track)) {
      // With time 5, a cel over 2 to 5 is skipped, while one over 4 to 6 is kept whole.
      if (segment.end <= time)
         continue;
      VUtr cel;
      cel.material = segment.material;
      cel.editStart = segment.start;
      cel.editEnd = segment.end;
      cel.sourceStart = segment.sourceStart;
      cel.sourceEnd = segment.sourceEnd;
      cel.speed = segment.speed;
      cels_.push_back(cel);
   }
}
