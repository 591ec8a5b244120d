#pragma once

#include "OS/ZbExport.h"
#include "outside/editing/Edit.h"
#include "outside/utility/Cookie.h"

#include <cstdint>
#include <vector>

// The record of one cel (segment) of a track as the engine hands it out: its material, where
// it lies in the edit and which part of the material it shows.
struct VUtr
{
   // The second cookie word of filler material (gaps and blanks).
   static constexpr uint32_t kFillerWord = 647;

   Cookie material;
   double editStart = 0; // seconds in the edit
   double editEnd = 0;
   double sourceStart = 0; // seconds in the material
   double sourceEnd = 0;
   float speed = 1; // source seconds per edit second

   // The material cookie's first (low) and second (high) 32-bit words.
   uint32_t firstWord() const { return uint32_t(material.number()); }
   uint32_t secondWord() const { return uint32_t(material.number() >> 32); }
   bool isFiller() const { return secondWord() == kFillerWord; }
   double duration() const { return editEnd - editStart; }

   // Filler material of the given first word (1: blank that is dropped outright).
   static Cookie fillerCookie(uint32_t firstWord) { return Cookie(Cookie::eEdit, (uint64_t(kFillerWord) << 32) | firstWord); }
};

// Walks the cels of one track of an edit, from a time on, in order.
class EDITING_API DeepCelIterator
{
public:
   // The cels of the track at index of edit that end after time.
   DeepCelIterator(const EditPtr& edit, int32_t track, double time);

   bool valid() const { return index_ < cels_.size(); }
   DeepCelIterator& operator++()
   {
      ++index_;
      return *this;
   }
   const VUtr& operator*() const { return cels_[index_]; }
   const VUtr* operator->() const { return &cels_[index_]; }

private:
   std::vector<VUtr> cels_;
   size_t index_ = 0;
};
