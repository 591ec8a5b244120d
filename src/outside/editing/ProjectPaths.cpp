/*
 * Turns a project cookie and a space into the paths of that project's folders and files.
 * getProjectDirectory does the resolving: it settles which project and which space are meant and
 * asks ProjectFolders for the folder's name. The other project paths append a fixed name or a
 * converted cookie to its result, so a change there moves them all.
 */
#include "outside/editing/ProjectPaths.h"

#include "OS/iFileManager.h"
#include "OS/iOperatingSystem.h"
#include "outside/editing/ConvertCookie.h"
#include "outside/editing/EditManager.h"
#include "outside/editing/EditingFiles.h"
#include "outside/editing/ProjectFolders.h"
#include "outside/editing/ProjectSpacesManager.h"
#include "outside/utility/AppPaths.h"

namespace {

// getPathSeparator() gives a single character; the 0 after it ends the text, so the string type
// can read it as a string.
LightweightString<wchar_t> separator()
{
   const wchar_t text[2] = {OS()->fileMgr()->getPathSeparator(), 0};
   return LightweightString<wchar_t>(text);
}

LightweightString<wchar_t> subFolder(const Cookie& project, const LightweightString<wchar_t>& space, const wchar_t* name)
{
   return getProjectDirectory(project, space) + name + separator();
}

} // namespace

LightweightString<wchar_t> getProjectDirectory(const Cookie& project, const LightweightString<wchar_t>& space)
{
   const Cookie cookie = project.isNull() || project.kind() == Cookie::eInvalid ? EditManager::getCurrentProjectID() : project;
   // The space must end in a separator before the name is joined: "D:\Space" becomes "D:\Space\",
   // then the folder's name and a closing separator follow.
   const LightweightString<wchar_t> folder = EditingFiles::withSeparator(space.empty() ? getProjectsBaseDirectory() : space);
   return folder + ProjectFolders::folderName(folder, cookie) + separator();
}

LightweightString<wchar_t> getRoomsDir(const Cookie& project)
{
   // The empty space selects the projects base directory, so rooms can be asked for only in the
   // current space.
   return subFolder(project, {}, L"Rooms");
}

LightweightString<wchar_t> getProjectGroupsDirectory(const Cookie& project, const LightweightString<wchar_t>& space)
{
   return subFolder(project, space, L"Groups");
}

LightweightString<wchar_t> getProjectDocumentsDirectory(const Cookie& project, const LightweightString<wchar_t>& space)
{
   return subFolder(project, space, L"Documents");
}

LightweightString<wchar_t> getProjectSearchesDirectory(const Cookie& project, const LightweightString<wchar_t>& space)
{
   return subFolder(project, space, L"Searches");
}

LightweightString<wchar_t> getProjectResourcesDir(const Cookie& project)
{
   return subFolder(project, {}, L"Resources");
}

LightweightString<wchar_t> getEditFilenameExt(bool withoutPoint)
{
   return withoutPoint ? L"edit" : L".edit";
}

LightweightString<wchar_t> getProjectSummaryFile(const Cookie& project, const LightweightString<wchar_t>& space)
{
   return getProjectDirectory(project, space) + L"Summary.json";
}

LightweightString<wchar_t> getObjectTableFile(const Cookie& project, const LightweightString<wchar_t>& space)
{
   return getProjectDirectory(project, space) + convertCookie(project, Cookie::eObjectTable, 255).asWString() + L".odb";
}

bool makeFolders(const LightweightString<wchar_t>& folder)
{
   return EditingFiles::makeFolders(folder);
}

LightweightString<wchar_t> getProjectSpaceResourcesDir()
{
   // Until a space has been set, or after it is forgotten, this text is empty and the base
   // directory takes its place.
   const LightweightString<wchar_t> space = ProjectSpacesManager::getCurrentProjectSpace();
   return EditingFiles::withSeparator(space.empty() ? getProjectsBaseDirectory() : space) + L"Resources" + separator();
}
