#pragma once

#include "OS/LightweightString.h"
#include "OS/iDiskDrive.h"

// A mounted volume, or the folder of a path standing for one. Space and sector size are
// asked of the file system each time.
class DiskDrive : public iDiskDrive
{
public:
   // A path that names a file stands for its folder.
   DiskDrive(const LightweightString<wchar_t>& path, eType type);

   LightweightString<wchar_t> getPath() const override;
   eType getType() const override;
   // 0 when the file system cannot be asked.
   uint64_t getFreeSpace() const override;
   uint64_t getCapacity() const override;
   bool isPresent() const override;
   bool isVirtual() const override;
   bool isSystemDrive() const override;
   LightweightString<wchar_t> getDescription() const override;
   // 512 when the file system cannot be asked or reports none.
   uint32_t getSectorSize() const override;
   LightweightString<char> getID() const override;
   bool isMounted() const override;
   bool mount() override;

   void setDescription(const LightweightString<wchar_t>& text);

private:
   LightweightString<wchar_t> path_;
   LightweightString<wchar_t> description_;
   LightweightString<char> id_;
   eType type_;
};
