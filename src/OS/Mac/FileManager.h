#pragma once

#include "OS/Shared/FileProviderManager.h"

// The file manager of the OS object. No state of its own; built while the OS object is
// being built, so its constructor must not call OS() or allocate.
class FileManager : public FileProviderManager
{
public:
   // Files (FileManager.cpp) ------------------------------------------------------------
   int copyFile(const String& from, const String& to, bool failIfExists, ProgressCallback progress) const override;
   bool moveFile(const String& from, const String& to, bool allowReplace) const override;
   bool deleteFile(const String& path) const override;
   bool touchFile(const String& path, iFile::eTimeType type) const override;
   bool recycleFile(const String& path) const override;
   Zb::Ptr<iFile> openFile(const String& path, uint32_t access, iFile::eOpenBehaviour behaviour,
                           iFile::eShareMode share, uint32_t attributes) const override;
   bool transferOwnership(const String& path) const override;
   String getOwner(const String& path) const override;
   uint64_t getFileSize(const String& path) const override;
   void setFileAttributes(const String& path, uint32_t flags) const override;
   uint32_t getFileAttributes(const String& path) const override;
   bool fileExists(const String& path) const override;
   DirectoryItem getInfo(const String& path) const override;
   Zb::Ptr<iAsyncContext> createAsyncContext(void* context) const override;
   Zb::Ptr<iIOCompletionPort> createIOCompletionPort() const override;
   String getTempFileName(const String& prefix) const override;
   String getAppPath() const override;
   String getAppName() const override;
   String getAppDescription() const override;
   String asString(const uint64_t& time, eDateDisplay date, eTimeDisplay timeOfDay) const override;
   uint64_t timeNow() const override;
   bool isWritable(const String& folder) const override;
   String getUniversalName(const String& path) const override;
   String getCurrentDirectory() const override;
   bool setCurrentDirectory(const String& path) const override;
   String getSafePath() const override;

   // Path conversion between the system's form and the operating system's.
   static LightweightString<char> ZbtoOS(const String& path);
   static String OStoZb(const LightweightString<char>& text);
   static String OStoZb(const char* text);
   static bool isURI(const LightweightString<char>& text);
   static bool isURI(const String& text);
   static bool extMatch(const char* name, const LightweightString<char>& extension);
   // An executable program: no '.' in the last component, and an ELF header.
   static bool isExecutable(const LightweightString<char>& osPath);

   // Folders, drives, libraries and watches (FileManagerFolders.cpp) --------------------
   Zb::Ptr<iDiskDrive> openDrive(const String& path) const override;
   Zb::Ptr<iDiskDrive> openDriveByID(const LightweightString<char>& id) const override;
   Zb::Ptr<iDLL> openDLL(const String& path) const override;
   bool createDirectory(const String& path) const override;
   bool deleteDirectory(const String& path) const override;
   void getDirectoryContents(const String& pathWithPattern, std::vector<DirectoryItem>& items, bool files,
                             bool folders) const override;
   Zb::Ptr<iFile> openDirectory(const String& path) const override;
   Zb::Ptr<iFile> openDirectory(const String& path, iFile::eAccessMode access, iFile::eOpenBehaviour behaviour,
                                iFile::eShareMode share) const;
   unsigned int getNumDiskDrives(iDiskDrive::eType type) const override;
   void getDiskDrives(iDiskDrive::eType type, std::vector<Zb::Ptr<iDiskDrive>>& drives) const override;
   void getNetworkServers(std::vector<Server>& servers) const override;
   void getNetworkShares(const Server& server, std::vector<Share>& shares) const override;
   void getLocalShares(std::vector<Share>& shares) const;
   wchar_t getPathSeparator() const override;
   Zb::Ptr<iWatchable> createWatchable(Zb::Ptr<iWatchHandler> handler, const String& path) const override;

   // Folder part of a path: everything up to and including the last '/'.
   static String getPath(const String& path);
   // Case-insensitive wildcard match of a name against a pattern ('*' and '?').
   static bool wildcardMatch(const char* name, const char* pattern);
};
