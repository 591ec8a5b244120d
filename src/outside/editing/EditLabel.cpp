/*
 * Converts between timecode text and frame counts, with or without drop-frame numbering. Parsing
 * turns a text into a label's start frame, and Label adds a frame offset to that start to give
 * text or seconds. Both directions take the dropped numbers from droppedPerMinute, so a text read
 * in and printed at offset 0 comes back the same.
 */
#include "outside/editing/EditLabel.h"

#include "outside/editing/EditContent.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Frame numbers each drop-frame minute skips: 2 at 29.97, 4 at 59.94.
int64_t droppedPerMinute(Zb::FrameRate rate)
{
   return Zb::getTicksPerSecond(rate) / 15;
}

} // namespace

EditLabel editLabFrom(int64_t start, int32_t scanMode, Zb::FrameRate rate, bool dropFrame)
{
   EditLabel label;
   label.start_ = start;
   label.rate_ = rate;
   label.scanMode_ = scanMode;
   label.dropFrame_ = dropFrame && Zb::canUseDropFrameTimeCode(rate);
   return label;
}

EditLabel editLabFrom(const LightweightString<char>& timecode, int32_t scanMode, Zb::FrameRate rate, bool dropFrame)
{
   int h = 0, m = 0, s = 0, f = 0;
   char a = 0, b = 0, c = 0;
   const int64_t ticks = Zb::getTicksPerSecond(rate);
   if (ticks == 0 || std::sscanf(timecode.c_str(), "%d%c%d%c%d%c%d", &h, &a, &m, &b, &s, &c, &f) != 7)
      return EditLabel();
   for (const char separator : {a, b, c})
      if (separator != ':' && separator != ';' && separator != '.')
         return EditLabel();
   if (h < 0 || m < 0 || m > 59 || s < 0 || s > 59 || f < 0 || f >= ticks)
      return EditLabel();
   const bool drop = dropFrame && Zb::canUseDropFrameTimeCode(rate);
   const int64_t minutes = int64_t(h) * 60 + m;
   int64_t frames = (minutes * 60 + s) * ticks + f;
   // Every tenth minute drops nothing, hence minutes - minutes / 10. At 29.97, "00:01:00;02" is 1
   // * 60 * 30 + 2 = 1802, less 2 * (1 - 0), giving frame 1800.
   if (drop)
      frames -= droppedPerMinute(rate) * (minutes - minutes / 10);
   return editLabFrom(frames, scanMode, rate, drop);
}

void LabelPoint::removePadding()
{
   uint32_t i = 0;
   while (i < text_.size() && text_[i] == ' ')
      ++i;
   if (i != 0)
      text_ = LightweightString<char>(text_.c_str() + i);
}

LabelPoint Label::get_label_point(int64_t frame) const
{
   const int64_t ticks = Zb::getTicksPerSecond(label_.rate_);
   if (ticks == 0)
      return LabelPoint();
   int64_t count = label_.start_ + frame;
   const bool negative = count < 0;
   // The fields are worked out on the magnitude, since % of a negative count would give negative
   // fields.
   if (negative)
      count = -count;
   if (label_.dropFrame_) {
      // Back from a frame count to drop-frame numbers: every ten minutes hold
      // 10 * 60 * ticks - 9 * dropped frames.
      const int64_t dropped = droppedPerMinute(label_.rate_);
      const int64_t perTen = 600 * ticks - 9 * dropped;
      const int64_t perMinute = 60 * ticks - dropped;
      const int64_t tens = count / perTen;
      const int64_t rest = count % perTen;
      count += 9 * dropped * tens;
      // The first minute of each ten is longer by the dropped numbers, so they come off before
      // dividing. At 29.97, frame 1800 gives (1800 - 2) / 1798 = 1, adds 2 and prints 00:01:00;02;
      // frame 1799 adds nothing and prints 00:00:59;29.
      if (rest > dropped)
         count += dropped * ((rest - dropped) / perMinute);
   }
   const int64_t f = count % ticks;
   const int64_t s = (count / ticks) % 60;
   const int64_t m = (count / (ticks * 60)) % 60;
   const int64_t h = count / (ticks * 3600);
   char text[48];
   std::snprintf(text, sizeof text, "%s%s%02lld:%02lld:%02lld%c%02lld", h < 10 ? " " : "", negative ? "-" : "", (long long)h,
                 (long long)m, (long long)s, label_.dropFrame_ ? ';' : ':', (long long)f);
   return LabelPoint(text);
}

double Label::get_abs_posn(int64_t frame) const
{
   return double(label_.start_ + frame) * Zb::getFrameDuration(label_.rate_);
}

double mPosn_Xlate(double position, const MediumRollIdent&, int32_t, const EditPtr&)
{
   return position;
}
