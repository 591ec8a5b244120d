/*
 * Serves reads of an HTTP resource from the nearest place that has the bytes: a whole local copy,
 * else the block in memory, the partial file, or a new request. readLocked makes that choice piece
 * by piece; fetch and fetchInto send the requests, and takeReply turns a reply into the block and
 * learns the size from it. Received bytes are offered to keepBytes, which extends the partial file
 * only at its end. The private helpers expect lock_ to be held, so close and other reads wait
 * while a request is under way.
 */
#include "outside/importexport/StreamingFile.h"

#include "outside/importexport/StreamingFileMap.h"
#include "OS/iOperatingSystem.h"
#include "outside/utility/BackgroundTaskQueueBase.h"
#include "outside/utility/StringConversion.h"
#include "outside/utility/iMemHolder.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace {

// Bytes asked for per request: small reads in a row cost one request per block.
constexpr uint32_t kBlockSize = 256 * 1024;

} // namespace

Zb::Ptr<StreamingFile> StreamingFile::create(const Zb::Ptr<iHTTPServer>& server, const LightweightString<wchar_t>& path,
                                             const LightweightString<wchar_t>& name, const LightweightString<wchar_t>& localCopy,
                                             uint64_t size)
{
   if (!server || path.empty())
      return Zb::Ptr<StreamingFile>();
   Zb::Ptr<iFile> local;
   if (!localCopy.empty() && OS()->fileMgr()->fileExists(localCopy))
      local = OS()->fileMgr()->openFile(localCopy, iFile::eRead, iFile::eOpenExisting, iFile::eShareRead, 0);
   // Kept only when the copy did open: a copy that is missing or cannot be opened leaves both
   // empty and the file streams.
   const LightweightString<wchar_t> localPath = local ? localCopy : LightweightString<wchar_t>();
   return Zb::Ptr<StreamingFile>(new StreamingFile(server, path, name, local, localPath, size));
}

Zb::Ptr<StreamingFile> StreamingFile::createWithPartialFile(const Zb::Ptr<iHTTPServer>& server,
                                                            const LightweightString<wchar_t>& path,
                                                            const LightweightString<wchar_t>& name,
                                                            const LightweightString<wchar_t>& partialFile, uint64_t size)
{
   Zb::Ptr<StreamingFile> file = create(server, path, name, LightweightString<wchar_t>(), size);
   if (!file || partialFile.empty())
      return file;
   file->partial_ = OS()->fileMgr()->openFile(partialFile, iFile::eReadWrite, iFile::eOpenAlways, iFile::eShareReadWrite, 0);
   if (file->partial_) {
      file->partialPath_ = partialFile;
      // The length alone says what is held, so the file must be a prefix without gaps: 300000
      // bytes there stand for bytes 0 to 299999 of the resource.
      file->partialSize_ = file->partial_->getSize();
   }
   return file;
}

StreamingFile::StreamingFile(const Zb::Ptr<iHTTPServer>& server, const LightweightString<wchar_t>& path,
                             const LightweightString<wchar_t>& name, const Zb::Ptr<iFile>& local,
                             const LightweightString<wchar_t>& localPath, uint64_t size)
   : server_(server), path_(path), name_(name), local_(local), localPath_(localPath), size_(size), sizeKnown_(size != 0)
{
   // Listed once the members are set, since closeFile on another thread may call close from here
   // on.
   Zb::StreamingFileMap::add(this, name_);
}

StreamingFile::~StreamingFile()
{
   // First, while every member is alive: a closeFile under way may still be using this.
   Zb::StreamingFileMap::remove(this, name_);
}

bool StreamingFile::close(bool discardPartial)
{
   CriticalSectionScope hold(lock_);
   if (closed_)
      return false;
   closed_ = true;
   block_ = nullptr;
   blockSize_ = 0;
   // Without local_, later reads go to readLocked, which answers 0 for a closed file.
   local_ = nullptr;
   partial_ = nullptr;
   partialSize_ = 0;
   if (discardPartial && !partialPath_.empty())
      OS()->fileMgr()->deleteFile(partialPath_);
   return true;
}

bool StreamingFile::isOpen() const
{
   CriticalSectionScope hold(lock_);
   return !closed_;
}

LightweightString<wchar_t> StreamingFile::getFileName() const
{
   return name_;
}

bool StreamingFile::fetch(uint64_t position, uint32_t wanted)
{
   // While the size is unknown atEnd is false, so the request itself finds out where the end is.
   if (closed_ || atEnd(position))
      return false;
   uint64_t total = 0;
   const Zb::Ptr<iHTTPResponse> response = server_->getRange(path_, position, std::max(kBlockSize, wanted), total);
   return takeReply(response, position, total);
}

