/*
 * Holds the in-memory timeline of an edit: its channels, the segments on each, and its cue points,
 * together with the Edit functions that build and use them. Channels and segments sit in two
 * parallel lists, so an index names the same track in both, and every insertion or clearing must
 * touch the two together. Ids stay with a channel while indexes shift when one is inserted before
 * it. Edit::content() fills the timeline on first use from the track counts, length and markers,
 * and the other Edit functions here reach the channels through it. Where both locks are held, the
 * edit's is taken before the content's.
 */
#include "outside/editing/EditContent.h"

#include <cwchar>

#include "outside/editing/Edit.h"
#include "outside/editing/EditingFiles.h"
#include "outside/utility/StringConversion.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Zb {

// Works from the base rate, so a rate and its fractional variant share one count; a base rate not
// listed gives 0, which getFrameDuration must test before dividing.
uint8_t getTicksPerSecond(FrameRate rate)
{
   switch (getBaseFrameRate(rate)) {
   case eFrameRate24:
      return 24;
   case eFrameRate25:
      return 25;
   case eFrameRate30:
      return 30;
   case eFrameRate50:
      return 50;
   case eFrameRate60:
      return 60;
   case eFrameRate100:
      return 100;
   default:
      return 0;
   }
}

double getFrameDuration(FrameRate rate)
{
   const uint8_t ticks = getTicksPerSecond(rate);
   if (ticks == 0)
      return 0;
   // The three fractional rates run slower than their tick count by 1001/1000. With 30 ticks a
   // frame lasts 1001/30000, about 0.033367 s, instead of 0.033333 s.
   const bool drop = rate == eFrameRate23_976 || rate == eFrameRate29_97 || rate == eFrameRate59_94;
   return drop ? 1001.0 / (ticks * 1000.0) : 1.0 / ticks;
}

} // namespace Zb

// Snaps a time to the nearest whole frame: 1.03 s at 0.04 s a frame is 25.75 frames, which rounds
// to 26 and gives 1.04 s. A resolution of 0, as getFrameDuration returns for a rate without ticks,
// leaves the time as it is and avoids a division by zero; the exact value 1e99 also passes
// through.
double frameRound(double time, double resolution)
{
   if (resolution <= 0 || time == 1e99)
      return time;
   return std::round(time / resolution) * resolution;
}

namespace {

// Type and sub-type must both match; 15 accepts every sub-type, and the combined video and audio
// type accepts either of the two.
bool typeMatches(const EditContent::Channel& channel, int32_t type, int32_t subType)
{
   const bool typeOk = type == eChanAny ||
                       (type == eChanVideoAndAudio && (channel.type == eChanVideo || channel.type == eChanAudio)) ||
                       channel.type == type;
   return typeOk && (subType == 15 || channel.subType == subType);
}

// Times closer than this are one time.
bool sameTime(double a, double b)
{
   return std::fabs(a - b) < 1e-6;
}

} // namespace

eLogType EditContent::getLogType() const
{
   CriticalSectionScope hold(lock_);
   return logType_;
}

void EditContent::setLogType(eLogType type)
{
   CriticalSectionScope hold(lock_);
   logType_ = type;
}

int32_t EditContent::getOriginalMaterial() const
{
   CriticalSectionScope hold(lock_);
   return originalMaterial_;
}

void EditContent::setOriginalMaterial(int32_t value)
{
   CriticalSectionScope hold(lock_);
   originalMaterial_ = value;
}

// Returns the index the channel ended up at. With afterItsType, adding video to V A A inserts at
// 1, giving V V A A, so indexes held for the two sounds are out of date afterwards. Without it the
// channel goes last.
int32_t EditContent::addChan(int32_t type, int32_t subType, double length, bool afterItsType)
{
   CriticalSectionScope hold(lock_);
   Channel channel;
   channel.id = IdStamp::make();
   channel.type = type;
   channel.subType = subType;
   size_t at = channels_.size();
   if (afterItsType) {
      // Video before sound: a first video channel goes to the front.
      at = type == eChanVideo ? 0 : channels_.size();
      // The last channel of the type wins, since each match overwrites the position.
      for (size_t i = 0; i < channels_.size(); ++i)
         if (channels_[i].type == type)
            at = i + 1;
   }
   channels_.insert(channels_.begin() + std::ptrdiff_t(at), channel);
   Segment segment;
   segment.id = IdStamp::make();
   segment.end = length;
   // The same position as in channels_, which keeps the two lists in step. The channel starts with
   // one segment ending at the given length.
   segments_.insert(segments_.begin() + std::ptrdiff_t(at), {segment});
   return int32_t(at);
}

