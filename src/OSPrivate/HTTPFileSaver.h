#pragma once

#include "OS/LightweightString.h"
#include "OS/Ptr.h"
#include "OS/iFile.h"
#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "outside/utility/BackgroundTaskQueueBase.h"
#include "outside/utility/ByteBufferImpl.h"
#include "outside/utility/LoggerHandle.h"

// Receives a streamed download into a new file. The transfer calls begin, handleData for
// each piece, then end, all on one thread; a transfer that fails or is cancelled calls
// abort instead of end (handleData does so itself when it refuses a piece). A file that
// this saver created is then removed, so the download can be tried again to the same path.
class HTTPFileSaver
{
public:
   // Called after each piece with the file's position and the expected total.
   using ProgressFunction = void (*)(void* context, unsigned long long position, unsigned long long total);

   HTTPFileSaver(const LightweightString<wchar_t>& path, unsigned long long total, LoggerHandle log)
      : path_(path), log_(log), total_(total)
   {
   }

   // Creates the file (failing when it exists); total: the announced size, 0 for unknown.
   virtual bool begin(unsigned long long total)
   {
      total_ = total;
      file_ = OS()->fileMgr()->openFile(path_, iFile::eWrite, iFile::eCreateNew, iFile::eShareNone, 0);
      created_ = bool(file_);
      return created_;
   }

   // Writes the piece at offset. False, having removed the partial file, when the task
   // running this transfer was stopped or the write failed.
   virtual bool handleData(unsigned long long offset, const Zb::Ptr<ByteBufferImpl>& data)
   {
      if (BackgroundTaskQueueBase::getCurrentTaskStatus() == iBackgroundTask::eStopped || !file_ || !data) {
         abort();
         return false;
      }
      if (data->getSize() != 0 && !file_->writeAt(offset, data->getBuffer(), data->getSize())) {
         abort();
         return false;
      }
      if (total_ == 0)
         return true;
      const unsigned long long position = file_->getPosition();
      if (progressFunction_)
         progressFunction_(progressContext_, position, total_);
      else
         log_.updateProgress(double(position) / double(total_), LightweightString<wchar_t>());
      return true;
   }

   // Closes the file (when this was its last reference) and keeps it.
   virtual void end()
   {
      file_ = nullptr;
      created_ = false;
   }

   // Closes and removes a file that begin created; nothing else is touched. Safe to call
   // more than once.
   void abort()
   {
      file_ = nullptr;
      if (created_)
         OS()->fileMgr()->deleteFile(path_);
      created_ = false;
   }

   // A set function replaces the log's progress report.
   void setProgressFunction(ProgressFunction function, void* context)
   {
      progressFunction_ = function;
      progressContext_ = context;
   }

   const LightweightString<wchar_t>& getPath() const { return path_; }
   unsigned long long getTotal() const { return total_; }

protected:
   Zb::Ptr<iFile> file_;
   LightweightString<wchar_t> path_;
   LoggerHandle log_;
   unsigned long long total_;
   ProgressFunction progressFunction_ = nullptr;
   void* progressContext_ = nullptr;
   bool created_ = false;
};
