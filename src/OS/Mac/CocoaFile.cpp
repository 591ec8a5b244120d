/*
 * Opens a file through NSFileHandle in the constructor and sends reads, writes, seeks and time
 * queries to that one handle. A failed open leaves handle_ null, and those calls then give 0 or
 * false. The handle has a single file position, so readAt, writeAt and getSize hold lock_ from the
 * seek to the end of their work. The asynchronous calls and truncate do nothing and return false.
 */
#include "OS/Mac/CocoaFile.h"

#include "OS/Mac/File.h"
#include "OS/Mac/FileManager.h"
#include "OS/iOperatingSystem.h"
#include "OS/iThreadManager.h"
#include "platform/Foundation/NSFileHandle.h"
#include "platform/Foundation/NSURL.h"

#include <cstring>

CocoaFile::CocoaFile(const LightweightString<wchar_t>& name, uint32_t access, eOpenBehaviour, eShareMode,
                     uint32_t attributes)
   : attributes_(attributes), osPath_(FileManager::ZbtoOS(name)), name_(name)
{
   const NSURL url = NSURL::fileURLWithPath(osPath_.c_str());
   if (access == eRead)
      handle_ = NSFileHandle::fileHandleForReadingFromURL(url, nullptr);
   else if (access == eWrite)
      handle_ = NSFileHandle::fileHandleForWritingToURL(url, nullptr);
   else
      handle_ = NSFileHandle::fileHandleForUpdatingURL(url, nullptr);
   // Made even when the open failed, because readAt and writeAt take the lock before positionAt
   // tests the handle.
   lock_ = OS()->threadMgr()->createCriticalSection(0);
}

CocoaFile::~CocoaFile()
{
   if (handle_)
      handle_->release();
}

LightweightString<wchar_t> CocoaFile::getFileName() const
{
   return name_;
}

uint32_t CocoaFile::read(void* buffer, unsigned int count)
{
   if (!handle_)
      return 0;
   CriticalSectionLock hold(lock_);
   NSData* data = handle_->readDataOfLength(count);
   // Near the end of the file fewer bytes come back: with 40 left, a count of 100 copies and
   // returns 40.
   const uint32_t n = uint32_t(data->length());
   if (n)
      std::memcpy(buffer, data->bytes(), n);
   data->release();
   return n;
}

uint32_t CocoaFile::readAt(unsigned long long position, void* buffer, unsigned int count)
{
   // Held over the seek and the read, or another thread could move the position between them. read
   // takes the lock again, so it has to be recursive.
   CriticalSectionLock hold(lock_);
   if (!positionAt(position))
      return 0;
   return read(buffer, count);
}

bool CocoaFile::readAsync(void*, unsigned int, Zb::Ptr<iAsyncContext>)
{
   return false;
}

bool CocoaFile::readAtAsync(unsigned long long, void*, unsigned int, Zb::Ptr<iAsyncContext>)
{
   return false;
}

bool CocoaFile::write(void* buffer, unsigned int count)
{
   if (!handle_)
      return false;
   CriticalSectionLock hold(lock_);
   // Wraps the caller's buffer without a copy; false keeps the data object from freeing it.
   NSData* data = NSData::dataWithBytesNoCopy(buffer, count, false);
   const bool written = handle_->writeData(data, nullptr);
   data->release();
   return written;
}

bool CocoaFile::writeAsync(void*, unsigned int, Zb::Ptr<iAsyncContext>)
{
   return false;
}

bool CocoaFile::writeAt(unsigned long long position, void* buffer, unsigned int count)
{
   CriticalSectionLock hold(lock_);
   if (!positionAt(position))
      return false;
   return write(buffer, count);
}

bool CocoaFile::writeAtAsync(unsigned long long, void*, unsigned int, Zb::Ptr<iAsyncContext>)
{
   return false;
}

bool CocoaFile::positionAt(unsigned long long position)
{
   return handle_ && handle_->seekToOffset(position, nullptr);
}

uint64_t CocoaFile::getPosition()
{
   return handle_ ? handle_->offsetInFile() : 0;
}

uint64_t CocoaFile::getTime(eTimeType type)
{
   return handle_ ? FileTimes::ofDescriptor(handle_->fileDescriptor(), type) : 0;
}

bool CocoaFile::setTime(eTimeType type, unsigned long long const& time)
{
   return handle_ && FileTimes::setOnDescriptor(handle_->fileDescriptor(), type, time);
}

uint64_t CocoaFile::getSize()
{
   if (!handle_)
      return 0;
   CriticalSectionLock hold(lock_);
   // Finding the size moves the shared position, so it is put back: at 10 in a 50-byte file this
   // returns 50 and leaves the position at 10.
   const uint64_t at = handle_->offsetInFile();
   const uint64_t size = handle_->seekToEndOfFile();
   handle_->seekToOffset(at, nullptr);
   return size;
}

bool CocoaFile::truncate(unsigned long long)
{
   return false;
}

bool CocoaFile::isOpen() const
{
   return handle_ != nullptr;
}