int32_t EditContent::getNumChans() const
{
   CriticalSectionScope hold(lock_);
   return int32_t(channels_.size());
}

std::vector<int32_t> EditContent::getChans(int32_t type, int32_t subType) const
{
   CriticalSectionScope hold(lock_);
   std::vector<int32_t> indexes;
   for (size_t i = 0; i < channels_.size(); ++i)
      if (typeMatches(channels_[i], type, subType))
         indexes.push_back(int32_t(i));
   return indexes;
}

std::vector<IdStamp> EditContent::getChanIds(int32_t type, int32_t subType) const
{
   CriticalSectionScope hold(lock_);
   std::vector<IdStamp> ids;
   for (const Channel& channel : channels_)
      if (typeMatches(channel, type, subType))
         ids.push_back(channel.id);
   return ids;
}

IdStamp EditContent::getId(int32_t index) const
{
   CriticalSectionScope hold(lock_);
   return index >= 0 && size_t(index) < channels_.size() ? channels_[size_t(index)].id : IdStamp();
}

// A null id is refused before the search, so it never matches a channel; -1 means not found.
int32_t EditContent::indexOf(const IdStamp& id) const
{
   CriticalSectionScope hold(lock_);
   if (id.isNull())
      return -1;
   for (size_t i = 0; i < channels_.size(); ++i)
      if (channels_[i].id == id)
         return int32_t(i);
   return -1;
}

int32_t EditContent::getChanType(const IdStamp& id) const
{
   const int32_t index = indexOf(id);
   CriticalSectionScope hold(lock_);
   return index < 0 ? 0 : channels_[size_t(index)].type;
}

// No match gives 0x8000, which is positive (32768), so a caller can't detect it by testing for a
// negative index.
int32_t EditContent::getFirstChan(int32_t type, int32_t subType) const
{
   const std::vector<int32_t> indexes = getChans(type, subType);
   return indexes.empty() ? 0x8000 : indexes.front();
}

// Counts the channels of the same type that stand before this one: in V A A the last channel has
// index 2 but is number 1 within its type. The result is zero-based, and -1 for an unknown id.
int32_t EditContent::getIndexWithinType(const IdStamp& id) const
{
   const int32_t index = indexOf(id);
   CriticalSectionScope hold(lock_);
   if (index < 0)
      return -1;
   int32_t within = 0;
   for (int32_t i = 0; i < index; ++i)
      if (channels_[size_t(i)].type == channels_[size_t(index)].type)
         ++within;
   return within;
}

// Each call takes a new group number, so a channel that was already grouped leaves its old group
// rather than merging the two. Indexes out of range are skipped.
void EditContent::groupChans(const std::vector<int32_t>& indexes)
{
   CriticalSectionScope hold(lock_);
   const int32_t group = nextGroup_++;
   for (int32_t index : indexes)
      if (index >= 0 && size_t(index) < channels_.size())
         channels_[size_t(index)].group = group;
}

// Group 0 means ungrouped, so such a channel is returned alone instead of with every other
// ungrouped one. An unknown id gives an empty list.
std::vector<IdStamp> EditContent::getGroupContainingChan(const IdStamp& id) const
{
   const int32_t index = indexOf(id);
   CriticalSectionScope hold(lock_);
   if (index < 0)
      return {};
   const int32_t group = channels_[size_t(index)].group;
   if (group == 0)
      return {id};
   std::vector<IdStamp> ids;
   for (const Channel& channel : channels_)
      if (channel.group == group)
         ids.push_back(channel.id);
   return ids;
}

namespace {

// Finds the n-th sound channel, counting sound only: in V A A, 1 gives the channel at index 2. The
// counter advances only on sound channels because the type test comes first in the condition. A
// negative or too large number gives null. Being a template, it serves const and non-const callers
// alike.
template <class Channels>
auto* audioAt(Channels& channels, int32_t indexWithinAudio)
{
   int32_t n = 0;
   for (auto& channel : channels)
      if (channel.type == eChanAudio && n++ == indexWithinAudio)
         return &channel;
   return static_cast<decltype(&channels.front())>(nullptr);
}

} // namespace