bool StreamingFile::takeReply(const Zb::Ptr<iHTTPResponse>& response, uint64_t position, uint64_t total)
{
   if (!response)
      return false;
   const int status = response->getStatus();
   const Zb::Ptr<iMemHolder> body = response->getBody();
   // With no body the block has size 0, so inBlock is false everywhere and the null block_ is not
   // read.
   const unsigned used = body ? body->getUsed() : 0;
   if (status == iHTTPResponse::ePartialContent || status == iHTTPResponse::eOK) {
      // A 200 is the whole resource: the server does not read ranges.
      blockStart_ = status == iHTTPResponse::eOK ? 0 : position;
      block_ = body;
      blockSize_ = used;
      if (status == iHTTPResponse::eOK) {
         size_ = used;
         sizeKnown_ = true;
      } else if (total != 0) {
         size_ = total;
         sizeKnown_ = true;
      } else if (used == 0) {
         // No total and nothing more: this is the end.
         size_ = position;
         sizeKnown_ = true;
      }
      keepBlock();
      // A 200 of 1000 bytes for position 1500 makes the block 0 to 999 and answers false; the
      // size, now 1000, then stops further requests there.
      return inBlock(position);
   }
   if (status == iHTTPResponse::eRangeNotSatisfiable) {
      // A total of 0 is believed only at position 0, where it means an empty resource; further on
      // it would wipe out a size already learnt.
      if (total != 0 || position == 0) {
         size_ = total;
         sizeKnown_ = true;
      }
   }
   return false;
}

int64_t StreamingFile::fetchInto(uint64_t position, char* buffer, uint32_t count)
{
   if (closed_ || atEnd(position))
      return 0;
   uint64_t total = 0;
   uint32_t received = 0;
   const Zb::Ptr<iHTTPResponse> response = server_->getRangeInto(path_, position, buffer, count, received, total);
   if (response && response->getStatus() == iHTTPResponse::ePartialContent && received != 0) {
      if (total != 0) {
         size_ = total;
         sizeKnown_ = true;
      }
      // The block stays as it was: these bytes are kept in the partial file, if there is one, and
      // in the caller's buffer.
      keepBytes(position, buffer, received);
      return received;
   }
   return takeReply(response, position, total) ? -1 : 0;
}

void StreamingFile::keepBlock()
{
   if (blockSize_ != 0)
      keepBytes(blockStart_, blockBytes(), blockSize_);
}

void StreamingFile::keepBytes(uint64_t start, const char* bytes, uint64_t size)
{
   // Bytes that start past the partial end would leave a hole, and bytes that end within it add
   // nothing.
   if (!partial_ || size == 0 || start > partialSize_ || start + size <= partialSize_)
      return;
   // With 1000 bytes held, 1000 bytes from 600 on give a skip of 400: the last 600 are written at
   // 1000 and partialSize_ becomes 1600. A failed write leaves partialSize_ alone, so a later
   // fetch can add them.
   const uint64_t skip = partialSize_ - start;
   if (partial_->writeAt(partialSize_, const_cast<char*>(bytes) + skip, unsigned(size - skip)))
      partialSize_ = start + size;
}

uint32_t StreamingFile::readLocked(uint64_t position, void* buffer, uint32_t count)
{
   if (closed_)
      return 0;
   char* out = static_cast<char*>(buffer);
   uint32_t done = 0;
   while (done < count) {
      const uint64_t at = position + done;
      if (partial_ && at < partialSize_ && !inBlock(at)) {
         // Cut at the partial end: 500 bytes from 800 with 1000 held take 200 here, and the next
         // turn fetches from 1000, just where keepBytes can append.
         const uint32_t want = uint32_t(std::min<uint64_t>(count - done, partialSize_ - at));
         const uint32_t got = partial_->readAt(at, out + done, want);
         // A failed read of the partial file is no end: the bytes are requested instead.
         if (got != 0 && got <= want) {
            done += got;
            continue;
         }
      }
      if (!inBlock(at) && count - done >= kBlockSize) {
         // A read of a block or more goes straight into the caller's buffer, without a copy
         // kept; a server without ranges gives the whole resource as the block instead.
         const int64_t got = fetchInto(at, out + done, count - done);
         if (got > 0) {
            done += uint32_t(got);
            continue;
         }
         // 0 ends the read with what it has; -1 means the block now holds at, so the copy below
         // serves it.
         if (got == 0)
            break;
      }
      else if (!inBlock(at) && !fetch(at, count - done))
         break;
      // The block holds at by now, so offset is below blockSize_ and n is at least 1: each turn
      // moves on.
      const uint64_t offset = at - blockStart_;
      const uint32_t n = uint32_t(std::min<uint64_t>(count - done, blockSize_ - offset));
      std::memcpy(out + done, blockBytes() + offset, n);
      done += n;
   }
   return done;
}

