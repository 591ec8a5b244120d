/*
 * Lists which parts of which clips a sequence shows. The constructor does all the work: it walks
 * the tracks, drops the segments that do not count, and passes each remaining source range through
 * getSafeClipRegion before storing it. Clips are opened through EditManager, once to learn their
 * type and again to learn their length.
 */
#include "outside/editing/ClipUsageDetector.h"

#include "outside/editing/DeepCelIterator.h"
#include "outside/editing/Edit.h"
#include "outside/editing/EditContent.h"
#include "outside/editing/EditManager.h"

#include <algorithm>

namespace {

constexpr double kWhole = 1e99;

bool isClip(const Cookie& material)
{
   if (material.kind() != Cookie::eEdit)
      return false;
   // The cookie's kind does not tell a clip from other edits, so the edit is opened and its log
   // type decides.
   const EditPtr edit = EditManager::openEdit(material);
   if (!edit)
      return false;
   const eLogType type = edit->getLogType();
   return type == eLogClip || type == eLogDocument;
}

} // namespace

ClipUsageDetector::ClipUsageDetector(const Cookie& sequence, double handle, int /*flags*/)
{
   const EditPtr edit = EditManager::openEdit(sequence);
   if (!edit)
      return;
   const EditContent& content = edit->content();
   for (int32_t track = 0, tracks = content.getNumChans(); track < tracks; ++track)
      for (const EditContent::Segment& segment : content.getSegments(track)) {
         VUtr cel;
         cel.material = segment.material;
         // The cheap tests come first, because isClip opens the material's edit.
         if (!segment.active || cel.isFiller() || !isClip(segment.material))
            continue;
         const std::pair<double, double> region =
            getSafeClipRegion(segment.material, {segment.sourceStart, segment.sourceEnd}, handle);
         references_.push_back(AssetReference{segment.material, NumRange(region.first, region.second)});
      }
}

std::pair<double, double> ClipUsageDetector::getSafeClipRegion(const Cookie& clip, const std::pair<double, double>& range, double handle)
{
   const EditPtr edit = EditManager::openEdit(clip);
   const double length = edit ? edit->getLength() : 0;
   // Both ends must carry the mark. The handle is not applied here, and without a known length the
   // marks come back unchanged.
   if (range.first >= kWhole && range.second >= kWhole)
      return length > 0 ? std::pair<double, double>(0, length) : range;
   // A reversed range is put in order before it is widened: 8 to 5 with a handle of 1 becomes 4 to
   // 9, which a clip of length 8.5 cuts to 4 to 8.5. Without a length nothing is cut, so the start
   // may fall below zero.
   double in = std::min(range.first, range.second) - handle;
   double out = std::max(range.first, range.second) + handle;
   if (length > 0) {
      in = std::clamp(in, 0.0, length);
      out = std::clamp(out, 0.0, length);
   }
   return {in, out};
}
