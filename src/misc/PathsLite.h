#pragma once

#include "OS/LightweightString.h"
#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "OS/iShell.h"

#include <cwctype>

namespace Zb {

// Where the program keeps its per-user data.
struct PathsLite
{
   // The application description in title case ("SARN Fable" gives "Sarn Fable").
   static LightweightString<wchar_t> getAppFolderName() { return titleCase(OS()->fileMgr()->getAppDescription()); }

   // The home folder, the application description and a separator. The description keeps
   // its own spelling, so this is the folder that also holds the settings files
   // ("SARN Fable/Preferences"): on a file system that tells letter case apart the title-case
   // name would be a second folder.
   static LightweightString<wchar_t> getUserDataPath()
   {
      iFileManager* files = OS()->fileMgr();
      return OS()->shell()->getFolderLocation(iShell::eUserData) + files->getAppDescription() +
             files->getPathSeparator();
   }

   // Where the error log's numbered backups go: the user data folder, "Logs", a separator,
   // "Backup" and a separator.
   static LightweightString<wchar_t> getErrorLogBackupFolder()
   {
      const wchar_t separator[2] = {OS()->fileMgr()->getPathSeparator(), 0};
      return getUserDataPath() + L"Logs" + separator + L"Backup" + separator;
   }

   // The first character and every one after a space upper-cased, the others lower-cased;
   // only the first 65535 characters are looked at. The text is copied only when a
   // character changes.
   static LightweightString<wchar_t> titleCase(const LightweightString<wchar_t>& text)
   {
      const uint32_t limit = text.size() < 65535 ? text.size() : 65535;
      const wchar_t* chars = text.c_str();
      LightweightString<wchar_t> out;
      bool copying = false;
      for (uint32_t i = 0; i < limit; ++i) {
         const wchar_t ch = chars[i];
         const wchar_t cased = wchar_t(i == 0 || chars[i - 1] == L' ' ? std::towupper(wint_t(ch)) : std::towlower(wint_t(ch)));
         if (!copying && cased != ch) {
            out = text.substr(0, i);
            out.reserve(text.size());
            copying = true;
         }
         if (copying)
            out.push_back(cased);
      }
      if (!copying)
         return text;
      if (limit < text.size())
         out += text.c_str() + limit;
      return out;
   }
};

} // namespace Zb
