#pragma once

#include "OS/LightweightString.h"
#include "OS/ZbExport.h"
#include "outside/utility/Cookie.h"

// The handle by which a widget names the bin it shows: the bin's cookie. Kept in settings
// blocks as text (asString, read back by fromString).
class EDITING_API BinHandle
{
public:
   BinHandle() = default;
   explicit BinHandle(const Cookie& bin) : bin_(bin) {}

   const Cookie& getBinID() const { return bin_; }
   bool isNull() const { return bin_.isNull(); }
   LightweightString<char> asString() const;
   // The handle a text of asString names; a null handle for any other text.
   static BinHandle fromString(const LightweightString<char>& text);

   bool operator==(const BinHandle& other) const { return bin_ == other.bin_; }

private:
   Cookie bin_;
};
