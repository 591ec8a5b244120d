#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/ZbExport.h"

class UTILITY_API URIBuilder
{
public:
   // The two parts with one '/' between them: added when neither part has it, one dropped
   // when both do ("a" + "b" and "a/" + "/b" give "a/b"; "http://" + "host" gives
   // "http://host"). An empty part gives the other unchanged.
   static LightweightString<wchar_t> join(const LightweightString<wchar_t>& first,
                                          const LightweightString<wchar_t>& second);
   static LightweightString<char> join(const LightweightString<char>& first, const LightweightString<char>& second);
};
