#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/PtrFwd.h"
#include "OS/ZbExport.h"
#include "outside/utility/iMemHolder.h"

// Whole files in memory.

// The whole file; null when it cannot be read whole (or is larger than 4 GiB).
UTILITY_API Zb::Ptr<iMemHolder> loadFile(const LightweightString<wchar_t>& path);

// Kinds of file kept in the user's and the projects' folders, each read up to its own bound.
enum class StoredFile {
   eSetting,  // settings and lists of the program and its plug-ins ("SettingsFileLimitKb", 1024)
   eMetadata, // project summaries, metadata and field definitions ("MetadataFileLimitKb", 8192)
};

// The bound of a kind of stored file in bytes, read from the global configuration.
UTILITY_API uint64_t storedFileLimit(StoredFile kind);

// The whole stored file when it is a regular file (also through links) no larger than its
// kind's bound. Anything else -- missing, a folder, a pipe, a device, unreadable, too large --
// gives null; all but a missing file also log a line naming the file and the reason. Never
// waits on a pipe or device and never reads past the bound.
UTILITY_API Zb::Ptr<iMemHolder> loadStoredFile(const LightweightString<wchar_t>& path, StoredFile kind);
// The same with the bound given in bytes.
UTILITY_API Zb::Ptr<iMemHolder> loadStoredFile(const LightweightString<wchar_t>& path, uint64_t limit);
// As loadStoredFile, but only up to and including the first line (ended by "\n" or "\r")
// that equals lastLine, read a block at a time: the head of a long file without reading the
// rest. The whole file when no line does (or lastLine is null).
UTILITY_API Zb::Ptr<iMemHolder> loadStoredFileHead(const LightweightString<wchar_t>& path, StoredFile kind,
                                                   const char* lastLine);
UTILITY_API Zb::Ptr<iMemHolder> loadStoredFileHead(const LightweightString<wchar_t>& path, uint64_t limit,
                                                   const char* lastLine);

enum class FileAccess {
   eShared,    // as the file manager makes files: readable by everyone, less the umask
   eOwnerOnly, // secrets (passwords, tokens): only the owner may read it, from the first byte;
               // flushed to the disk before it replaces the old file
};

// Writes the bytes as the whole file: into a temporary beside it, then renamed to the
// path, so a failed or killed write leaves the former file (or none) in place and no partial
// file. The temporaries that killed writes of the same file left are removed first. With
// replace false an existing file is left as it was and the result is false.
UTILITY_API bool saveFile(const LightweightString<wchar_t>& path, const void* data, unsigned length,
                          bool replace = true, FileAccess access = FileAccess::eShared);
