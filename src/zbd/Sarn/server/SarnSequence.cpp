/*
 * Turns the JSON of a sequence record into entries that name their clips by id, and answers for
 * the range each entry takes from its clip. Construction leaves the entries without clip records.
 * The server's fetch later hands each one to setSegmentClip(), which also raises the track counts
 * and may supply the frame rate, so regions are meaningful only after that step. The lookups by
 * index check it with inRange() first and return a default or (-1, -1) outside it.
 */
#include "zbd/Sarn/server/SarnSequence.h"

#include "outside/utility/StringConversion.h"
#include "outside/utility/URIBuilder.h"
#include "zbd/Sarn/server/SarnConversions.h"
#include "zbd/Sarn/server/SarnServer.h"

#include <algorithm>
#include <cmath>

namespace ZbSarn {

namespace {

// value rounded to the nearest multiple of quantum.
double roundTo(double value, double quantum)
{
   // With a quantum of 0.04, 0.05 is 1.25 quanta, rounds to 1 and gives 0.04. A quantum of zero or
   // less returns the value unrounded, which also avoids dividing by zero.
   return quantum > 0 ? std::round(value / quantum) * quantum : value;
}

} // namespace

// The sequence keeps its fields in the sequence part; the base reads the "asset" block,
// name, rate, entries and blobs.
SequenceBase::SequenceBase(const Zb::Ptr<JSON::Element>& element) : Asset(element)
{
   id_ = numberOr(element, "sequence_id", -1);
   if (!element)
      return;
   const LightweightString<wchar_t> thumbnail = element->getWString("thumbnail_path");
   // The record holds a path relative to the stored files end point. Without one the URL stays
   // empty, so a caller can tell that there is no thumbnail.
   if (!thumbnail.empty())
      thumbnailURL_ = URIBuilder::join(Server::getEndPoint(eStoredFiles), thumbnail);
   name_ = element->getWString("name");
   frameRate_ = Conversions::convertSarnFrameRate(element->getString("video_frame_rate"));
   created_ = lastModified_;
   const struct
   {
      const char* name;
      RemoteFileBlob::eType type;
      const char* time;
   } blobs[] = {{"aaf", RemoteFileBlob::eAAF, "aaf_write_time"},
                {"qorv_edit", RemoteFileBlob::eShared, "qorv_editwrite_time"},
                {"xml", RemoteFileBlob::eXML, "xml_write_time"}};
   for (const auto& blob : blobs)
      addBlob(RemoteFileBlob(element->getWString(blob.name), blob.type,
                             Conversions::parseSarnDateString(element->getString(blob.time))));
   if (!name_.empty())
      addLogAttribute(1, toUTF8(name_));
   if (const Zb::Ptr<JSON::Element> entries = element->getChild("entries")) {
      for (const Zb::Ptr<JSON::Element>& entry : entries->getChildren()) {
         ClipReference reference;
         reference.clipID = numberOr(entry, "clip_id", -1);
         reference.start = int32_t(Conversions::makeLabel(entry->getString("start")).start_);
         // The record's end label names the last frame included, while the entry keeps an
         // exclusive end. Labels at frames 100 and 149 become [100, 150), which is 50 frames.
         reference.end = int32_t(Conversions::makeLabel(entry->getString("end")).start_) + 1;
         reference.entryID = numberOr(entry, "sequence_entry_id", -1);
         entries_.push_back(reference);
      }
   }
}

LightweightString<wchar_t> SequenceBase::makePersistableID() const
{
   return makePersistableID(unsigned(id_.id_), unsigned(assetID_.id_));
}

LightweightString<wchar_t> SequenceBase::makePersistableID(unsigned int id, unsigned int asset)
{
   return makeIdAssetID(id, asset);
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

std::pair<double, double> SequenceBase::getSegmentClipRegion(int index) const
{
   const Zb::Ptr<Clip> clip = getSegmentClip(index);
   if (!clip || frameRate_ == Zb::eFrameRateNone)
      return {-1, -1};
   // Entry positions are label frames, so the clip's own first label frame is subtracted to get an
   // offset into the clip. With the entry [100, 150), a clip starting at 90 and both rates at 25
   // fps, the offsets 10 and 60 give 0.4 and 2.4 seconds. Both ends are then rounded to whole
   // sequence frames, which matters when the two rates differ.
   const ClipReference& entry = entries_[std::size_t(index)];
   const double clipFrame = Conversions::frameDuration(clip->getFrameRate());
   const double sequenceFrame = Conversions::frameDuration(frameRate_);
   const int64_t first = clip->getInOutLabel().start_;
   const double start = roundTo(double(entry.start - first) * clipFrame, sequenceFrame);
   const double end = roundTo(double(entry.end - first) * clipFrame, sequenceFrame);
   return {std::min(start, end), std::max(start, end)};
}

int SequenceBase::findSegmentWithID(int32_t entryID) const
{
   for (int i = 0; i < int(getNumSegments()); ++i)
      if (entries_[std::size_t(i)].entryID.id_ == entryID)
         return i;
   return -1;
}

void SequenceBase::setSegmentClip(int index, const Zb::Ptr<Clip>& clip)
{
   // A clip with another id is refused, so an entry can't end up showing a record it doesn't refer
   // to.
   if (!inRange(index) || !clip || clip->getDatabaseID().id_ != entries_[std::size_t(index)].clipID.id_)
      return;
   entries_[std::size_t(index)].clip = clip;
   // A record without a usable rate takes it from an attached clip that has picture tracks; a
   // sound-only clip doesn't decide it. Once a rate is known, later clips leave it alone.
   if (clip->getNumVideoTracks() != 0 && frameRate_ == Zb::eFrameRateNone)
      frameRate_ = clip->getFrameRate();
   numVideoTracks_ = std::max(numVideoTracks_, clip->getNumVideoTracks());
   numAudioTracks_ = std::max(numAudioTracks_, clip->getNumAudioTracks());
}

Sequence::Sequence(const Zb::Ptr<JSON::Element>& element) : SequenceBase(element)
{
   if (!element)
      return;
   const Zb::Ptr<JSON::Element> owner = element->getChild("owner");
   // The owner's name may sit in a nested "owner" object or directly in the record; the nested one
   // wins when present.
   ownerName_ = owner ? owner->getWString("owner_name") : element->getWString("owner_name");
   proxyPath_ = element->getWString("proxy_path");
   startEndLabel_ = Conversions::makeLabel(element->getString("start_timecode"), element->getString("end_timecode"));
}

} // namespace ZbSarn
