/*
 * Both overloads share one template, which decides by the last character of the first part and the
 * first character of the second.
 */
#include "outside/utility/URIBuilder.h"

#include "OS/LightweightString.h"

namespace {

template <class Ch>
LightweightString<Ch> joinParts(const LightweightString<Ch>& first, const LightweightString<Ch>& second)
{
   if (first.empty())
      return second;
   if (second.empty())
      return first;
   // Neither part is empty here, so both characters exist.
   const bool firstEnds = first[first.size() - 1] == Ch('/');
   const bool secondStarts = second[0] == Ch('/');
   LightweightString<Ch> joined(first);
   if (!firstEnds && !secondStarts)
      joined.push_back(Ch('/'));
   // Only the one doubled separator goes, so "http://" + "host" stays "http://host".
   const unsigned skip = firstEnds && secondStarts ? 1 : 0;
   // For "a/" and "/b" skip is 1, so "b" is appended to "a/".
   joined.append(second.c_str() + skip, second.size() - skip);
   return joined;
}

} // namespace

LightweightString<wchar_t> URIBuilder::join(const LightweightString<wchar_t>& first, const LightweightString<wchar_t>& second)
{
   return joinParts(first, second);
}

LightweightString<char> URIBuilder::join(const LightweightString<char>& first, const LightweightString<char>& second)
{
   return joinParts(first, second);
}
