#pragma once

#include "OS/ZbExport.h"
#include "Zb/CriticalSection.h"
#include "misc/IdStamp.h"
#include "outside/editing/Cue.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

// The markers of an edit, in the order added, each under a stamp of its own; the edit keeps
// them in its file. Safe from any thread: readers get copies and writers change a cue under
// the list's lock, so no caller holds a cue that another thread may move or remove. After
// every change the change handler runs on the changing thread, with no lock of the list held.
class EDITING_API CueList
{
public:
   // Set once, by the list's owner, before the list is shared.
   void setChangeHandler(std::function<void()> handler) { changed_ = std::move(handler); }
   // The cues in order as the last change left them. Read under a lock held for nothing else,
   // so an owner may read them with its own lock held while modifyCuePoint's change, run
   // under the list's lock, takes that lock.
   std::vector<Cue> kept() const;

   // The number of cues (kind: the engine's cue kind; every kind counts here).
   int32_t getNumCuePoints(int32_t kind) const;
   // A copy of the cue at index; none outside the list.
   std::optional<Cue> getCuePoint(int32_t index, int32_t kind) const;
   // A copy of the cue of a stamp; none when the list has no such cue.
   std::optional<Cue> getCuePoint(const IdStamp& id) const;
   IdStamp getCueID(int32_t index) const;
   // Every cue with its stamp, in order, copied at one moment.
   std::vector<std::pair<IdStamp, Cue>> snapshot() const;
   // Runs change on the cue of the stamp under the list's lock; false when there is none.
   // change must not call back into the list.
   bool modifyCuePoint(const IdStamp& id, const std::function<void(Cue&)>& change);
   // Adds a copy of the cue; answers its stamp.
   IdStamp addCue(const Cue& cue);
   // False when the list has no cue of that stamp.
   bool removeCue(const IdStamp& id);
   // Removes the cue at index; false outside the list.
   bool deleteCuePoint(int32_t index);
   // Removes every cue the filter passes (kind: the engine's cue kind; -1 every kind);
   // whether any was removed. A filter that asks for no flag selects nothing here, so an
   // unknown kind of marker never empties the list.
   bool deleteMatchingCues(const class CueFilter& filter, int32_t kind);
   // Orders the cues by time (unset times last); cues of equal time keep their order.
   void sort();

private:
   struct Entry
   {
      IdStamp id;
      Cue cue;
   };
   // Copies the cues for kept(); called with lock_ held.
   void keep();
   // Runs the change handler; called with lock_ released.
   void changed() const;

   mutable CriticalSection lock_;
   std::vector<Entry> cues_;
   mutable std::mutex keptLock_;
   std::vector<Cue> kept_;
   std::function<void()> changed_;
};

// Admits cues by their name and flags: a cue passes when its name holds the text (any when
// empty), it has every flag of `include` (or, with anyOf, one of them) and none of `exclude`.
class EDITING_API CueFilter
{
public:
   CueFilter(const LightweightString<wchar_t>& text, uint32_t include, uint32_t exclude, bool anyOf);
   bool passes(const Cue& cue) const;
   // The flags a cue must have; 0 when the filter asks for none.
   uint32_t includes() const { return include_; }

private:
   LightweightString<wchar_t> text_;
   uint32_t include_;
   uint32_t exclude_;
   bool anyOf_;
};
