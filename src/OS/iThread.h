#pragma once

#include "OS/LightweightString.h"
#include "OS/iObject.h"

#include <cstdint>

class iThread : public iObject
{
public:
   enum eExecRC
   {
      eExecOK = 0,
      eExecFailed = 1
   };

   enum ePriority
   {
      ePriorityLowest = 0,
      ePriorityLow = 1,
      ePriorityNormal = 2,
      ePriorityAboveNormal = 3,
      ePriorityHigh = 4,
      ePriorityHighest = 5
   };

   using EntryFunction = eExecRC (*)(void*);

   struct InitArgs
   {
      EntryFunction function = nullptr;
      void* argument = nullptr;
      uint32_t stackSize = 0;        // bytes; 0 is the platform's default, else at least 1 MiB
      LightweightString<char> name;  // shown in debuggers and crash reports; empty keeps the default
      uint64_t userData = 0;         // kept, not used (may carry a priority this platform ignores)
   };

   // What protectedExecute hands an exception handler.
   struct Exception
   {
      LightweightString<char> description;
   };

   virtual uint32_t getID() const = 0;
   virtual int getPriority() const = 0;
   virtual bool setPriority(ePriority priority) = 0;
   virtual bool setAffinity(unsigned int mask) = 0;
   virtual void resume() = 0;
   virtual void suspend() = 0;
   // Waits until the thread has ended, at most `milliseconds` (kWaitForever: no limit);
   // true when it has ended.
   virtual bool waitForCompletion(unsigned int milliseconds) const = 0;
};
