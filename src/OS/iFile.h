#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/Ptr.h"
#include "OS/iObject.h"

#include <cstdint>

// Context of an asynchronous transfer; no file of this platform offers one.
class iAsyncContext : public iObject
{
};

// An open file. Times are unsigned 64-bit counts of 100-nanosecond units since
// 1 January 1970 UTC, from whole seconds of the platform.
class iFile : public iObject
{
public:
   enum eAccessMode : uint32_t
   {
      eRead = 1,
      eWrite = 2,
      eReadWrite = 3
   };

   enum eOpenBehaviour
   {
      eOpenExisting = 0,  // fail when missing
      eCreateNew = 1,     // fail when it exists
      eOpenAlways = 2,    // create when missing
      eCreateAlways = 3   // create, or empty an existing file
   };

   // Accepted and ignored by every file of this platform.
   enum eShareMode
   {
      eShareNone = 0,
      eShareRead = 1,
      eShareWrite = 2,
      eShareReadWrite = 3
   };

   enum eTimeType
   {
      eModified = 0,
      eCreated = 1, // the platform's status-change time; cannot be set
      eAccessed = 2
   };

   // Attribute bit: delete the file when the object is destroyed.
   static constexpr uint32_t kDeleteOnClose = 0x20;

   virtual LightweightString<wchar_t> getFileName() const = 0;
   virtual uint32_t read(void* buffer, unsigned int count) = 0;
   virtual uint32_t readAt(unsigned long long position, void* buffer, unsigned int count) = 0;
   virtual bool readAsync(void* buffer, unsigned int count, Zb::Ptr<iAsyncContext> context) = 0;
   virtual bool readAtAsync(unsigned long long position, void* buffer, unsigned int count,
                            Zb::Ptr<iAsyncContext> context) = 0;
   virtual bool write(void* buffer, unsigned int count) = 0;
   virtual bool writeAsync(void* buffer, unsigned int count, Zb::Ptr<iAsyncContext> context) = 0;
   virtual bool writeAt(unsigned long long position, void* buffer, unsigned int count) = 0;
   virtual bool writeAtAsync(unsigned long long position, void* buffer, unsigned int count,
                             Zb::Ptr<iAsyncContext> context) = 0;
   virtual bool positionAt(unsigned long long position) = 0;
   virtual uint64_t getPosition() = 0;
   virtual uint64_t getTime(eTimeType type) = 0;
   virtual bool setTime(eTimeType type, unsigned long long const& time) = 0;
   virtual uint64_t getSize() = 0;
   virtual void recalculateSize() {}
   virtual bool truncate(unsigned long long size) = 0;
   virtual bool isOpen() const = 0;
   virtual uint32_t getCaps() const { return 0; }
};
