#pragma once

#include "OS/LightweightString.h"
#include "misc/Identified.h"
#include "outside/editing/LogAttribute.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

// One change made to an edit, as the engine reports it to those who may refuse it.
class EditModification
{
public:
   enum eKind : int32_t
   {
      eNone = 0,
      eContentChange = 1, // the edit's tracks or segments: what it shows
      eNameChange = 2,
      eLogAttributeChange = 3,
      eHiddenChange = 10, // never published
      eMarkerChange = 17,
      eMediaStatusChange = 23,
      eOwnerChange = 24,
      ePublish = 26 // the item is to be published as an item
   };
   // Sub-types of marker changes.
   enum eMarkerChangeType : int32_t
   {
      eMarkerAdded = 1,
      eMarkerRemoved = 2,
      eMarkerChanged = 3
   };

   explicit EditModification(int32_t kind = eNone, LogAttribute::eType attribute = LogAttribute::eNoType)
      : kind_(kind), attribute_(attribute)
   {
   }
   // A change of a sub-type, about one cue (the null stamp: none in particular).
   EditModification(int32_t kind, int32_t subType, const IdStamp& cue) : kind_(kind), subType_(subType), cue_(cue) {}
   // A change of a sub-type at a time of the edit (a marker's, for a marker change).
   EditModification(int32_t kind, int32_t subType, const IdStamp& cue, double time)
      : kind_(kind), subType_(subType), cue_(cue), time_(time)
   {
   }

   int32_t getKind() const { return kind_; }
   int32_t getSubType() const { return subType_; }
   // The attribute a log-attribute change is about.
   LogAttribute::eType getAttributeType() const { return attribute_; }
   // The cue a marker change is about.
   const IdStamp& getCueID() const { return cue_; }
   // The time of the edit the change is at; 1e99 when it is at none.
   double getTime() const { return time_; }

private:
   int32_t kind_;
   LogAttribute::eType attribute_ = LogAttribute::eNoType;
   int32_t subType_ = 0;
   IdStamp cue_;
   double time_ = 1e99;
};

// The changes of one modification of an edit, in the order made.
class EditModifications
{
public:
   EditModifications() = default;
   EditModifications(std::initializer_list<EditModification> changes) : changes_(changes) {}

   void add(const EditModification& change) { changes_.push_back(change); }
   // The tag of the code that made the changes ("Sarn" for the server's own); empty for the
   // user's.
   const LightweightString<char>& getOrigin() const { return origin_; }
   void setOrigin(const LightweightString<char>& origin) { origin_ = origin; }
   // The engine's flag byte of the modification; 0 for a change the user made directly.
   uint8_t getFlags() const { return flags_; }
   void setFlags(uint8_t flags) { flags_ = flags; }
   const std::vector<EditModification>& getChanges() const { return changes_; }

   // Whether any change is of one of the kinds.
   bool includesAnyOf(std::initializer_list<int32_t> kinds) const
   {
      for (const EditModification& change : changes_)
         for (int32_t kind : kinds)
            if (change.getKind() == kind)
               return true;
      return false;
   }
   // Whether renders of the edit no longer show it: a change of what it shows.
   bool invalidatesRenders() const { return includesAnyOf({EditModification::eContentChange}); }

   // Whether any change is of the kind (and, when given, of the sub-type).
   bool includes(int32_t kind, int32_t subType = -1) const
   {
      for (const EditModification& change : changes_)
         if (change.getKind() == kind && (subType < 0 || change.getSubType() == subType))
            return true;
      return false;
   }

private:
   std::vector<EditModification> changes_;
   LightweightString<char> origin_;
   uint8_t flags_ = 0;
};

// What changed in a view of an edit along with a modification of it (its time, marks,
// display), as the engine's word of flags.
class VobModification
{
public:
   enum : uint32_t
   {
      eRedrawNeeded = 0x20 // what the view shows must be drawn again (its edit exchanged or retyped)
   };
   explicit VobModification(uint32_t flags = 0) : flags_(flags) {}
   uint32_t getFlags() const { return flags_; }
   // The low byte of the flags.
   uint8_t firstFlagByte() const { return uint8_t(flags_ & 0xFF); }

private:
   uint32_t flags_;
};

