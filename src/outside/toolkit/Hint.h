#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/ZbExport.h"
#include "misc/UIString.h"

#include <cstdint>

// A hint: its text and its id (a small number or a four-character code). Whether it has been
// issued is kept as an editor preference under a key of its own ("Hint : <id>").
class TOOLKIT_API Hint
{
public:
   Hint(const UIString& text, uint32_t id) : text_(text), id_(id) {}

   const UIString& getText() const { return text_; }
   uint32_t getId() const { return id_; }

   bool hasBeenIssued() const;
   void setIssued(bool issued) const;

   // Whether a preference key is the issued-state key of a hint.
   static bool isHintID(const LightweightString<char>& key);
   static LightweightString<char> keyOf(uint32_t id);

private:
   UIString text_;
   uint32_t id_;
};
