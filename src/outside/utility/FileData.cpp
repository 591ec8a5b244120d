#include "outside/utility/FileData.h"

#include "OS/TemporaryFiles.h"
#include "OS/iFile.h"
#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "outside/utility/ByteBufferImpl.h"
#include "outside/utility/StringConversion.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

Zb::Ptr<iMemHolder> loadFile(const LightweightString<wchar_t>& path)
{
   Zb::Ptr<iFile> file = OS()->fileMgr()->openFile(path, iFile::eRead, iFile::eOpenExisting, iFile::eShareRead, 0);
   if (!file)
      return Zb::Ptr<iMemHolder>();
   const uint64_t size = file->getSize();
   if (size > 0xFFFFFFFFull)
      return Zb::Ptr<iMemHolder>();
   Zb::Ptr<ByteBufferImpl> buffer(new ByteBufferImpl(unsigned(size)));
   if (buffer->getSize() != size)
      return Zb::Ptr<iMemHolder>();
   uint64_t done = 0;
   while (done < size) {
      const uint32_t got = file->read(static_cast<char*>(buffer->getBuffer()) + done, unsigned(size - done));
      if (got == 0)
         return Zb::Ptr<iMemHolder>();
      done += got;
   }
   buffer->setUsed(unsigned(size));
   return buffer;
}

namespace {

bool writeAll(int fd, const char* data, size_t size)
{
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

bool saveFile(const LightweightString<wchar_t>& path, const void* data, unsigned length, bool replace, FileAccess access)
{
   if (path.empty())
      return false;
   const LightweightString<char> target = toUTF8(path);
   if (!replace && ::access(target.c_str(), F_OK) == 0)
      return false;
   Zb::removeStaleTemporaries(target);
   const bool ownerOnly = access == FileAccess::eOwnerOnly;
   LightweightString<char> temporary;
   const int fd = Zb::createTemporaryBeside(target, temporary, ownerOnly ? S_IRUSR | S_IWUSR : 0666);
   if (fd < 0)
      return false;
   // Secrets are also flushed to the disk before they replace the old file.
   bool ok = (!ownerOnly || ::fchmod(fd, S_IRUSR | S_IWUSR) == 0) &&
             writeAll(fd, static_cast<const char*>(data), length) && (!ownerOnly || ::fsync(fd) == 0);
   ok = ::close(fd) == 0 && ok;
   if (ok) {
      // Without replace, a link cannot take the place of a file made meanwhile.
      ok = replace ? ::rename(temporary.c_str(), target.c_str()) == 0 : ::link(temporary.c_str(), target.c_str()) == 0;
      if (ok && !replace)
         ::unlink(temporary.c_str());
   }
   if (!ok)
      ::unlink(temporary.c_str());
   return ok;
}
