/*
 * Carries out file access with plain descriptor calls, and converts a descriptor's times to and
 * from ticks of 10000000 a second. The constructor opens the file once and everything later uses
 * that descriptor. Positioned transfers seek and then call the plain transfer under one hold of
 * the lock, so no other transfer can move the offset in between. The asynchronous calls and
 * truncate refuse with false.
 */
#include "OS/Mac/File.h"

#include "OS/Mac/FileManager.h"
#include "OS/iOperatingSystem.h"
#include "OS/iThreadManager.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

int openFlags(uint32_t access, iFile::eOpenBehaviour behaviour)
{
   // A value other than exactly eRead or eWrite opens for both.
   int flags = access == iFile::eRead ? O_RDONLY : access == iFile::eWrite ? O_WRONLY : O_RDWR;
   switch (behaviour) {
   case iFile::eCreateNew:
      // O_EXCL makes the test for an existing file and its creation one step, so only one of two
      // competing callers succeeds.
      flags |= O_CREAT | O_EXCL;
      break;
   case iFile::eOpenAlways:
      flags |= O_CREAT;
      break;
   case iFile::eCreateAlways:
      flags |= O_CREAT | O_TRUNC;
      break;
   // No O_CREAT here, so the file must already exist.
   default:
      break;
   }
   return flags | O_CLOEXEC;
}

} // namespace

uint64_t FileTimes::ofDescriptor(int fd, iFile::eTimeType type)
{
   struct stat st;
   if (fstat(fd, &st) != 0)
      return 0;
   switch (type) {
   case iFile::eModified:
      return fromSeconds(st.st_mtime);
   case iFile::eCreated:
      return fromSeconds(st.st_ctime);
   default:
      return fromSeconds(st.st_atime);
   }
}

bool FileTimes::setOnDescriptor(int fd, iFile::eTimeType type, uint64_t time)
{
   if (type == iFile::eCreated)
      return false;
   // The microseconds stay zero and the division drops fractions: 15000000 ticks set both times to
   // second 1.
   timeval times[2] = {};
   times[0].tv_sec = time_t(toSeconds(time));
   times[1].tv_sec = times[0].tv_sec;
   return futimes(fd, times) == 0;
}

File::File(const LightweightString<wchar_t>& name, uint32_t access, eOpenBehaviour behaviour, eShareMode,
           uint32_t attributes)
   : attributes_(attributes), osPath_(FileManager::ZbtoOS(name)), name_(name)
{
   // Ordinary files: read and write for everyone the user's creation mask allows. Opening to
   // read never waits (a pipe with no writer would block the open for ever); reads then block
   // as usual.
   const bool reading = access == iFile::eRead;
   // A signal can interrupt the open, so it is repeated; any other error leaves fd_ at -1.
   do
      fd_ = ::open(osPath_.c_str(), openFlags(access, behaviour) | (reading ? O_NONBLOCK : 0), 0666);
   while (fd_ == -1 && errno == EINTR);
   if (fd_ != -1 && reading) {
      const int flags = ::fcntl(fd_, F_GETFL);
      if (flags != -1)
         ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
   }
   // Made even when the open failed, because transfers take the lock before they touch the
   // descriptor.
   lock_ = OS()->threadMgr()->createCriticalSection(0);
}

File::~File()
{
   if (fd_ == -1)
      return; // never opened: the name may belong to a file this object did not make
   ::close(fd_);
   if (attributes_ & kDeleteOnClose)
      ::unlink(osPath_.c_str());
}

LightweightString<wchar_t> File::getFileName() const
{
   return name_;
}

uint32_t File::read(void* buffer, unsigned int count)
{
   CriticalSectionLock hold(lock_);
   const ssize_t n = ::read(fd_, buffer, count);
   return n < 0 ? 0xFFFFFFFFu : uint32_t(n);
}

uint32_t File::readAt(unsigned long long position, void* buffer, unsigned int count)
{
   // read takes the lock a second time, which works only because it is recursive.
   CriticalSectionLock hold(lock_);
   if (!positionAt(position))
      return 0;
   return read(buffer, count);
}

bool File::readAsync(void*, unsigned int, Zb::Ptr<iAsyncContext>)
{
   return false;
}

bool File::readAtAsync(unsigned long long, void*, unsigned int, Zb::Ptr<iAsyncContext>)
{
   return false;
}

bool File::write(void* buffer, unsigned int count)
{
   CriticalSectionLock hold(lock_);
   // A short write is reported as a failure, though part of the data may be in the file and the
   // position moved.
   return ::write(fd_, buffer, count) == ssize_t(count);
}

bool File::writeAsync(void*, unsigned int, Zb::Ptr<iAsyncContext>)
{
   return false;
}

bool File::writeAt(unsigned long long position, void* buffer, unsigned int count)
{
   CriticalSectionLock hold(lock_);
   if (!positionAt(position))
      return false;
   return write(buffer, count);
}

bool File::writeAtAsync(unsigned long long, void*, unsigned int, Zb::Ptr<iAsyncContext>)
{
   return false;
}

bool File::positionAt(unsigned long long position)
{
   // A value above INT64_MAX would turn negative as off_t, so it is refused before the seek.
   return position <= uint64_t(INT64_MAX) && lseek(fd_, off_t(position), SEEK_SET) >= 0;
}

uint64_t File::getPosition()
{
   // A failed seek gives -1, which reaches the caller as the largest 64-bit value.
   return uint64_t(lseek(fd_, 0, SEEK_CUR));
}

uint64_t File::getTime(eTimeType type)
{
   return FileTimes::ofDescriptor(fd_, type);
}

bool File::setTime(eTimeType type, unsigned long long const& time)
{
   return FileTimes::setOnDescriptor(fd_, type, time);
}

uint64_t File::getSize()
{
   struct stat st;
   return fstat(fd_, &st) == 0 ? uint64_t(st.st_size) : 0;
}

bool File::truncate(unsigned long long)
{
   return false;
}

bool File::isOpen() const
{
   return fd_ != -1;
}
