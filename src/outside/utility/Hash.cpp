/*
 * Computes SHA-256 through OpenSSL's EVP interface and gives it as lowercase hexadecimal. The file
 * hash feeds successive reads to a Stream and then finishes it. A single failure flag carries an
 * error through to the end: once it is set, add refuses data and finish gives an empty text.
 */
#include "outside/utility/Hash.h"

#include "OS/iFile.h"
#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"

#include <algorithm>
#include <memory>
#include <openssl/evp.h>
#include <vector>

namespace Hash {

struct Stream::Context
{
   std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> digest{EVP_MD_CTX_new(), &EVP_MD_CTX_free};
};

Stream::Stream() : context_(new Context)
{
   // A context that could not be made or initialised fails the stream from the start, so the later
   // calls stop at the flag and do not reach a null digest.
   failed_ = !context_->digest || EVP_DigestInit_ex(context_->digest.get(), EVP_sha256(), nullptr) != 1;
}

Stream::~Stream() = default;

bool Stream::add(const void* data, size_t length)
{
   failed_ = failed_ || EVP_DigestUpdate(context_->digest.get(), data, length) != 1;
   return !failed_;
}

LightweightString<wchar_t> Stream::finish()
{
   unsigned char digest[EVP_MAX_MD_SIZE];
   unsigned length = 0;
   if (failed_ || EVP_DigestFinal_ex(context_->digest.get(), digest, &length) != 1) {
      failed_ = true;
      return LightweightString<wchar_t>();
   }
   failed_ = true; // a finished stream takes no more
   static const wchar_t digits[] = L"0123456789abcdef";
   LightweightString<wchar_t> text;
   for (unsigned i = 0; i < length; ++i) {
      // High half of the byte first: 0x3A gives '3', then 'a'.
      text.push_back(digits[digest[i] >> 4]);
      text.push_back(digits[digest[i] & 0xF]);
   }
   return text;
}

LightweightString<wchar_t> calculateFromFile(const LightweightString<wchar_t>& path)
{
   const Zb::Ptr<iFile> file = OS()->fileMgr()->openFile(path, iFile::eRead, iFile::eOpenExisting, iFile::eShareRead, 0);
   if (!file)
      return LightweightString<wchar_t>();
   Stream stream;
   // Reads of up to 1 MiB; a smaller file needs no more than its size.
   const uint64_t size = file->getSize();
   // The lower bound of 1 keeps the buffer from being empty when the size is 0.
   std::vector<unsigned char> buffer(size_t(std::clamp<uint64_t>(size, 1, 1 << 20)));
   for (;;) {
      const uint32_t got = file->read(buffer.data(), unsigned(buffer.size()));
      if (got == 0)
         break;
      // A count above what was asked for cannot be data; without this test add would read past the
      // buffer.
      if (got > buffer.size())
         return LightweightString<wchar_t>(); // a read error
      if (!stream.add(buffer.data(), got))
         return LightweightString<wchar_t>();
   }
   if (file->getPosition() != file->getSize())
      return LightweightString<wchar_t>(); // a read failed before the end
   return stream.finish();
}

} // namespace Hash
