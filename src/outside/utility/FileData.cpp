#include "outside/utility/FileData.h"

#include "OS/RegularFiles.h"
#include "OS/TemporaryFiles.h"
#include "OS/iFile.h"
#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "outside/utility/ByteBufferImpl.h"
#include "outside/utility/GlobalConfig.h"
#include "outside/utility/Log.h"
#include "outside/utility/StringConversion.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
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

Zb::Ptr<iMemHolder> refuse(const LightweightString<char>& path, const char* why)
{
   Log("Stored file %s not read: %s\n", path.c_str(), why);
   return Zb::Ptr<iMemHolder>();
}

} // namespace

uint64_t storedFileLimit(StoredFile kind)
{
   const int kb = kind == StoredFile::eSetting ? config_int("SettingsFileLimitKb", 1024)
                                               : config_int("MetadataFileLimitKb", 8192);
   return kb > 0 ? uint64_t(kb) * 1024u : 0u;
}

Zb::Ptr<iMemHolder> loadStoredFile(const LightweightString<wchar_t>& path, StoredFile kind)
{
   return loadStoredFile(path, storedFileLimit(kind));
}

Zb::Ptr<iMemHolder> loadStoredFile(const LightweightString<wchar_t>& path, uint64_t limit)
{
   return loadStoredFileHead(path, limit, nullptr);
}

namespace {

// Where the first line (ended by "\n" or "\r") equal to `line` ends, looking at the lines
// that end in [from, to) of text whose current line starts at lineStart; 0 when none.
size_t endOfLine(const char* text, size_t& lineStart, size_t from, size_t to, const char* line, size_t length)
{
   for (size_t i = from; i < to; ++i) {
      if (text[i] != '\n' && text[i] != '\r')
         continue;
      if (i - lineStart == length && std::memcmp(text + lineStart, line, length) == 0)
         return i + 1;
      lineStart = i + 1;
   }
   return 0;
}

} // namespace

Zb::Ptr<iMemHolder> loadStoredFileHead(const LightweightString<wchar_t>& path, StoredFile kind, const char* lastLine)
{
   return loadStoredFileHead(path, storedFileLimit(kind), lastLine);
}

Zb::Ptr<iMemHolder> loadStoredFileHead(const LightweightString<wchar_t>& path, uint64_t limit, const char* lastLine)
{
   // A head is read a block at a time, and no further than it goes.
   constexpr size_t kBlock = 4096;
   const size_t lastLength = lastLine ? std::strlen(lastLine) : 0;
   size_t lineStart = 0;
   const LightweightString<char> name = toUTF8(path);
   if (name.empty())
      return Zb::Ptr<iMemHolder>();
   const char* why = "";
   uint64_t size = 0;
   // Left non-blocking, which a regular file's reads do not heed on local file systems: one
   // that answers EAGAIN is set blocking then, saving two system calls on every other file.
   const int fd = Zb::openRegularFile(name.c_str(), why, &size, true);
   bool blocking = false;
   if (fd < 0)
      return std::strcmp(why, "missing") == 0 ? Zb::Ptr<iMemHolder>() : refuse(name, why);
   struct FD {
      int fd;
      ~FD() { ::close(fd); }
   } closer{fd};
   limit = std::min<uint64_t>(limit, 0xFFFFFFFEull);
   if (size > limit)
      return refuse(name, "larger than its bound");
   // The file may grow while it is read: read one byte past the bound to see it. A head
   // starts with one block and grows only if the head goes on.
   const uint64_t first = lastLine ? std::min<uint64_t>(size + 1, kBlock) : size + 1;
   Zb::Ptr<ByteBufferImpl> buffer(new ByteBufferImpl(unsigned(first)));
   if (buffer->getSize() < first)
      return refuse(name, "out of memory");
   uint64_t done = 0;
   for (;;) {
      if (done == buffer->getSize()) {
         if (done > limit)
            return refuse(name, "larger than its bound");
         Zb::Ptr<ByteBufferImpl> larger(new ByteBufferImpl(unsigned(std::min<uint64_t>(limit + 1, done * 2))));
         if (larger->getSize() <= done)
            return refuse(name, "out of memory");
         std::memcpy(larger->getBuffer(), buffer->getBuffer(), done);
         buffer = larger;
      }
      char* text = static_cast<char*>(buffer->getBuffer());
      const size_t room = size_t(buffer->getSize() - done);
      const ssize_t got = ::read(fd, text + done, lastLine ? std::min(room, kBlock) : room);
      if (got < 0 && (errno == EINTR || (errno == EAGAIN && !blocking && (blocking = Zb::setBlocking(fd)))))
         continue;
      if (got < 0)
         return refuse(name, std::strerror(errno));
      if (got == 0)
         break;
      const size_t before = size_t(done);
      done += uint64_t(got);
      if (lastLine) {
         if (const size_t end = endOfLine(text, lineStart, before, size_t(done), lastLine, lastLength)) {
            buffer->setUsed(unsigned(end));
            return buffer;
         }
      }
   }
   if (done > limit)
      return refuse(name, "larger than its bound");
   buffer->setUsed(unsigned(done));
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
   Zb::TemporaryHold saving;
   const int fd = Zb::createTemporaryBeside(target, temporary, ownerOnly ? S_IRUSR | S_IWUSR : 0666, saving);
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
