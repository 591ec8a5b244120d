#pragma once

#include "OS/ZbExport.h"
#include "outside/editing/FrameRate.h"

#include <cstdint>

// A timecode label of an edit: where the edit's frames start on a time scale of one rate.
class EditLabel
{
public:
   int32_t labelType_ = 0; // the kind of time scale; 0 the edit's own timecode
   int64_t start_ = 0;     // in frames of rate_
   Zb::FrameRate rate_ = Zb::eFrameRateNone;
   int32_t scanMode_ = 0;
   bool dropFrame_ = false;
   int32_t medium_ = 0;     // the medium the label was recorded on (Medium); 0 none
   int32_t tcKind_ = 0;     // the kind of timecode the label counts in

   int32_t get_MediumRoll() const { return medium_; }

   bool operator==(const EditLabel& other) const
   {
      return labelType_ == other.labelType_ && start_ == other.start_ && rate_ == other.rate_ &&
             scanMode_ == other.scanMode_ && dropFrame_ == other.dropFrame_ && medium_ == other.medium_ &&
             tcKind_ == other.tcKind_;
   }
};

// The label of type 0 that starts at frame start of rate, counted with scanMode; dropFrame
// asks for drop-frame counting, which only 29.97 and 59.94 have (other rates ignore it).
EDITING_API EditLabel editLabFrom(int64_t start, int32_t scanMode, Zb::FrameRate rate, bool dropFrame);