uint32_t StreamingFile::read(void* buffer, unsigned int count)
{
   CriticalSectionScope hold(lock_);
   const uint32_t n = local_ ? local_->readAt(position_, buffer, count) : readLocked(position_, buffer, count);
   position_ += n;
   return n;
}

uint32_t StreamingFile::readAt(unsigned long long position, void* buffer, unsigned int count)
{
   CriticalSectionScope hold(lock_);
   return local_ ? local_->readAt(position, buffer, count) : readLocked(position, buffer, count);
}

bool StreamingFile::positionAt(unsigned long long position)
{
   CriticalSectionScope hold(lock_);
   // A position past the end is accepted; no request is made until the next read.
   position_ = position;
   return true;
}

uint64_t StreamingFile::getPosition()
{
   CriticalSectionScope hold(lock_);
   return position_;
}

uint64_t StreamingFile::getSize()
{
   CriticalSectionScope hold(lock_);
   if (local_)
      return local_->getSize();
   // What fetch answers does not matter: for an empty resource it is false, yet the size is
   // settled at 0.
   if (!sizeKnown_)
      fetch(0);
   return sizeKnown_ ? size_ : 0;
}

int StreamingFile::saveAs(const LightweightString<wchar_t>& destination, bool failIfExists,
                          iFileManager::ProgressCallback progress)
{
   if (destination.empty())
      return iFileManager::eCopyFailed;
   if (failIfExists && OS()->fileMgr()->fileExists(destination))
      return iFileManager::eTargetExists;
   bool fromLocal = false;
   {
      // Held only for the look at local_, so copying a local file does not keep readers waiting;
      // localPath_ does not change after construction.
      CriticalSectionScope hold(lock_);
      fromLocal = bool(local_);
   }
   if (fromLocal)
      return OS()->fileMgr()->copyFile(localPath_, destination, failIfExists, progress);
   return saveRemote(destination, failIfExists, progress);
}

int StreamingFile::saveRemote(const LightweightString<wchar_t>& destination, bool failIfExists,
                              iFileManager::ProgressCallback progress)
{
   static std::atomic<unsigned> counter{0};
   iFileManager* files = OS()->fileMgr();
   // A name of this process and call alone, beside the destination so the last step is a
   // rename within one folder.
   const LightweightString<wchar_t> partial = destination + L"." + Zb::WStringFromInteger(int64_t(::getpid())) + L"." +
                                              Zb::WStringFromInteger(int64_t(++counter)) + L".part";
   Zb::Ptr<iFile> out = files->openFile(partial, iFile::eWrite, iFile::eCreateNew, iFile::eShareNone, 0);
   if (!out)
      return iFileManager::eCopyFailed;

   int result = iFileManager::eCopied;
   {
      // Held for the whole copy, progress calls included, so progress must not wait for another
      // thread that uses this file. position_ is left alone.
      CriticalSectionScope hold(lock_);
      // Through readLocked, so a partial file serves what it holds and keeps what is fetched.
      std::vector<char> chunk(kBlockSize);
      uint64_t position = 0;
      for (;;) {
         if (BackgroundTaskQueueBase::getCurrentTaskStatus() == iBackgroundTask::eStopped) {
            result = iFileManager::eCopyCancelled;
            break;
         }
         if (atEnd(position))
            break;
         const uint32_t n = readLocked(position, chunk.data(), kBlockSize);
         // No bytes can mean the end or a failure; the size, perhaps learnt by this very read,
         // tells them apart. An empty resource thus ends as eCopied with an empty file.
         if (n == 0) {
            if (!atEnd(position))
               result = iFileManager::eCopyFailed;
            break;
         }
         if (!out->writeAt(position, chunk.data(), n)) {
            result = iFileManager::eCopyFailed;
            break;
         }
         position += n;
         if (progress.function && !progress.function(progress.context, position, sizeKnown_ ? size_ : 0)) {
            result = iFileManager::eCopyCancelled;
            break;
         }
      }
   }
   // Let go before the move, so that a finished file is renamed.
   out = nullptr;
   // The destination may have appeared during the download, so a failed move looks for it again to
   // choose the result.
   if (result == iFileManager::eCopied && !files->moveFile(partial, destination, !failIfExists))
      result = files->fileExists(destination) ? iFileManager::eTargetExists : iFileManager::eCopyFailed;
   if (result != iFileManager::eCopied)
      files->deleteFile(partial);
   return result;
}
