/*
 * Builds the editor's standard paths by appending a folder name and the platform's separator to
 * the user data folder, afresh on each call. The projects base folder is the one piece of state:
 * it is kept behind a lock, and while it is empty readers get the local projects folder. The
 * remaining functions work on names alone.
 */
#include "outside/utility/AppPaths.h"

#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "misc/PathsLite.h"
#include "outside/utility/FilespecUtils.h"
#include "Zb/CriticalSection.h"

namespace {

LightweightString<wchar_t> separator()
{
   return LightweightString<wchar_t>(1, OS()->fileMgr()->getPathSeparator());
}

struct ProjectsBase
{
   CriticalSection lock;
   LightweightString<wchar_t> folder; // empty: the local projects folder
};

ProjectsBase& projectsBase()
{
   // Allocated once and not freed, so the folder and its lock can still be used by code that runs
   // during static destruction at exit.
   static ProjectsBase* const base = new ProjectsBase;
   return *base;
}

} // namespace

LightweightString<wchar_t> getSystemLogDirectory()
{
   return Zb::PathsLite::getUserDataPath() + L"Logs" + separator();
}

LightweightString<wchar_t> getErrorLogPathname()
{
   return getSystemLogDirectory() + L"error.log";
}

LightweightString<wchar_t> getLocalProjectsDir()
{
   return Zb::PathsLite::getUserDataPath() + L"Projects" + separator();
}

LightweightString<wchar_t> getProjectsBaseDirectory()
{
   LightweightString<wchar_t> folder;
   {
      ProjectsBase& base = projectsBase();
      CriticalSectionScope hold(base.lock);
      folder = base.folder;
   }
   // The fallback is worked out after the lock is released, so the lock covers no more than
   // reading the string.
   return folder.empty() ? getLocalProjectsDir() : folder;
}

void setProjectsBaseDirectory(const LightweightString<wchar_t>& folder)
{
   LightweightString<wchar_t> value = folder;
   const wchar_t sep = OS()->fileMgr()->getPathSeparator();
   // The empty test protects the index size() - 1 and keeps an empty value empty, which is what
   // selects the local folder. With '/' as separator, "/mnt/show" is stored as "/mnt/show/", and
   // "/mnt/show/" is stored unchanged.
   if (!value.empty() && value[value.size() - 1] != sep)
      value.push_back(sep);
   ProjectsBase& base = projectsBase();
   CriticalSectionScope hold(base.lock);
   base.folder = value;
}

LightweightString<wchar_t> getExtension(const LightweightString<wchar_t>& path)
{
   const int32_t slash = path.find_last_of(L"/");
   const int32_t point = path.find_last_of(L".");
   // A point counts only inside the file name and not as its first character. "/m/take.tar.gz" has
   // slash 2 and point 11 and gives "gz"; "/a.b/c" has point 2 before slash 4 and gives nothing;
   // "/x/.profile" has point 3 right after slash 2 and gives nothing.
   if (point < 0 || point < slash || point == slash + 1)
      return LightweightString<wchar_t>();
   return path.substr(unsigned(point + 1));
}

LightweightString<wchar_t> getPrefsDirectory(int)
{
   return Zb::PathsLite::getUserDataPath() + L"Preferences" + separator();
}

LightweightString<wchar_t> getListsDirectory()
{
   return Zb::PathsLite::getUserDataPath() + L"Lists" + separator();
}

LightweightString<wchar_t> getLUTDirectory(int)
{
   return Zb::PathsLite::getUserDataPath() + L"LUTs" + separator();
}

LightweightString<wchar_t> validateFileName(const LightweightString<wchar_t>& name)
{
   return Zb::FilespecUtils::makeValidFilespecNTFS(LightweightString<wchar_t>(), name, LightweightString<wchar_t>(),
                                                   false, L'_');
}
