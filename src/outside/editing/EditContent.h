#pragma once

#include "OS/ZbExport.h"
#include "Zb/CriticalSection.h"
#include "misc/IdStamp.h"
#include "outside/editing/FrameRate.h"
#include "outside/editing/LogType.h"
#include "outside/utility/Cookie.h"

#include <cstdint>
#include <vector>

namespace Zb {
// Frames per second of a rate, as the engine counts them (the 1001 rates count as their
// whole-number rate); 0 for no rate.
EDITING_API uint8_t getTicksPerSecond(FrameRate rate);
// The duration of one frame in seconds; 0 for no rate.
EDITING_API double getFrameDuration(FrameRate rate);
} // namespace Zb

// The nearest whole multiple of resolution to time; time itself for a resolution of 0 or an
// unset time (1e99).
EDITING_API double frameRound(double time, double resolution);

// Channel types of the engine: 1 video, 2 audio; 3 and 127 stand for both in queries.
enum EditChanType : int32_t
{
   eChanVideo = 1,
   eChanAudio = 2,
   eChanVideoAndAudio = 3,
   eChanAny = 127
};

// The tracks, segments, cues and audio mix of an edit, as the editing commands see them.
// Kept in memory with the edit (the edit's file holds its shape only). Safe from any thread.
class EDITING_API EditContent
{
public:
   // Sub-types of video tracks: 0 picture, 8 effects; 15 in queries means any sub-type.
   struct Channel
   {
      IdStamp id;
      int32_t type = eChanVideo;
      int32_t subType = 0;
      int32_t group = 0; // channels with the same non-zero group move together
      bool mute = false;
      bool solo = false;
   };
   // One segment of a track: [start, end) in seconds on the edit, showing [sourceStart,
   // sourceEnd) of its material at speed source seconds per edit second. A segment whose
   // material cookie's second word is 647 is filler (a gap).
   struct Segment
   {
      IdStamp id;
      double start = 0;
      double end = 0;
      bool active = true;
      Cookie material;
      double sourceStart = 0;
      double sourceEnd = 0;
      float speed = 1;
   };
   struct CuePoint
   {
      IdStamp id;
      double time = 0;
   };

   eLogType getLogType() const;
   void setLogType(eLogType type);
   // Non-zero for original material (a clip of recorded media).
   int32_t getOriginalMaterial() const;
   void setOriginalMaterial(int32_t value);

   // Tracks ------------------------------------------------------------------------------------
   // Adds a track (one segment over [0, length]) and answers its index: after every track,
   // or with afterItsType after the last track of its type (a first video track goes first).
   int32_t addChan(int32_t type, int32_t subType, double length, bool afterItsType = false);
   int32_t getNumChans() const;
   // Indexes of the tracks of a type and sub-type, in order.
   std::vector<int32_t> getChans(int32_t type, int32_t subType) const;
   std::vector<IdStamp> getChanIds(int32_t type, int32_t subType) const;
   // The id of the track at index; the null stamp outside the tracks.
   IdStamp getId(int32_t index) const;
   // The index of a track; -1 when the edit has none of that id.
   int32_t indexOf(const IdStamp& id) const;
   // The type of a track; 0 for none.
   int32_t getChanType(const IdStamp& id) const;
   // The index of the first track of a type and sub-type; 0x8000 for none.
   int32_t getFirstChan(int32_t type, int32_t subType) const;
   // The position of a track among the tracks of its type.
   int32_t getIndexWithinType(const IdStamp& id) const;
   // Groups the tracks (a stereo pair); ungrouped tracks form a group of their own.
   void groupChans(const std::vector<int32_t>& indexes);
   // The tracks grouped with id, id first when alone; empty for no such track.
   std::vector<IdStamp> getGroupContainingChan(const IdStamp& id) const;
   void setMute(int32_t indexWithinAudio, bool mute);
   void setSolo(int32_t indexWithinAudio, bool solo);
   bool getMute(int32_t indexWithinAudio) const;
   bool getSolo(int32_t indexWithinAudio) const;
   void removeChans();

   // Segments ------------------------------------------------------------------------------------
   // Cuts every track at time.
   void addCut(double time);
   std::vector<Segment> getSegments(int32_t index) const;
   // Replaces the segments of the track at index (segments without an id get one).
   void setSegments(int32_t index, const std::vector<Segment>& segments);
   void setSegmentActive(int32_t index, const IdStamp& segment, bool active);

   // Cues ---------------------------------------------------------------------------------------
   int32_t getNumCuePoints() const;
   CuePoint getCuePoint(int32_t index) const;
   // The index of the cue at time; -1 when none is there.
   int32_t findCue(double time) const;
   void addCue(double time);
   void deleteCue(int32_t index);
   void deleteAllCues();

private:
   mutable CriticalSection lock_;
   eLogType logType_ = eLogClip;
   int32_t originalMaterial_ = 0;
   int32_t nextGroup_ = 1;
   std::vector<Channel> channels_;
   std::vector<std::vector<Segment>> segments_;
   std::vector<CuePoint> cues_;
};
