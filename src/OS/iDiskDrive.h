#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/iObject.h"

#include <cstdint>

// A mounted volume or a folder standing for one.
class iDiskDrive : public iObject
{
public:
   // Selector of iFileManager::getDiskDrives.
   enum eType : uint32_t
   {
      eInternal = 1,  // on an internal bus
      eRemovable = 2, // removable, or on an external bus
      eOther = 3      // other mounted volumes (network and the like)
   };

   virtual LightweightString<wchar_t> getPath() const = 0;
   virtual eType getType() const = 0;
   virtual uint64_t getFreeSpace() const = 0;
   virtual uint64_t getCapacity() const = 0;
   virtual bool isPresent() const = 0;
   virtual bool isVirtual() const = 0;
   virtual bool isSystemDrive() const = 0;
   virtual LightweightString<wchar_t> getDescription() const = 0;
   virtual uint32_t getSectorSize() const = 0;
   virtual LightweightString<char> getID() const = 0;
   virtual bool isMounted() const = 0;
   virtual bool mount() = 0;
};
