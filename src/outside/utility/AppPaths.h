#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/ZbExport.h"

// The editor's standard folders and files, all below the per-user data folder
// (Zb::PathsLite::getUserDataPath()). Folder paths end with the path separator. Nothing is
// created here. Safe from any thread.

// The log folder: the user data folder, "Logs" and a separator.
UTILITY_API LightweightString<wchar_t> getSystemLogDirectory();
// "error.log" in the log folder: where the program sends standard output.
UTILITY_API LightweightString<wchar_t> getErrorLogPathname();

// The local projects folder: the user data folder, "Projects" and a separator.
UTILITY_API LightweightString<wchar_t> getLocalProjectsDir();

// The projects base folder, the folder of the current project space: the local projects
// folder until setProjectsBaseDirectory names another.
UTILITY_API LightweightString<wchar_t> getProjectsBaseDirectory();
// Makes folder the projects base folder (the project-space manager's choice); a separator
// is added when missing. An empty folder goes back to the local projects folder.
UTILITY_API void setProjectsBaseDirectory(const LightweightString<wchar_t>& folder);

// The extension of the path's file name without its point; empty when there is none.
UTILITY_API LightweightString<wchar_t> getExtension(const LightweightString<wchar_t>& path);

// The preferences folder: the user data folder, "Preferences" and a separator. settingsType
// is kept for the editor (0: the user's own settings).
UTILITY_API LightweightString<wchar_t> getPrefsDirectory(int settingsType);
// The lists folder, where film lists and change lists go by default: the user data folder,
// "Lists" and a separator.
UTILITY_API LightweightString<wchar_t> getListsDirectory();
// The folder of look-up tables (LUT files): the user data folder, "LUTs" and a separator.
// settingsType is kept for the editor (0: the user's own).
UTILITY_API LightweightString<wchar_t> getLUTDirectory(int settingsType);

// name made one valid file name: characters a file name cannot hold become '_'
// (Zb::FilespecUtils::makeValidFilespecNTFS); empty when nothing valid is left.
UTILITY_API LightweightString<wchar_t> validateFileName(const LightweightString<wchar_t>& name);
