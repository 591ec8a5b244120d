#pragma once

#include <vector>

#include "OS/LightweightString.h"
#include "OS/ZbExport.h"

#include <cstdint>
#include <ctime>

// A date criterion of a search: a kind and a day. Its text is the kind digit, ':' and the
// day's seconds since the epoch ("2:1700000000" is "before that day"); any other text has
// kind eNone.
class UTILITY_API DateRange
{
public:
   enum eKind : int32_t
   {
      eNone = 0,
      eOn = 1,
      eBefore = 2,
      eAfter = 3
   };

   explicit DateRange(const LightweightString<wchar_t>& text);

   eKind kind_ = eNone;
   int64_t seconds_ = 0;

   // The broken-down local time of seconds since the epoch.
   static tm getLocalTime(int64_t seconds);
};

namespace TextSearch {

// One criterion of a text search: the text (UTF-8) and how it must match.
struct Criterion
{
   enum eMatch : int32_t
   {
      eContains = 1,
      eBeginsWith = 2,
      eEndsWith = 3,
      eEqualTo = 4,
      eLessThan = 5,
      eGreaterThan = 6,
      eDoesNotContain = 7,
      eIsNotEqualTo = 8
   };

   LightweightString<char> text_;
   eMatch match_ = eContains;
};

// The criteria of one attribute in a search: the first one is the attribute's criterion.
struct Criteria
{
   std::vector<Criterion> criteria_;

   // The first criterion; an empty "contains" one when there is none.
   Criterion asCriterion() const { return criteria_.empty() ? Criterion() : criteria_.front(); }
};

} // namespace TextSearch
