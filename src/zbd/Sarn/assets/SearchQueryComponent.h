#pragma once

#include "OS/LightweightString.h"
#include "outside/editing/LogAttribute.h"

namespace ZbSarn {

// Names of search fields on the server.
class SearchQueryComponent
{
public:
   // The server's field for a log attribute when searching assets of assetType: a fixed
   // name for the standard attributes, else the attribute's internal name.
   static LightweightString<wchar_t> getSearchFieldName(const LogAttribute& attribute, int assetType);
};

} // namespace ZbSarn
