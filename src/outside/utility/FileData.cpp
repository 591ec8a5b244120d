#include "outside/utility/FileData.h"

#include "OS/TemporaryFiles.h"
#include "OS/iFile.h"
#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "outside/utility/StringConversion.h"

#include <unistd.h>

bool saveFile(const LightweightString<wchar_t>& path, const void* data, unsigned length)
{
   if (path.empty())
      return false;
   const LightweightString<char> target = toUTF8(path);
   Zb::removeStaleTemporaries(target);
   LightweightString<char> made;
   const int fd = Zb::createTemporaryBeside(target, made, 0666);
   if (fd < 0)
      return false;
   ::close(fd);
   iFileManager* files = OS()->fileMgr();
   const LightweightString<wchar_t> temporary = fromUTF8(made);
   bool written = false;
   {
      Zb::Ptr<iFile> file = files->openFile(temporary, iFile::eWrite, iFile::eCreateAlways, iFile::eShareNone, 0);
      written = file && (length == 0 || file->write(const_cast<void*>(data), length));
   }
   if (written && files->moveFile(temporary, path, true))
      return true;
   files->deleteFile(temporary);
   return false;
}
