/*
 * Small file and folder helpers that go through OS()->fileMgr() for the path separator and for
 * each folder check or creation.
 */
#include "outside/editing/EditingFiles.h"

#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "outside/utility/FileData.h"

namespace EditingFiles {

bool writeText(const LightweightString<wchar_t>& path, const LightweightString<char>& text)
{
   return saveFile(path, text.c_str(), text.size());
}

LightweightString<wchar_t> withSeparator(const LightweightString<wchar_t>& folder)
{
   const wchar_t separator[2] = {OS()->fileMgr()->getPathSeparator(), 0};
   return folder.empty() || folder[folder.size() - 1] == separator[0] ? folder : folder + separator;
}

bool makeFolders(const LightweightString<wchar_t>& folder)
{
   iFileManager* files = OS()->fileMgr();
   const wchar_t separator = files->getPathSeparator();
   // Starting at 1 keeps a leading separator from giving an empty level. "/a/b" is cut at 2 and 4,
   // so "/a" is made before "/a/b".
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
