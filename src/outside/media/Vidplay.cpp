/*
 * Journals a cache flush request as the cookie's text and the media type number.
 */
#include "outside/media/Vidplay.h"

#include "OS/LightweightString.h"
#include "outside/utility/Journal.h"

#include <string>

void Vidplay::flushCache(const Cookie& cookie, int mediaType)
{
   Journal::record("Vidplay::flushCache", {cookie.asString().c_str(), std::to_string(mediaType)});
}
