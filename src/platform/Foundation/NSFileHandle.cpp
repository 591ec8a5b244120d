/*
 * Opens, reads, writes and seeks files through POSIX descriptors held by reference-counted
 * objects. The three factories differ only in the access mode they pass to open(). Reads and
 * writes move the descriptor's own offset, so each starts where the last one ended or where a seek
 * left it. A failure becomes an NSError only when the caller passed a place for it, and the caller
 * then has to release it.
 */
#include "platform/Foundation/NSFileHandle.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void setError(NSError** error, int code)
{
   if (error)
      *error = NSError::errorWithPOSIXCode(code);
}

} // namespace

NSError* NSError::errorWithPOSIXCode(int code)
{
   return new NSError(code);
}

void NSError::release()
{
   delete this;
}

NSData* NSData::dataWithBytesNoCopy(void* bytes, NSUInteger length, bool freeWhenDone)
{
   return new NSData(bytes, length, freeWhenDone);
}

NSData::~NSData()
{
   if (free_)
      std::free(bytes_);
}

void NSData::release() const
{
   // fetch_sub returns the count before the subtraction, so 1 means this was the last reference.
   if (count_.fetch_sub(1) == 1)
      delete this;
}

NSFileHandle* NSFileHandle::open(const NSURL& url, int flags, NSError** error)
{
   if (!url.isFileURL()) {
      setError(error, EINVAL);
      return nullptr;
   }
   const std::string path = url.path();
   int fd;
   // A signal can interrupt open(), which is then simply repeated. O_CLOEXEC keeps the descriptor
   // out of programs this process executes.
   do
      fd = ::open(path.c_str(), flags | O_CLOEXEC);
   while (fd == -1 && errno == EINTR);
   if (fd == -1) {
      setError(error, errno);
      return nullptr;
   }
   return new NSFileHandle(fd);
}

NSFileHandle* NSFileHandle::fileHandleForReadingFromURL(const NSURL& url, NSError** error)
{
   return open(url, O_RDONLY, error);
}

NSFileHandle* NSFileHandle::fileHandleForWritingToURL(const NSURL& url, NSError** error)
{
   return open(url, O_WRONLY, error);
}

NSFileHandle* NSFileHandle::fileHandleForUpdatingURL(const NSURL& url, NSError** error)
{
   return open(url, O_RDWR, error);
}

NSFileHandle::~NSFileHandle()
{
   closeFile();
}

void NSFileHandle::release() const
{
   if (count_.fetch_sub(1) == 1)
      delete this;
}

void NSFileHandle::closeFile()
{
   if (fd_ != -1)
      ::close(fd_);
   // The -1 marks the handle closed, so the destructor does not close a number the system may have
   // given to another file.
   fd_ = -1;
}

NSData* NSFileHandle::readDataOfLength(NSUInteger length)
{
   // A regular file never gives more than it holds: no buffer beyond its end.
   struct stat st;
   // With 4096 bytes asked for at offset 900 of a 1000-byte file, length drops to 100; at or past
   // the end it drops to 0. Pipes and devices keep the length asked for.
   if (length && fstat(fd_, &st) == 0 && S_ISREG(st.st_mode)) {
      const off_t at = lseek(fd_, 0, SEEK_CUR);
      const uint64_t left = at >= 0 && st.st_size > at ? uint64_t(st.st_size - at) : 0;
      if (left < length)
         length = NSUInteger(left);
   }
   // A zero length or a failed allocation leaves bytes null, which skips the loop and yields empty
   // data.
   char* bytes = length ? static_cast<char*>(std::malloc(length)) : nullptr;
   NSUInteger got = 0;
   while (bytes && got < length) {
      const ssize_t n = ::read(fd_, bytes + got, length - got);
      if (n > 0)
         got += NSUInteger(n);
      else if (n == 0 || errno != EINTR)
         break;
   }
   return NSData::dataWithBytesNoCopy(bytes, got, true);
}

bool NSFileHandle::writeData(const NSData* data, NSError** error)
{
   const char* bytes = data ? static_cast<const char*>(data->bytes()) : nullptr;
   const NSUInteger length = data ? data->length() : 0;
   NSUInteger done = 0;
   // write() may accept only part of the bytes, so the loop resumes at done. Null or empty data
   // succeeds without a write.
   while (done < length) {
      const ssize_t n = ::write(fd_, bytes + done, length - done);
      if (n > 0) {
         done += NSUInteger(n);
      } else if (n == -1 && errno == EINTR) {
         continue;
      } else {
         // errno is set only when write() returns -1; a return of 0 is reported as EIO.
         setError(error, n == -1 ? errno : EIO);
         return false;
      }
   }
   return true;
}

uint64_t NSFileHandle::offsetInFile() const
{
   const off_t at = lseek(fd_, 0, SEEK_CUR);
   return at < 0 ? 0 : uint64_t(at);
}

uint64_t NSFileHandle::seekToEndOfFile()
{
   const off_t end = lseek(fd_, 0, SEEK_END);
   return end < 0 ? 0 : uint64_t(end);
}

bool NSFileHandle::seekToOffset(uint64_t offset, NSError** error)
{
   // A larger offset would turn negative as off_t, so it is refused before the seek.
   if (offset > uint64_t(INT64_MAX) || lseek(fd_, off_t(offset), SEEK_SET) < 0) {
      setError(error, offset > uint64_t(INT64_MAX) ? EINVAL : errno);
      return false;
   }
   return true;
}
