#pragma once

#include "outside/editing/LogAttribute.h"

#include <cstdint>

// One change made to an edit, as the engine reports it to those who may refuse it.
class EditModification
{
public:
   enum eKind : int32_t
   {
      eNone = 0,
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
