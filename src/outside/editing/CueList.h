#pragma once

#include "OS/ZbExport.h"
#include "Zb/CriticalSection.h"
#include "misc/IdStamp.h"
#include "outside/editing/Cue.h"

#include <cstdint>
#include <vector>

// The markers of an edit, in the order added, each under a stamp of its own. Kept in memory
// with the edit. Safe from any thread; a pointer to a cue stays valid until that cue is
// removed or the list changes shape (add, remove).
class EDITING_API CueList
{
public:
   // The number of cues (kind: the engine's cue kind; every kind counts here).
   int32_t getNumCuePoints(int32_t kind) const;
   // The cue at index; null outside the list.
   Cue* getCuePoint(int32_t index, int32_t kind);
   const Cue* getCuePoint(int32_t index, int32_t kind) const;
   // The cue of a stamp; null when the list has none.
   Cue* getCuePoint(const IdStamp& id);
   IdStamp getCueID(int32_t index) const;
   // Adds a copy of the cue; answers its stamp.
   IdStamp addCue(const Cue& cue);
   // False when the list has no cue of that stamp.
   bool removeCue(const IdStamp& id);

private:
   struct Entry
   {
      IdStamp id;
      Cue cue;
   };
   mutable CriticalSection lock_;
   std::vector<Entry> cues_;
};

// Admits cues by their name and flags: a cue passes when its name holds the text (any when
// empty), it has every flag of `include` (or, with anyOf, one of them) and none of `exclude`.
class EDITING_API CueFilter
{
public:
   CueFilter(const LightweightString<wchar_t>& text, uint32_t include, uint32_t exclude, bool anyOf);
   bool passes(const Cue& cue) const;

private:
   LightweightString<wchar_t> text_;
   uint32_t include_;
   uint32_t exclude_;
   bool anyOf_;
};
