#pragma once

#include "OS/ZbExport.h"
#include "OS/iObject.h"
#include "outside/editing/CelEventPair.h"
#include "outside/editing/Edit.h"
#include "outside/plugins/Surface.h"

#include <cstdint>

// Renders one still of an edit at a time. There is no render engine here: the still is
// drawn from what the edit holds at that time, in 32-bit pixels (blue, green, red, alpha),
// all opaque:
// - the picture is black where the top picture track shows nothing (no segment, an inactive
//   segment or filler), else one colour made from the cookie of the material the segment
//   shows (the edit's own cookie when it names none), so different material differs;
// - a white bar along the bottom row(s) shows how far into the edit the time lies.
// The still is made at once by renderStill, so no event handler is told of it.
class MEDIA_API ImageRenderTask : public iObject
{
public:
   // Size of a still whose edit gives none (its video width and height).
   static constexpr int32_t kDefaultWidth = 320;
   static constexpr int32_t kDefaultHeight = 180;
   // Larger sizes are not drawn (the default size is used).
   static constexpr int32_t kLargestSide = 4096;

   // The view of edit at time (seconds) that a still is made of; channel: the track
   // looked at first (0: the first).
   static EditGraphIterator makeIterator(const EditPtr& edit, int32_t channel, double time);

   // width, height -1: the edit's video size, or the default.
   ImageRenderTask(const EditGraphIterator& view, int32_t width, int32_t height);

   // Draws the still; false (and an empty surface) when the view has no edit.
   bool renderStill();
   const Zb::Image::Surface& getSurface() const { return surface_; }

private:
   EditGraphIterator view_;
   int32_t width_;
   int32_t height_;
   Zb::Image::Surface surface_;
};
