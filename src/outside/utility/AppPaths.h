#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/ZbExport.h"

#include <vector>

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

// The preferences folder of a settings kind (iSettings::eType): for 0, the user's own, the
// user data folder, "Preferences" and a separator; for 1, the global kind (the keyboard sets
// offered to every user), the "Global" folder in it with a separator. Other kinds give the
// user's folder.
UTILITY_API LightweightString<wchar_t> getPrefsDirectory(int settingsType);
// The folder of LUT files of a settings kind: the user data folder, "LUTs" and a separator,
// whatever the kind.
UTILITY_API LightweightString<wchar_t> getLUTDirectory(int settingsType);
// The full paths (folder + name) of the entries of folder whose names match pattern ("*.prefs";
// "*" or empty: all), as iFileManager::getDirectoryContents lists them: plain files with
// `files`, folders with `folders`, in the file system's order. Nothing for a folder that
// cannot be read.
UTILITY_API std::vector<LightweightString<wchar_t>> getDirectoryContents(const LightweightString<wchar_t>& folder,
                                                                         const LightweightString<wchar_t>& pattern,
                                                                         bool files, bool folders);
// The lists folder, where film lists and change lists go by default: the user data folder,
// "Lists" and a separator.
UTILITY_API LightweightString<wchar_t> getListsDirectory();

// name made one valid file name: characters a file name cannot hold become '_'
// (Zb::FilespecUtils::makeValidFilespecNTFS); empty when nothing valid is left.
UTILITY_API LightweightString<wchar_t> validateFileName(const LightweightString<wchar_t>& name);
