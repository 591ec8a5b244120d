#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/ZbExport.h"

#include <cstddef>
#include <memory>

namespace Hash {

// The lowercase hexadecimal SHA-256 of a file's content, read through the file manager;
// empty when the file cannot be read.
UTILITY_API LightweightString<wchar_t> calculateFromFile(const LightweightString<wchar_t>& path);

// The same hash of bytes given in pieces: the text of all the pieces in order is what
// calculateFromFile gives for a file of those bytes.
class UTILITY_API Stream
{
public:
   Stream();
   ~Stream();
   Stream(const Stream&) = delete;
   Stream& operator=(const Stream&) = delete;

   // False (and the hash spoilt) when the hashing failed.
   bool add(const void* data, size_t length);
   // The hash of everything added; empty when hashing failed. Ends the stream.
   LightweightString<wchar_t> finish();

private:
   struct Context;
   std::unique_ptr<Context> context_;
   bool failed_ = false;
};

} // namespace Hash
