#include "outside/editing/EditingFiles.h"

#include "OS/iFile.h"
#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "outside/utility/StringConversion.h"

#include <atomic>

#include <unistd.h>

namespace EditingFiles {

bool writeText(const LightweightString<wchar_t>& path, const LightweightString<char>& text)
{
   static std::atomic<unsigned> counter{0};
   iFileManager* files = OS()->fileMgr();
   // Unique per process and call, so two writers of one file never share a temporary.
   const LightweightString<wchar_t> temporary = path + L"." + Zb::WStringFromInteger(int64_t(::getpid())) + L"." +
                                                Zb::WStringFromInteger(int64_t(++counter)) + L".tmp";
   Zb::Ptr<iFile> file = files->openFile(temporary, iFile::eWrite, iFile::eCreateNew, iFile::eShareNone, 0);
   if (!file)
      return false;
   const bool written = text.empty() || file->write(const_cast<char*>(text.c_str()), text.size());
   file = nullptr;
   if (!written || !files->moveFile(temporary, path, true)) {
      files->deleteFile(temporary);
      return false;
   }
   return true;
}

} // namespace EditingFiles
