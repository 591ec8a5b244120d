#pragma once

#include "OS/LightweightString.h"
#include "OS/ZbExport.h"
#include "outside/editing/FrameRate.h"

#include <cstdint>

class EditPtr;

// Which medium and roll a label counts: (1, 1) a clip's own timecode, (1, 2) a clip's user
// label, (8, 1) a sequence's user label; medium 12 is the edit's timeline.
struct MediumRollIdent
{
   int32_t medium = 1;
   int32_t roll = 1;
   bool operator==(const MediumRollIdent& other) const { return medium == other.medium && roll == other.roll; }
};

// A timecode label of an edit: where the edit's frames start on a time scale of one rate.
class EditLabel
{
public:
   int32_t labelType_ = 0; // the kind of time scale; 0 the edit's own timecode, 3 a user label
   int64_t start_ = 0;     // in frames of rate_
   Zb::FrameRate rate_ = Zb::eFrameRateNone;
   int32_t scanMode_ = 0;
   bool dropFrame_ = false;
   MediumRollIdent mediumRoll_;
   int64_t length_ = 0;      // in frames; meaningful when hasLength_
   int32_t lengthState_ = 0; // 1 when the length is set
   bool hasLength_ = false;
   int32_t medium_ = 0; // the medium the label was recorded on (Medium); 0 none
   int32_t tcKind_ = 0; // the kind of timecode the label counts in

   int32_t get_MediumRoll() const { return medium_; }

   // A label with a rate; the default label has none.
   bool valid() const { return rate_ != Zb::eFrameRateNone; }
   // The first frame after a label with a length; its start without one.
   int64_t end() const { return hasLength_ ? start_ + length_ : start_; }
   // Whether other starts within this label: at or after its start and, when it has a
   // length, before its end.
   bool contains(const EditLabel& other) const
   {
      return valid() && other.valid() && other.start_ >= start_ && (!hasLength_ || other.start_ < end());
   }

   bool operator==(const EditLabel& other) const
   {
      return labelType_ == other.labelType_ && start_ == other.start_ && rate_ == other.rate_ && scanMode_ == other.scanMode_ &&
             dropFrame_ == other.dropFrame_ && medium_ == other.medium_ && tcKind_ == other.tcKind_;
   }
};

// The label of type 0 that starts at frame start of rate, counted with scanMode; dropFrame
// asks for drop-frame counting, which only 29.97 and 59.94 have (other rates ignore it).
EDITING_API EditLabel editLabFrom(int64_t start, int32_t scanMode, Zb::FrameRate rate, bool dropFrame);
// The label at a timecode text "hh:mm:ss:ff" (any of ':', ';', '.' between the fields),
// counted in drop-frame numbers when dropFrame is set and the rate has them; the default
// label for a text that is not a timecode of the rate (minutes or seconds above 59, frames
// not below the rate's whole frames per second).
EDITING_API EditLabel editLabFrom(const LightweightString<char>& timecode, int32_t scanMode, Zb::FrameRate rate, bool dropFrame);

// The timecode text of a frame on a label: "hh:mm:ss:ff", with ';' before the frames in
// drop-frame counting; padded on the left to the width of the hours a label may show.
class EDITING_API LabelPoint
{
public:
   LabelPoint() = default;
   explicit LabelPoint(const LightweightString<char>& text) : text_(text) {}
   // Drops the padding blanks before the text.
   void removePadding();
   const LightweightString<char>& getText() const { return text_; }

private:
   LightweightString<char> text_;
};

// Reading positions on a label.
class EDITING_API Label
{
public:
   explicit Label(const EditLabel& label) : label_(label) {}
   // The timecode at frame (counted from the label's start).
   LabelPoint get_label_point(int64_t frame) const;
   // The position in seconds, on the label's medium, of frame counted from the label's start.
   double get_abs_posn(int64_t frame) const;

private:
   EditLabel label_;
};

// A position (seconds) on one medium as a position on another medium of edit. Every medium
// of an edit here runs in real time from the same origin, so positions carry over unchanged.
EDITING_API double mPosn_Xlate(double position, const MediumRollIdent& from, int32_t toMedium, const EditPtr& edit);
