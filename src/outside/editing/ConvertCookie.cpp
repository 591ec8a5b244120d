/*
 * Rebuilds a cookie from its number under a new kind; kinds outside 1 to 127 give a default
 * cookie.
 */
#include "outside/editing/ConvertCookie.h"

Cookie convertCookie(const Cookie& cookie, int kind, int /*subKind*/)
{
   if (cookie.isNull() || kind <= 0 || kind > 127)
      return {};
   return Cookie(static_cast<char>(kind), cookie.number());
}
