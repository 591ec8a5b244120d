/*
 * Gives callers one abstract interface to files, folders, drives, libraries and network shares.
 * Opening calls hand back a Zb::Ptr to a narrower interface such as iFile, iDiskDrive or iDLL,
 * through which the work on that object goes on, while listing calls deliver through a vector the
 * caller supplies. The nested value types are shared with iFileProvider, whose operations take and
 * return them, so a virtual file reports its details and copy progress in the same form as one on
 * disk.
 */
#pragma once

#include "OS/LightweightString.h"
#include "OS/iDLL.h"
#include "OS/iDiskDrive.h"
#include "OS/iFile.h"
#include "OS/iIOCompletionPort.h"
#include "OS/iWatchable.h"

#include <cstdint>
#include <vector>

// Only declared, because iFileProvider.h includes this header for the nested types; including it
// back would make a cycle. Pointers are all that is needed here.
class iFileProvider;

// The one door to files. Names are wide paths with '/' as separator; "//host/share/..."
// names a network share; "Virtual:" + provider id + " " + target names a virtual file
// served by a registered provider. Stateless apart from the provider registry; every
// operation may be called from any thread.
class iFileManager : public iObject
{
public:
   // DirectoryItem flags.
   enum : uint32_t
   {
      // Separate bits that combine: a hidden, read-only file is 1 + 4 + 8 = 13.
      eFileFlag = 1,
      eHiddenFlag = 4,
      eReadOnlyFlag = 8,
      eFolderFlag = 0x10,
      eExecutableFlag = 0x20
   };

   // copyFile results.
   enum eCopyResult
   {
      // Success is 0, the reverse of the bool operations below, so a result must be compared with
      // eCopied and not tested for truth.
      eCopied = 0,
      eCopyFailed = 1,
      eTargetExists = 2,
      eCopyCancelled = 3
   };

   struct DirectoryItem
   {
      LightweightString<wchar_t> name;
      // Starts at 0, which marks neither a file nor a folder.
      uint32_t flags = 0;
      uint64_t size = 0;
      // Both times stay 0 unless filled in; iFileProvider's default getInfo sets only name, flags
      // and size.
      uint64_t modified = 0;
      uint64_t changed = 0;
   };

   // Called after each chunk of a copy; false asks to cancel. A null function: no reports.
   struct ProgressCallback
   {
      bool (*function)(void* context, uint64_t copied, uint64_t total) = nullptr;
      void* context = nullptr;
   };

   enum eDateDisplay
   {
      eNoDate = 0,
      eShortDate = 1,
      eLongDate = 2
   };

   enum eTimeDisplay
   {
      eNoTime = 0,
      eShowTime = 1
   };

   struct Server
   {
      LightweightString<wchar_t> name;
   };

   struct Share
   {
      LightweightString<wchar_t> name;
      LightweightString<wchar_t> path;
   };

   using String = LightweightString<wchar_t>;

   virtual int copyFile(const String& from, const String& to, bool failIfExists, ProgressCallback progress) const = 0;
   virtual bool moveFile(const String& from, const String& to, bool allowReplace) const = 0;
   virtual bool deleteFile(const String& path) const = 0;
   // iFile::eCreated stands for the status-change time, which cannot be set.
   virtual bool touchFile(const String& path, iFile::eTimeType type) const = 0;
   virtual bool recycleFile(const String& path) const = 0;
   // access is an integer so that iFile::eAccessMode bits can be combined: eRead | eWrite is 3,
   // the same as eReadWrite. attributes takes bits such as iFile::kDeleteOnClose, whose value 0x20
   // equals eExecutableFlag, so DirectoryItem flags must not be passed here.
   virtual Zb::Ptr<iFile> openFile(const String& path, uint32_t access, iFile::eOpenBehaviour behaviour,
                                   iFile::eShareMode share, uint32_t attributes) const = 0;
   virtual bool transferOwnership(const String& path) const = 0;
   virtual String getOwner(const String& path) const = 0;
   virtual uint64_t getFileSize(const String& path) const = 0;
   virtual void setFileAttributes(const String& path, uint32_t flags) const = 0;
   virtual uint32_t getFileAttributes(const String& path) const = 0;
   virtual bool fileExists(const String& path) const = 0;
   virtual bool isVirtual(const String& path) const = 0;
   virtual DirectoryItem getInfo(const String& path) const = 0;
   virtual Zb::Ptr<iDiskDrive> openDrive(const String& path) const = 0;
   virtual Zb::Ptr<iDiskDrive> openDriveByID(const LightweightString<char>& id) const = 0;
   virtual Zb::Ptr<iDLL> openDLL(const String& path) const = 0;
   virtual bool createDirectory(const String& path) const = 0;
   virtual bool deleteDirectory(const String& path) const = 0;
   virtual void getDirectoryContents(const String& pathWithPattern, std::vector<DirectoryItem>& items, bool files,
                                     bool folders) const = 0;
   virtual Zb::Ptr<iFile> openDirectory(const String& path) const = 0;
   virtual Zb::Ptr<iAsyncContext> createAsyncContext(void* context) const = 0;
   virtual Zb::Ptr<iIOCompletionPort> createIOCompletionPort() const = 0;
   virtual unsigned int getNumDiskDrives(iDiskDrive::eType type) const = 0;
   // The types are plain values and not bits: eInternal | eRemovable would be 3, which is eOther.
   // Ask once for each type wanted.
   virtual void getDiskDrives(iDiskDrive::eType type, std::vector<Zb::Ptr<iDiskDrive>>& drives) const = 0;
   virtual void getNetworkServers(std::vector<Server>& servers) const = 0;
   virtual void getNetworkShares(const Server& server, std::vector<Share>& shares) const = 0;
   virtual String getTempFileName(const String& prefix) const = 0;
   virtual String getAppPath() const = 0;
   virtual String getAppName() const = 0;
   virtual String getAppDescription() const = 0;
   virtual String asString(const uint64_t& time, eDateDisplay date, eTimeDisplay timeOfDay) const = 0;
   virtual uint64_t timeNow() const = 0;
   virtual bool isWritable(const String& folder) const = 0;
   virtual String findSysLib(const String&) const { return String(); }
   virtual String getUniversalName(const String& path) const = 0;
   virtual String getCurrentDirectory() const = 0;
   virtual bool setCurrentDirectory(const String& path) const = 0;
   virtual wchar_t getPathSeparator() const = 0;
   virtual String getSafePath() const = 0;
   // Takes a bare pointer, as iFileProvider is not an iObject and has no count to hold; its
   // lifetime stays with its owner.
   virtual void registerFileProvider(iFileProvider* provider) const = 0;
   virtual void deRegisterFileProvider(iFileProvider* provider) const = 0;
   virtual String getRealFilename(const String& path) const = 0;
   virtual String getDisplayFilename(const String& path) const = 0;
   virtual String getVirtualTarget(const String& path) const = 0;
   virtual iFileProvider* getProviderFor(const String& path) const = 0;
   virtual String getProviderID(const String& path) const = 0;
   virtual bool isStreamingFile(const String& path) const = 0;
   // Returns the path unchanged unless overridden, so an implementation without mounted names need
   // not supply it.
   virtual String getMountedFilename(const String& path) const { return path; }
   virtual Zb::Ptr<iWatchable> createWatchable(Zb::Ptr<iWatchHandler> handler, const String& path) const = 0;
};
