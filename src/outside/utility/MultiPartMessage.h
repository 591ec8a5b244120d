#pragma once

#include "OS/LightweightString.h"
#include "OS/ZbExport.h"

#include <vector>

// Several 8-bit texts carried as one message name: each part is written as its length in
// decimal, ':' and its bytes, so any byte may appear in a part.
class UTILITY_API MultiPartMessage
{
public:
   MultiPartMessage() = default;

   void addPart(const LightweightString<char>& part) { parts_.push_back(part); }
   unsigned getNumParts() const { return unsigned(parts_.size()); }
   // The part at an index; empty past the end.
   LightweightString<char> getPart(unsigned index) const;

   LightweightString<char> toString() const;
   // Reads what toString wrote; false (and no parts) for text not of that form.
   bool fromString(const LightweightString<char>& text);

private:
   std::vector<LightweightString<char>> parts_;
};
