/*
 * Replaces a file in one step: the text goes into a temporary beside it, open to the owner alone,
 * which is then renamed over the path.
 */
#include "outside/utility/PrivateFile.h"

#include "OS/TemporaryFiles.h"
#include "outside/utility/StringConversion.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool writeAll(int fd, const char* data, size_t size)
{
   // write may take only part of the data or be interrupted by a signal, so the loop carries on
   // with the rest.
   while (size > 0) {
      const ssize_t n = ::write(fd, data, size);
      if (n < 0 && errno == EINTR)
         continue;
      if (n <= 0)
         return false;
      data += n;
      size -= size_t(n);
   }
   return true;
}

} // namespace

namespace PrivateFile {

bool write(const LightweightString<wchar_t>& path, const LightweightString<char>& text)
{
   if (path.empty())
      return false;
   const LightweightString<char> osPath = toUTF8(path);
   Zb::removeStaleTemporaries(osPath);
   LightweightString<char> temporary;
   const int fd = Zb::createTemporaryBeside(osPath, temporary, S_IRUSR | S_IWUSR);
   if (fd < 0)
      return false;
   // The data is flushed before the rename, so the path does not name a file whose text is still
   // unwritten.
   bool ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 && writeAll(fd, text.c_str(), text.size()) && ::fsync(fd) == 0;
   // close comes first in the expression so that it runs even after a failure.
   ok = ::close(fd) == 0 && ok;
   ok = ok && ::rename(temporary.c_str(), osPath.c_str()) == 0;
   if (!ok)
      ::unlink(temporary.c_str());
   return ok;
}

} // namespace PrivateFile
