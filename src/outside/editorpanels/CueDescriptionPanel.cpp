/*
 * Turns an edit time into timecode text by whole-frame arithmetic.
 */
#include "outside/editorpanels/CueDescriptionPanel.h"

#include "outside/editing/Edit.h"
#include "outside/editing/FrameRate.h"

#include <cmath>
#include <cstdio>

LightweightString<wchar_t> CueDescriptionPanel::getCueTimecode(const EditPtr& edit, double time)
{
   if (!edit.get() || !std::isfinite(time))
      return LightweightString<wchar_t>();
   const double fps = Zb::getFramesPerSecond(Zb::getBaseFrameRate(edit->getSourceFrameRate()));
   const long base = fps > 0 ? std::lround(fps) : 25;
   // Negative times count as zero. At 25 frames, 61.52 seconds is 1538 frames: remainder 13 and 61
   // whole seconds, giving 00:01:01:13.
   long long frames = std::llround(std::max(0.0, time) * double(base));
   const long long ff = frames % base;
   frames /= base;
   wchar_t text[40];
   std::swprintf(text, 40, L"%02lld:%02lld:%02lld:%02lld", frames / 3600, (frames / 60) % 60, frames % 60, ff);
   return LightweightString<wchar_t>(text);
}
