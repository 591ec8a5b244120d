#pragma once

#include "OS/LightweightString.h"
#include "OS/ZbExport.h"
#include "misc/UIString.h"

#include <cstdint>

// A log (metadata) attribute of the editing engine. It is identified by its type number
// alone: every custom attribute has a type of its own, so two attributes of one type are
// the same attribute whatever their names.
class EDITING_API LogAttribute
{
public:
   enum eType : int32_t
   {
      eNoType = 0
   };

   explicit LogAttribute(eType type = eNoType);
   LogAttribute(eType type, const UIString& displayName, const LightweightString<char>& internalName);

   eType getType() const { return type_; }
   void setType(eType type) { type_ = type; }
   const UIString& getDisplayName() const { return displayName_; }
   const LightweightString<char>& getInternalName() const { return internalName_; }

   bool operator==(const LogAttribute& other) const { return type_ == other.type_; }
   bool operator!=(const LogAttribute& other) const { return type_ != other.type_; }
   bool operator<(const LogAttribute& other) const { return type_ < other.type_; }

private:
   eType type_;
   UIString displayName_;
   LightweightString<char> internalName_;
};
