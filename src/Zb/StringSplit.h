#pragma once

#include "OS/LightweightString.h"
#include "Zb/StdAllocator.h"

#include <cstdint>
#include <vector>

// Splitting a string at one separator character and joining pieces with one.
//
//    StringToVec<LightweightString<wchar_t>>::VecT pieces;
//    splitIf(text, IsMatchingChar<wchar_t>(L'|'), pieces, 1);
//
// Flags of splitIf (bits; others are accepted and change nothing):
//    2  quote-aware: a separator between double quotes does not split (the quotes stay in
//       the pieces; a quote directly behind a backslash does not count)
//    4  keep separators: each piece that ends at a separator keeps it
namespace Zb {

enum : int
{
   kSplitQuoteAware = 2,
   kSplitKeepSeparators = 4
};

// The vector of strings that splitIf fills; its storage comes from the OS facade's heap so
// that it can be handed between deliverables.
template <class StringT>
struct StringToVec
{
   using VecT = std::vector<StringT, StdAllocator<StringT>>;
};

template <class Ch>
class IsMatchingChar
{
public:
   explicit IsMatchingChar(Ch separator) : separator_(separator) {}
   bool operator()(Ch ch) const { return ch == separator_; }

private:
   Ch separator_;
};

// One piece of a text: where it starts and how many characters it has.
struct StringRegion
{
   uint32_t start;
   uint32_t length;
};

using SeparatorPositions = std::vector<uint32_t>;
using StringRegions = std::vector<StringRegion>;

// Collects the positions of the separators, left to right.
template <class Ch, class Pred>
void findSeparators(const LightweightString<Ch>& text, const Pred& isSeparator, int flags, SeparatorPositions& positions)
{
   const Ch quote = Ch('"');
   // Splitting at the quote itself records every quote.
   const bool quoteAware = (flags & kSplitQuoteAware) && !isSeparator(quote);
   bool insideQuotes = false;
   const Ch* chars = text.c_str();
   for (uint32_t i = 0; i < text.size(); ++i) {
      const Ch ch = chars[i];
      if (quoteAware && ch == quote && (i == 0 || chars[i - 1] != Ch('\\')))
         insideQuotes = !insideQuotes;
      else if (isSeparator(ch) && !insideQuotes)
         positions.push_back(i);
   }
}

// Turns separator positions into the regions of the pieces between them.
inline void convertIndicesToSubStrings(uint32_t textLength, const SeparatorPositions& positions, int flags,
                                       StringRegions& regions)
{
   if (positions.empty())
      return;
   const uint32_t keep = (flags & kSplitKeepSeparators) ? 1 : 0;
   // A text that starts with a separator has no leading piece, unless the separator is all of it.
   if (positions.front() > 0 || textLength == 1)
      regions.push_back({0, positions.front() + keep});
   for (size_t i = 1; i < positions.size(); ++i)
      regions.push_back({positions[i - 1] + 1, positions[i] - positions[i - 1] - 1 + keep});
   // A text that ends in a separator has no trailing empty piece.
   if (positions.back() + 1 < textLength)
      regions.push_back({positions.back() + 1, textLength - positions.back() - 1});
}

// Appends the text of each region to the output vector.
template <class Ch, class VecT>
class SplitOutputBuilder
{
public:
   SplitOutputBuilder(const LightweightString<Ch>& text, VecT& out) : text_(text), out_(out) {}

   void operator()(const StringRegion& region) { out_.push_back(text_.substr(region.start, region.length)); }

   void build(const StringRegions& regions)
   {
      for (const StringRegion& region : regions)
         (*this)(region);
   }

private:
   const LightweightString<Ch>& text_;
   VecT& out_;
};

// Appends the pieces of text to out and returns the size of out, earlier elements counted.
// An empty text gives one empty piece; a text without separators gives itself, sharing its block.
template <class Ch, class Pred, class VecT>
uint32_t splitIf(const LightweightString<Ch>& text, const Pred& isSeparator, VecT& out, int flags)
{
   if (text.empty()) {
      out.push_back(LightweightString<Ch>());
      return static_cast<uint32_t>(out.size());
   }
   SeparatorPositions positions;
   findSeparators(text, isSeparator, flags, positions);
   if (positions.empty()) {
      out.push_back(text);
      return static_cast<uint32_t>(out.size());
   }
   StringRegions regions;
   convertIndicesToSubStrings(text.size(), positions, flags, regions);
   SplitOutputBuilder<Ch, VecT>(text, out).build(regions);
   return static_cast<uint32_t>(out.size());
}

// The elements in order, the separator put before each element after the first only once
// some text has been built: leading empty elements add none, a 0 separator adds nothing.
template <class VecT>
typename VecT::value_type join(const VecT& vec, typename VecT::value_type::value_type separator)
{
   typename VecT::value_type out;
   bool first = true;
   for (const auto& element : vec) {
      if (!first && !out.empty())
         out.push_back(separator);
      first = false;
      out.append(element.c_str(), element.size());
   }
   return out;
}

} // namespace Zb
