#pragma once

#include "OS/LightweightString.h"
#include "OS/Ptr.h"
#include "OS/iFileManager.h"

// A source of virtual files, named "Virtual:" + id + " " + target. A provider registers
// itself with the file manager and must deregister before it is destroyed; its operations
// are called on the caller's thread, without the registry's lock. "target" is the part of
// the virtual name after the blank, "name" the whole virtual name.
class iFileProvider
{
public:
   virtual ~iFileProvider() = default;

   virtual Zb::Ptr<iFile> openFile(const LightweightString<wchar_t>& target, uint32_t access,
                                   iFile::eOpenBehaviour behaviour, iFile::eShareMode share, uint32_t attributes) = 0;
   virtual bool fileExists(const LightweightString<wchar_t>& target) = 0;
   virtual uint64_t getFileSize(const LightweightString<wchar_t>& target)
   {
      Zb::Ptr<iFile> file = openFile(target, iFile::eRead, iFile::eOpenExisting, iFile::eShareReadWrite, 0);
      return file ? file->getSize() : 0;
   }
   virtual uint32_t getFileAttributes(const LightweightString<wchar_t>& target) { return getInfo(target).flags; }
   virtual iFileManager::DirectoryItem getInfo(const LightweightString<wchar_t>& target)
   {
      iFileManager::DirectoryItem item;
      item.name = target;
      item.flags = iFileManager::eFileFlag;
      item.size = getFileSize(target);
      return item;
   }
   virtual int copyFile(const LightweightString<wchar_t>& target, const LightweightString<wchar_t>& destination,
                        bool failIfExists, iFileManager::ProgressCallback progress) = 0;
   virtual bool deleteFile(const LightweightString<wchar_t>&) { return false; }
   virtual LightweightString<wchar_t> getID() const = 0;
   virtual LightweightString<wchar_t> makeVirtualFileName(const LightweightString<wchar_t>& path)
   {
      return LightweightString<wchar_t>(L"Virtual:") + getID() + L" " + path;
   }
   virtual LightweightString<wchar_t> getRealFilename(const LightweightString<wchar_t>& target) = 0;
   virtual bool isStreamingFile(const LightweightString<wchar_t>& name) = 0;
   virtual bool createDirectory(const LightweightString<wchar_t>&) { return false; }
   virtual void getDirectoryContents(const LightweightString<wchar_t>&, std::vector<iFileManager::DirectoryItem>&,
                                     bool, bool)
   {
   }
   virtual LightweightString<wchar_t> getMountedFilename(const LightweightString<wchar_t>& name) = 0;
   virtual LightweightString<wchar_t> getDisplayFilename(const LightweightString<wchar_t>& target) = 0;
};
