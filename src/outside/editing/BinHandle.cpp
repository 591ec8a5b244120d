/*
 * Converts a bin handle to text and back through its cookie.
 */
#include "outside/editing/BinHandle.h"

LightweightString<char> BinHandle::asString() const
{
   return bin_.asString();
}

BinHandle BinHandle::fromString(const LightweightString<char>& text)
{
   return BinHandle(Cookie(text));
}
