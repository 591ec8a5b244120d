/*
 * Builds asset records from the server's JSON. Each kind passes Asset its element, the key of its
 * own id and the "asset" block holding the shared asset id, then reads what is particular to it.
 * Absent blocks leave default values instead of stopping construction. A sequence first holds only
 * the ids of its entries; the clip objects are attached later through setSegmentClip.
 */
#include "zbd/Sarn/assets/SarnAsset.h"

#include "zbd/Sarn/server/SarnConversions.h"

#include <cstdio>
#include <string>

namespace ZbSarn {

namespace {

DatabaseID numberOf(const Zb::Ptr<JSON::Element>& element, const char* key)
{
   // A null element, or a key that is missing or not a number, gives a default DatabaseID.
   return element && element->hasNum(key) ? DatabaseID(int32_t(element->getInt(key, -1))) : DatabaseID();
}

} // namespace

Asset::Asset(const Zb::Ptr<JSON::Element>& element, const char* idKey, const Zb::Ptr<JSON::Element>& assetBlock)
   : id_(numberOf(element, idKey)), assetID_(numberOf(assetBlock, "asset_id")), json_(element)
{
}

Clip::Clip(const Zb::Ptr<JSON::Element>& element)
   : Asset(element, "clip_id", element ? element->getChild("asset") : Zb::Ptr<JSON::Element>())
{
   if (!element)
      return;
   // The virtual parent wins when it is a number; the plain parent is only the fallback.
   parentClipID_ = element->hasNum("virtual_parent_clip_id") ? numberOf(element, "virtual_parent_clip_id")
                                                             : numberOf(element, "parent_clip_id");
   const Zb::Ptr<JSON::Element> metadata = element->getChild("metadata");
   if (metadata)
      startLabel_ = Conversions::makeLabel(metadata->getString("timecode_start"));
   const Zb::Ptr<JSON::Element> video = element->getChild("video");
   const Zb::Ptr<JSON::Element> track = video ? video->getChild(0) : Zb::Ptr<JSON::Element>();
   int numerator = 0, denominator = 0;
   // Both numbers are required: "30000/1001" is converted, while "25" matches one field only and
   // leaves the rate to the fallback below.
   if (track && std::sscanf(track->getString("frame_rate").c_str(), "%d/%d", &numerator, &denominator) == 2)
      frameRate_ = Conversions::convertSarnFrameRate(numerator, denominator);
   // Relies on startLabel_ having been read above, so the metadata block must stay ahead of this
   // step.
   if (frameRate_ == Zb::eFrameRateNone)
      frameRate_ = startLabel_.rate_;
}

SequenceBase::SequenceBase(const Zb::Ptr<JSON::Element>& element)
   : Asset(element, "sequence_id", element ? element->getChild("asset") : Zb::Ptr<JSON::Element>())
{
   const Zb::Ptr<JSON::Element> entries = element ? element->getChild("entries") : Zb::Ptr<JSON::Element>();
   if (!entries)
      return;
   // Entries without a clip id are kept as well, so a segment index equals the entry's position in
   // the JSON.
   for (const Zb::Ptr<JSON::Element>& entry : entries->getChildren())
      entries_.push_back({numberOf(entry, "clip_id"), numberOf(entry, "sequence_entry_id"), Zb::Ptr<Clip>()});
}

DatabaseID SequenceBase::getSegmentClipID(int index) const
{
   return inRange(index) ? entries_[std::size_t(index)].clipID : DatabaseID();
}

DatabaseID SequenceBase::getSegmentID(int index) const
{
   return inRange(index) ? entries_[std::size_t(index)].entryID : DatabaseID();
}

Zb::Ptr<Clip> SequenceBase::getSegmentClip(int index) const
{
   return inRange(index) ? entries_[std::size_t(index)].clip : Zb::Ptr<Clip>();
}

void SequenceBase::setSegmentClip(int index, const Zb::Ptr<Clip>& clip)
{
   // A clip whose id differs from the entry's is silently ignored, so an attached clip matches its
   // segment.
   if (inRange(index) && clip && clip->getDatabaseID().id_ == entries_[std::size_t(index)].clipID.id_)
      entries_[std::size_t(index)].clip = clip;
}

int SequenceBase::findSegmentWithID(int32_t entryID) const
{
   for (std::size_t i = 0; i < entries_.size(); ++i)
      if (entries_[i].entryID.id_ == entryID)
         return int(i);
   return -1;
}

// The record proper is nested under "file", so the base keeps that inner element, not the outer
// one, as its JSON.
Document::Document(const Zb::Ptr<JSON::Element>& element)
   : Asset(element ? element->getChild("file") : Zb::Ptr<JSON::Element>(), "file_id",
           element && element->getChild("file") ? element->getChild("file")->getChild("asset") : Zb::Ptr<JSON::Element>())
{
}

Image::Image(const Zb::Ptr<JSON::Element>& element)
   : Asset(element, "image_id", element ? element->getChild("asset") : Zb::Ptr<JSON::Element>())
{
}

} // namespace ZbSarn
