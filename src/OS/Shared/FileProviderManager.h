#pragma once

#include "OS/iFileManager.h"
#include "OS/iFileProvider.h"

// The registry of file providers, base of the file manager. Its list (newest first) and
// its lock are process-wide; the lock is made on first use, never while the OS object is
// being built. Providers are not owned: each registers itself and deregisters before it
// is destroyed.
class FileProviderManager : public iFileManager
{
public:
   // Registry operations.
   bool isVirtual(const String& path) const override;
   void registerFileProvider(iFileProvider* provider) const override;
   void deRegisterFileProvider(iFileProvider* provider) const override;
   String getRealFilename(const String& path) const override;
   String getDisplayFilename(const String& path) const override;
   String getVirtualTarget(const String& path) const override;
   iFileProvider* getProviderFor(const String& path) const override;
   String getProviderID(const String& path) const override;
   bool isStreamingFile(const String& path) const override;
   String getMountedFilename(const String& path) const override;

   // Forwarded file operations: the owner of a virtual name gets its target.
   Zb::Ptr<iFile> openFile(const String& path, uint32_t access, iFile::eOpenBehaviour behaviour,
                           iFile::eShareMode share, uint32_t attributes) const override;
   int copyFile(const String& from, const String& to, bool failIfExists, ProgressCallback progress) const override;
   bool deleteFile(const String& path) const override;
   bool fileExists(const String& path) const override;
   uint64_t getFileSize(const String& path) const override;
   uint32_t getFileAttributes(const String& path) const override;
   DirectoryItem getInfo(const String& path) const override;
   bool createDirectory(const String& path) const override;
   void getDirectoryContents(const String& pathWithPattern, std::vector<DirectoryItem>& items, bool files,
                             bool folders) const override;
};
