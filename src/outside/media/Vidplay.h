#pragma once

#include "OS/ZbExport.h"
#include "outside/utility/Cookie.h"

// The video player's frame cache. Journal stand-in.
namespace Vidplay {

// Drops the cached frames of the item's media of a media type (recorded
// "Vidplay::flushCache" with the cookie's text and the type).
MEDIA_API void flushCache(const Cookie& cookie, int mediaType);

} // namespace Vidplay
