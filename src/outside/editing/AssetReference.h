#pragma once

#include "outside/editing/EditModule.h"
#include "outside/utility/Cookie.h"

// One use of an item: an edit and a time range in seconds (1e99 at both ends: all of it).
struct AssetReference
{
   Cookie cookie;
   NumRange range;
};