void EditContent::setMute(int32_t indexWithinAudio, bool mute)
{
   CriticalSectionScope hold(lock_);
   if (Channel* channel = audioAt(channels_, indexWithinAudio))
      channel->mute = mute;
}

void EditContent::setSolo(int32_t indexWithinAudio, bool solo)
{
   CriticalSectionScope hold(lock_);
   if (Channel* channel = audioAt(channels_, indexWithinAudio))
      channel->solo = solo;
}

bool EditContent::getMute(int32_t indexWithinAudio) const
{
   CriticalSectionScope hold(lock_);
   const Channel* channel = audioAt(channels_, indexWithinAudio);
   return channel && channel->mute;
}

bool EditContent::getSolo(int32_t indexWithinAudio) const
{
   CriticalSectionScope hold(lock_);
   const Channel* channel = audioAt(channels_, indexWithinAudio);
   return channel && channel->solo;
}

// Both lists go together, as they share indexes; cue points are kept.
void EditContent::removeChans()
{
   CriticalSectionScope hold(lock_);
   channels_.clear();
   segments_.clear();
}

// Cuts every channel at the time. A time outside a segment, on its end, or within a millionth of a
// second of its start leaves that segment whole, so repeating a cut adds nothing.
void EditContent::addCut(double time)
{
   CriticalSectionScope hold(lock_);
   for (std::vector<Segment>& track : segments_) {
      for (size_t i = 0; i < track.size(); ++i) {
         if (time > track[i].start && time < track[i].end && !sameTime(time, track[i].start)) {
            Segment after = track[i];
            after.id = IdStamp::make();
            after.start = time;
            // The source position moves on by the timeline distance times the speed: a segment
            // from 0 to 10 s at speed 2 with source start 100, cut at 4 s, gives a second part
            // starting at source 108, where the first part now ends.
            after.sourceStart = track[i].sourceStart + track[i].speed * (time - track[i].start);
            track[i].end = time;
            track[i].sourceEnd = after.sourceStart;
            track.insert(track.begin() + long(i) + 1, after);
            // At most one cut per channel; going on would also walk a list that has just grown.
            break;
         }
      }
   }
}

std::vector<EditContent::Segment> EditContent::getSegments(int32_t index) const
{
   CriticalSectionScope hold(lock_);
   return index >= 0 && size_t(index) < segments_.size() ? segments_[size_t(index)] : std::vector<Segment>();
}

// Replaces the whole list in the order given, without sorting. Segments that bring an id keep it,
// and only those with a null id get a new one.
void EditContent::setSegments(int32_t index, const std::vector<Segment>& segments)
{
   CriticalSectionScope hold(lock_);
   if (index < 0 || size_t(index) >= segments_.size())
      return;
   std::vector<Segment>& track = segments_[size_t(index)];
   track = segments;
   for (Segment& segment : track)
      if (segment.id.isNull())
         segment.id = IdStamp::make();
}

void EditContent::setSegmentActive(int32_t index, const IdStamp& segment, bool active)
{
   CriticalSectionScope hold(lock_);
   if (index < 0 || size_t(index) >= segments_.size())
      return;
   for (Segment& s : segments_[size_t(index)])
      if (s.id == segment)
         s.active = active;
}

int32_t EditContent::getNumCuePoints() const
{
   CriticalSectionScope hold(lock_);
   return int32_t(cues_.size());
}

EditContent::CuePoint EditContent::getCuePoint(int32_t index) const
{
   CriticalSectionScope hold(lock_);
   return index >= 0 && size_t(index) < cues_.size() ? cues_[size_t(index)] : CuePoint();
}

// Matches within a millionth of a second and returns the first such point, or -1.
int32_t EditContent::findCue(double time) const
{
   CriticalSectionScope hold(lock_);
   for (size_t i = 0; i < cues_.size(); ++i)
      if (sameTime(cues_[i].time, time))
         return int32_t(i);
   return -1;
}

void EditContent::addCue(double time)
{
   CriticalSectionScope hold(lock_);
   CuePoint cue;
   cue.id = IdStamp::make();
   cue.time = time;
   // Keeps the points sorted by time; one with an equal time goes in front of the existing one.
   // Duplicates are not refused here, so a caller that wants none asks findCue first.
   const auto at = std::lower_bound(cues_.begin(), cues_.end(), time, [](const CuePoint& c, double t) { return c.time < t; });
   cues_.insert(at, cue);
}

void EditContent::deleteCue(int32_t index)
{
   CriticalSectionScope hold(lock_);
   if (index >= 0 && size_t(index) < cues_.size())
      cues_.erase(cues_.begin() + index);
}

