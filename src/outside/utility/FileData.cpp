#include "outside/utility/FileData.h"

#include "OS/iFile.h"
#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "OS/iThreadManager.h"
#include "outside/utility/ByteBufferImpl.h"

#include <atomic>
#include <string>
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

bool saveFile(const LightweightString<wchar_t>& path, const void* data, unsigned length, bool replace)
{
   if (path.empty() || (!replace && OS()->fileMgr()->fileExists(path)))
      return false;
   static std::atomic<unsigned> serial{0};
   const std::string suffix = ".part-" + std::to_string(getpid()) + "-" + std::to_string(++serial);
   LightweightString<wchar_t> temporary(path);
   for (char c : suffix)
      temporary.push_back(wchar_t(c));
   iFileManager* files = OS()->fileMgr();
   bool written = false;
   {
      Zb::Ptr<iFile> file = files->openFile(temporary, iFile::eWrite, iFile::eCreateNew, iFile::eShareNone, 0);
      if (!file)
         return false;
      written = length == 0 || file->write(const_cast<void*>(data), length);
   }
   if (written && files->moveFile(temporary, path, replace))
      return true;
   files->deleteFile(temporary);
   return false;
}
