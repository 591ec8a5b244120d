/*
 * Answers questions about a volume by querying the stored path with statvfs. The constructor
 * settles the path and the id for good, while the description can be replaced later. A failed
 * query is not reported: it turns into 0 for the sizes and 512 for the sector size.
 */
#include "OS/Mac/DiskDrive.h"

#include "OS/Mac/FileManager.h"
#include "OS/iOperatingSystem.h"
#include "OS/iUtils.h"

#include <sys/statvfs.h>

namespace {

bool statFileSystem(const LightweightString<wchar_t>& path, struct statvfs& info)
{
   return statvfs(FileManager::ZbtoOS(path).c_str(), &info) == 0;
}

} // namespace

DiskDrive::DiskDrive(const LightweightString<wchar_t>& path, eType type)
   : path_(path), description_(path), type_(type)
{
   // Only path_ is cut to the folder. The description keeps the path as given, and the id is made
   // from the cut path, so two files in one folder share an id.
   if (OS()->fileMgr()->getInfo(path).flags & iFileManager::eFileFlag)
      path_ = FileManager::getPath(path);
   id_ = OS()->utils()->toUTF8(path_);
}

LightweightString<wchar_t> DiskDrive::getPath() const
{
   return path_;
}

iDiskDrive::eType DiskDrive::getType() const
{
   return type_;
}

uint64_t DiskDrive::getFreeSpace() const
{
   struct statvfs info;
   if (!statFileSystem(path_, info))
      return 0;
   // Both factors are widened first, so the product cannot overflow a narrower type: 4096 *
   // 2000000 is already beyond 32 bits.
   return uint64_t(info.f_frsize) * uint64_t(info.f_bfree);
}

uint64_t DiskDrive::getCapacity() const
{
   struct statvfs info;
   if (!statFileSystem(path_, info))
      return 0;
   return uint64_t(info.f_frsize) * uint64_t(info.f_blocks);
}

bool DiskDrive::isPresent() const
{
   return true;
}

bool DiskDrive::isVirtual() const
{
   return false;
}

bool DiskDrive::isSystemDrive() const
{
   return false;
}

LightweightString<wchar_t> DiskDrive::getDescription() const
{
   return description_;
}

uint32_t DiskDrive::getSectorSize() const
{
   struct statvfs info;
   if (!statFileSystem(path_, info))
      return 512;
   if (info.f_frsize == 0) {
      OS()->utils()->log("eek\n", nullptr);
      return 512;
   }
   return uint32_t(info.f_frsize);
}

LightweightString<char> DiskDrive::getID() const
{
   return id_;
}

bool DiskDrive::isMounted() const
{
   return true;
}

bool DiskDrive::mount()
{
   return false;
}

void DiskDrive::setDescription(const LightweightString<wchar_t>& text)
{
   description_ = text;
}
