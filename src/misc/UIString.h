#pragma once

#include "OS/LightweightString.h"
#include "misc/ResourceStrings.h"

#include <cstdint>

// Display text: literal text, or a resource string looked up when first read.
class UIString
{
public:
   // Flags.
   enum : uint8_t
   {
      kAppendDots = 1 // ".." after the resource text, as on a button that opens a dialogue
   };

   UIString() = default;
   UIString(const LightweightString<wchar_t>& text) : text_(text) {}
   UIString(const wchar_t* text) : text_(text) {}
   explicit UIString(ResId id, ResStrFmt format = 0, uint8_t flags = 0) : resId_(id), format_(format), flags_(flags) {}

   // The text; a resource string is read on the first call and kept (one object is not
   // guarded: read it from one thread at a time).
   const LightweightString<wchar_t>& getString() const
   {
      if (text_.empty() && resId_ != kNoResId) {
         text_ = resourceStrW(resId_, format_);
         if (flags_ & kAppendDots)
            text_ += L"..";
      }
      return text_;
   }

   ResId getResId() const { return resId_; }
   ResStrFmt getFormat() const { return format_; }
   uint8_t getFlags() const { return flags_; }

   // By the resolved texts, whatever the resource ids.
   bool operator==(const UIString& other) const { return compareTo(other) == 0; }
   bool operator!=(const UIString& other) const { return compareTo(other) != 0; }
   bool operator<(const UIString& other) const { return compareTo(other) < 0; }

private:
   int compareTo(const UIString& other) const
   {
      return LightweightString<wchar_t>::compare(getString().c_str(), other.getString().c_str());
   }

   mutable LightweightString<wchar_t> text_;
   ResId resId_ = kNoResId;
   ResStrFmt format_ = 0;
   uint8_t flags_ = 0;
};
