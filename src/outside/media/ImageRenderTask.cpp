/*
 * Draws a still as one flat colour with a progress bar, straight into a surface the task keeps.
 * The constructor stores the view and the wanted size; renderStill then settles the size, asks
 * pictureAt for the colour and fills the pixels row by row. Nothing is drawn before renderStill,
 * so getSurface is useful after it.
 */
#include "outside/media/ImageRenderTask.h"

#include "outside/editing/EditContent.h"

#include <algorithm>
#include <cmath>

namespace {

// Filler (a gap) is material whose number is this.
constexpr uint64_t kFillerMaterial = 647;

bool drawable(int32_t width, int32_t height)
{
   return width > 0 && height > 0 && width <= ImageRenderTask::kLargestSide && height <= ImageRenderTask::kLargestSide;
}

// An opaque colour of a cookie (blue, green, red, alpha), never black.
uint32_t colourOf(const Cookie& cookie)
{
   // The kind is mixed in with the number, so cookies that share a number but differ in kind can
   // get different colours.
   uint64_t h = cookie.number() * 0x9E3779B97F4A7C15ull ^ uint64_t(uint8_t(cookie.kind()));
   h ^= h >> 29;
   // The mask keeps each colour byte within 0x00 to 0x7F; adding 0x40 gives 0x40 to 0xBF, so no
   // byte carries into the next and alpha stays 0xFF.
   return uint32_t(h & 0x7F7F7F) + 0x404040u + 0xFF000000u;
}

// What the top picture track shows at time: its colour, or black.
uint32_t pictureAt(const Edit& edit, double time)
{
   const EditContent& content = edit.content();
   const std::vector<int32_t> pictures = content.getChans(eChanVideo, 0);
   if (pictures.empty())
      return 0xFF000000u;
   for (const EditContent::Segment& segment : content.getSegments(pictures.front())) {
      // A segment includes its start but not its end, so at a cut the later segment is the one
      // shown.
      if (time < segment.start || time >= segment.end)
         continue;
      if (!segment.active || segment.material.number() == kFillerMaterial)
         break;
      return colourOf(segment.material.isNull() ? edit.getCookie() : segment.material);
   }
   return 0xFF000000u;
}

} // namespace

EditGraphIterator ImageRenderTask::makeIterator(const EditPtr& edit, int32_t channel, double time)
{
   return EditGraphIterator(edit, channel, time, 0);
}

ImageRenderTask::ImageRenderTask(const EditGraphIterator& view, int32_t width, int32_t height)
   : view_(view), width_(width), height_(height)
{
}

bool ImageRenderTask::renderStill()
{
   // Dropping the earlier still first means a call that finds no edit cannot leave an old picture
   // behind.
   surface_ = Zb::Image::Surface();
   const EditPtr& edit = view_.getEdit();
   if (!edit)
      return false;
   int32_t width = width_;
   int32_t height = height_;
   if (width == -1 && height == -1) {
      const VideoMetadata video = edit->getVideoMetadata();
      // The cap keeps a huge unsigned size from turning negative in the cast; drawable then
      // refuses it as too large.
      width = int32_t(std::min<uint32_t>(video.width, INT32_MAX));
      height = int32_t(std::min<uint32_t>(video.height, INT32_MAX));
   }
   // One bad side replaces both, so 5000 x 100 becomes 320 x 180 rather than a mix.
   if (!drawable(width, height)) {
      width = kDefaultWidth;
      height = kDefaultHeight;
   }
   const uint32_t rowBytes = uint32_t(width) * 4;
   if (!surface_.init(uint32_t(width), uint32_t(height), 0, true, 8, 32, rowBytes))
      return false;
   auto* pixels = static_cast<uint8_t*>(surface_.getDataRep()->getBuffer());
   const double time = view_.getTime();
   const uint32_t picture = pictureAt(*edit.get(), time);
   const double length = edit->getLength();
   // An edit of no length or a time that isn't finite counts as 0, which avoids a bad division and
   // draws no bar. Time 5 in a length of 20 gives 0.25, or 80 white pixels of 320.
   const double done = length > 0 && std::isfinite(time) ? std::clamp(time / length, 0.0, 1.0) : 0.0;
   const int32_t barWidth = int32_t(std::lround(done * width));
   // At least one row is kept for the bar when the height is under 16; a height of 180 gives 11
   // rows, from row 169.
   const int32_t barTop = height - std::max(1, height / 16);
   for (int32_t y = 0; y < height; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(pixels + size_t(y) * rowBytes);
      for (int32_t x = 0; x < width; ++x)
         row[x] = y >= barTop && x < barWidth ? 0xFFFFFFFFu : picture;
   }
   return true;
}
