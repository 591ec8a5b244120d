/*
 * Packs and restores memory blocks with zlib. Both directions work in a temporary vector, since
 * the final size is known only at the end, and bufferOf then copies the result into a counted
 * buffer. Failure of a zlib call is reported as a null pointer.
 */
#include "outside/utility/ZbDataCompression.h"

#include "OS/Ptr.h"
#include "outside/utility/ByteBufferImpl.h"

#include <cstring>
#include <vector>
#include <zlib.h>

namespace {

Zb::Ptr<iMemHolder> bufferOf(const unsigned char* data, std::size_t length)
{
   Zb::Ptr<ByteBufferImpl> buffer(new ByteBufferImpl(unsigned(length)));
   // A buffer of another size than asked for is taken as a failed allocation.
   if (length != 0 && buffer->getSize() != length)
      return Zb::Ptr<iMemHolder>();
   std::memcpy(buffer->getBuffer(), data, length);
   buffer->setUsed(unsigned(length));
   return buffer;
}

} // namespace

Zb::Ptr<iMemHolder> ZbDataCompression::zlibCompress(const void* data, unsigned length, int level)
{
   if (!data || length == 0)
      return Zb::Ptr<iMemHolder>();
   if (level < 0 || level > 9)
      level = Z_DEFAULT_COMPRESSION;
   // The worst case for this length, so compress2 has room enough; it then sets size to the bytes
   // really written.
   uLongf size = compressBound(length);
   std::vector<unsigned char> out(size);
   if (compress2(out.data(), &size, static_cast<const Bytef*>(data), length, level) != Z_OK)
      return Zb::Ptr<iMemHolder>();
   return bufferOf(out.data(), size);
}

Zb::Ptr<iMemHolder> ZbDataCompression::zlibCompress(const Zb::Ptr<iMemHolder>& data, int level)
{
   return data ? zlibCompress(data->getBuffer(), data->getUsed(), level) : Zb::Ptr<iMemHolder>();
}

Zb::Ptr<iMemHolder> ZbDataCompression::zlibUncompress(const void* data, unsigned length, unsigned limit)
{
   if (!data || length == 0)
      return Zb::Ptr<iMemHolder>();
   z_stream stream;
   std::memset(&stream, 0, sizeof stream);
   if (inflateInit(&stream) != Z_OK)
      return Zb::Ptr<iMemHolder>();
   // The cast is for zlib's pointer type; inflate only reads its input.
   stream.next_in = static_cast<Bytef*>(const_cast<void*>(data));
   stream.avail_in = length;
   std::vector<unsigned char> out;
   unsigned char chunk[16384];
   int result = Z_OK;
   while (result == Z_OK) {
      stream.next_out = chunk;
      stream.avail_out = sizeof chunk;
      result = inflate(&stream, Z_NO_FLUSH);
      const std::size_t produced = sizeof chunk - stream.avail_out;
      // Checked before the chunk is added, so out never grows past limit, however far the stream
      // would expand.
      if (out.size() + produced > limit) {
         result = Z_MEM_ERROR;
         break;
      }
      out.insert(out.end(), chunk, chunk + produced);
      if (result == Z_OK && produced == 0 && stream.avail_in == 0)
         result = Z_BUF_ERROR; // a stream cut short
   }
   // Z_STREAM_END also means that the checksum matched; input left over means trailing bytes,
   // which are refused.
   const bool whole = result == Z_STREAM_END && stream.avail_in == 0;
   // The loop leaves by break, not return, so zlib's state is freed on each path.
   inflateEnd(&stream);
   return whole ? bufferOf(out.data(), out.size()) : Zb::Ptr<iMemHolder>();
}

Zb::Ptr<iMemHolder> ZbDataCompression::zlibUncompress(const Zb::Ptr<iMemHolder>& data, unsigned limit)
{
   return data ? zlibUncompress(data->getBuffer(), data->getUsed(), limit) : Zb::Ptr<iMemHolder>();
}
