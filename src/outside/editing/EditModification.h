#pragma once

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
      eMarkerChange = 17,
      eOwnerChange = 24
   };

   explicit EditModification(int32_t kind = eNone, LogAttribute::eType attribute = LogAttribute::eNoType)
      : kind_(kind), attribute_(attribute)
   {
   }

   int32_t getKind() const { return kind_; }
   // The attribute a log-attribute change is about.
   LogAttribute::eType getAttributeType() const { return attribute_; }

private:
   int32_t kind_;
   LogAttribute::eType attribute_;
};

// The changes of one modification of an edit, in the order made.
class EditModifications
{
public:
   EditModifications() = default;
   EditModifications(std::initializer_list<EditModification> changes) : changes_(changes) {}

   void add(const EditModification& change) { changes_.push_back(change); }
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

private:
   std::vector<EditModification> changes_;
};