void EditContent::deleteAllCues()
{
   CriticalSectionScope hold(lock_);
   cues_.clear();
}

// Edit's engine content -------------------------------------------------------------------------

int32_t Edit::getNumChans(int32_t type) const
{
   return int32_t(content().getChans(type, 15).size());
}

bool Edit::chanValid(int32_t channel, int32_t type) const
{
   const std::vector<int32_t> chans = content().getChans(type, 15);
   return std::find(chans.begin(), chans.end(), channel) != chans.end();
}

void Edit::addChans(int32_t type, int32_t count, const IdStamp&, bool, double length)
{
   if ((type != eChanVideo && type != eChanAudio) || count <= 0)
      return;
   // Must come before the track counts change: the first call builds channels from those counts.
   // With 1 video track and 2 to add, raising the count first would build 3 and then add 2 more.
   EditContent& c = content();
   CriticalSectionScope hold(lock_);
   for (int32_t i = 0; i < count; ++i)
      c.addChan(type, 0, length < 0 ? length_ : length, true);
   (type == eChanVideo ? videoTracks_ : audioTracks_) += count;
   store();
}

// With a length of 8 s, segments 0-5, 5-9 and 9-12 become 0-5 and 5-8; a lone 0-5 becomes 0-8.
bool Edit::verifyClipLength()
{
   EditContent& c = content();
   const double length = getLength();
   bool changed = false;
   for (int32_t index = 0; index < c.getNumChans(); ++index) {
      std::vector<EditContent::Segment> segments = c.getSegments(index);
      const size_t before = segments.size();
      // A segment starting at 0 stays even when the length is 0, so the channel keeps something to
      // adjust.
      std::erase_if(segments, [&](const EditContent::Segment& segment) { return segment.start >= length && segment.start > 0; });
      if (segments.empty() || (segments.size() == before && segments.back().end == length))
         continue;
      segments.back().end = length;
      // getSegments gave a copy, so the changed list has to be put back.
      c.setSegments(index, segments);
      changed = true;
   }
   return changed;
}

EditContent& Edit::content() const
{
   CriticalSectionScope hold(lock_);
   // The build happens once; later changes to the track counts don't add channels by themselves,
   // which is why addChans updates both.
   if (!contentMade_) {
      contentMade_ = true;
      for (int32_t i = 0; i < videoTracks_; ++i)
         content_.addChan(eChanVideo, 0, length_);
      for (int32_t i = 0; i < audioTracks_; ++i)
         content_.addChan(eChanAudio, 0, length_);
      // Its cue points are the markers it keeps: those a viewer added stay after a restart.
      for (const Cue& cue : cueList_.kept())
         if ((cue.getFlags() & Cue::eMarker) && cue.getTime() != Cue::kUnsetTime && content_.findCue(cue.getTime()) < 0)
            content_.addCue(cue.getTime());
   }
   return content_;
}

double Edit::getCelResolution() const
{
   return Zb::getFrameDuration(getSourceFrameRate());
}

bool Edit::writeToFile(const LightweightString<wchar_t>& path, int32_t) const
{
   // The edit's own file form: a copy written where the engine keeps its edits (a rebuilt
   // sequence taking an old one's place) reads back as an edit.
   if (path.empty())
      return false;
   Zb::Ptr<Edit> copy(new Edit(cookie_));
   copy->copyFrom(*this);
   // copyFrom leaves the file out, so the target is set on the copy alone and this edit goes on
   // using its own file.
   copy->file_ = path;
   return copy->store();
}

void Edit::getChans(std::vector<IdStamp>& channels, int32_t kind, int32_t subType) const
{
   channels = content().getChanIds(kind, subType);
}

LightweightString<wchar_t> Edit::getChanDisplayName(const IdStamp& channel, bool full) const
{
   const EditContent& c = content();
   if (c.indexOf(channel) < 0)
      return {};
   const bool audio = c.getChanType(channel) == eChanAudio;
   wchar_t name[32];
   // %ls names a wide string on every platform, while the meaning of %s in wide formats varies.
   // The number is the zero-based position plus one, so the first sound track reads "A1" or "Audio
   // 1".
   swprintf(name, 32, L"%ls%d", full ? (audio ? L"Audio " : L"Video ") : (audio ? L"A" : L"V"),
            c.getIndexWithinType(channel) + 1);
   return name;
}
