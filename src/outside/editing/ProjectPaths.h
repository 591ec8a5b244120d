#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/ZbExport.h"
#include "outside/utility/Cookie.h"

// Where a project keeps its files. A project is the folder named by its cookie's text in a
// project space (space: empty for the current one, getProjectsBaseDirectory()), or by
// another spelling of that text when only such a folder exists. A null
// cookie, or one of kind 'I', stands for the current project. Folders end in the path
// separator; nothing is created here.
EDITING_API LightweightString<wchar_t> getProjectDirectory(const Cookie& project, const LightweightString<wchar_t>& space);
// "Rooms": room files, the room counter and the project's user-interface state.
EDITING_API LightweightString<wchar_t> getRoomsDir(const Cookie& project);
EDITING_API LightweightString<wchar_t> getProjectGroupsDirectory(const Cookie& project, const LightweightString<wchar_t>& space);
EDITING_API LightweightString<wchar_t> getProjectDocumentsDirectory(const Cookie& project,
                                                                    const LightweightString<wchar_t>& space);
EDITING_API LightweightString<wchar_t> getProjectSearchesDirectory(const Cookie& project,
                                                                   const LightweightString<wchar_t>& space);
EDITING_API LightweightString<wchar_t> getProjectResourcesDir(const Cookie& project);
// The resources folder of the current project space ("Resources" in its folder).
EDITING_API LightweightString<wchar_t> getProjectSpaceResourcesDir();
// The ending of edit files, ".edit" (the flag asks for the ending without the point).
EDITING_API LightweightString<wchar_t> getEditFilenameExt(bool withoutPoint);
// The file that holds what the project list shows of a project.
EDITING_API LightweightString<wchar_t> getProjectSummaryFile(const Cookie& project, const LightweightString<wchar_t>& space);

// The project's object table (oledb): the project cookie converted to kind 'O', ".odb".
EDITING_API LightweightString<wchar_t> getObjectTableFile(const Cookie& project, const LightweightString<wchar_t>& space);

// Makes folder and every missing folder above it; true when it exists afterwards.
EDITING_API bool makeFolders(const LightweightString<wchar_t>& folder);
