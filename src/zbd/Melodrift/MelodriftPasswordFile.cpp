#include "MelodriftPasswordFile.h"

#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "OS/iShell.h"
#include "outside/utility/PrivateFile.h"

LightweightString<wchar_t> MelodriftPasswordFile::path()
{
   const LightweightString<wchar_t> home = OS()->shell()->getFolderLocation(iShell::eUserData);
   if (home.empty())
      return {};
   iFileManager* files = OS()->fileMgr();
   const LightweightString<wchar_t> folder = home + files->getAppDescription() + L"/Preferences";
   if (!files->fileExists(folder)) {
      const LightweightString<wchar_t> parent = home + files->getAppDescription();
      if (!files->fileExists(parent))
         files->createDirectory(parent);
      files->createDirectory(folder);
   }
   return folder + L"/MelodriftClipSettings";
}

bool MelodriftPasswordFile::write(const LightweightString<char>& text)
{
   return PrivateFile::write(path(), text);
}
