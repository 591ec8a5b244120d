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
   const LightweightString<wchar_t> temporary =
      path + L"." + Zb::WStringFromInteger(int64_t(::getpid())) + L"." + Zb::WStringFromInteger(int64_t(++counter)) + L".tmp";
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

namespace EditingFiles {

LightweightString<wchar_t> withSeparator(const LightweightString<wchar_t>& folder)
{
   const wchar_t separator[2] = {OS()->fileMgr()->getPathSeparator(), 0};
   return folder.empty() || folder[folder.size() - 1] == separator[0] ? folder : folder + separator;
}

bool makeFolders(const LightweightString<wchar_t>& folder)
{
   iFileManager* files = OS()->fileMgr();
   const wchar_t separator = files->getPathSeparator();
   for (size_t end = 1; end <= folder.size(); ++end) {
      if (end < folder.size() && folder[end] != separator)
         continue;
      const LightweightString<wchar_t> level = folder.substr(0, end);
      if (!files->fileExists(level))
         files->createDirectory(level);
   }
   return files->fileExists(folder);
}

} // namespace EditingFiles
