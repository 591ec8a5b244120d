/*
 * Works out where the remembered password is kept and saves it there. Asking for the path also
 * creates missing folders, so write() can save straight after it.
 */
#include "MelodriftPasswordFile.h"

#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "OS/iShell.h"
#include "outside/utility/FileData.h"

LightweightString<wchar_t> MelodriftPasswordFile::path()
{
   const LightweightString<wchar_t> home = OS()->shell()->getFolderLocation(iShell::eUserData);
   if (home.empty())
      return {};
   iFileManager* files = OS()->fileMgr();
   const LightweightString<wchar_t> folder = home + files->getAppDescription() + L"/Preferences";
   if (!files->fileExists(folder)) {
      const LightweightString<wchar_t> parent = home + files->getAppDescription();
      // The outer folder comes first, since the inner one is created inside it.
      if (!files->fileExists(parent))
         files->createDirectory(parent);
      files->createDirectory(folder);
   }
   return folder + L"/MelodriftClipSettings";
}

bool MelodriftPasswordFile::write(const LightweightString<char>& text)
{
   const LightweightString<wchar_t> target = path();
   // An empty path means there is no user-data folder; nothing is written then.
   return !target.empty() && saveFile(target, text.c_str(), unsigned(text.size()), true, FileAccess::eOwnerOnly);
}
