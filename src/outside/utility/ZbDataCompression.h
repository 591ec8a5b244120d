#pragma once

#include "OS/PtrFwd.h"
#include "OS/ZbExport.h"
#include "outside/utility/iMemHolder.h"

// Compression of memory blocks as zlib streams (RFC 1950: header, deflate data, Adler-32).
// Safe from any thread.
class UTILITY_API ZbDataCompression
{
public:
   // The most bytes zlibUncompress restores unless told otherwise: a small datagram or
   // message must not grow into an unbounded allocation.
   static constexpr unsigned kDefaultInflateLimit = 64u * 1024 * 1024;

   // The data as one zlib stream at level (0 to 9; any other value is zlib's default);
   // null when the data is empty or the heap has no room.
   static Zb::Ptr<iMemHolder> zlibCompress(const void* data, unsigned length, int level);
   static Zb::Ptr<iMemHolder> zlibCompress(const Zb::Ptr<iMemHolder>& data, int level);

   // The bytes of one whole zlib stream; null when the data is empty, is not one whole
   // stream (trailing bytes included), or would restore to more than limit bytes.
   static Zb::Ptr<iMemHolder> zlibUncompress(const void* data, unsigned length, unsigned limit = kDefaultInflateLimit);
   static Zb::Ptr<iMemHolder> zlibUncompress(const Zb::Ptr<iMemHolder>& data, unsigned limit = kDefaultInflateLimit);
};
