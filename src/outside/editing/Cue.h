#pragma once

#include "OS/LightweightString.h"
#include "OS/ZbExport.h"

#include <cstdint>

// A marker on the timeline of an edit.
class EDITING_API Cue
{
public:
   // Bits of the flags word.
   enum : uint32_t
   {
      eColourSet = 0x8,
      // Where a marker came from: quality control, video or audio metadata, a review.
      eSourceQC = 0x100,
      eSourceVideoMetadata = 0x200,
      eSourceAudioMetadata = 0x400,
      eSourceReview = 0x800,
      eSourceMask = 0xF00,
      eApproved = 0x1000
   };

   Cue() = default;
   Cue(const LightweightString<wchar_t>& name, uint32_t flags) : name_(name), flags_(flags) {}

   const LightweightString<wchar_t>& getName() const { return name_; }
   uint32_t getFlags() const { return flags_; }
   void setFlags(uint32_t flags) { flags_ = flags; }
   // Whether any of the four source flags is set.
   bool hasSource() const { return (flags_ & eSourceMask) != 0; }

private:
   LightweightString<wchar_t> name_;
   uint32_t flags_ = 0;
};
