#pragma once

#include "OS/PtrFwd.h"
#include "OS/iFile.h"

#include <cstdint>

// A completion port that completes nothing: getStatus blocks until terminate is called.
class iIOCompletionPort : public iObject
{
public:
   struct Status
   {
      uint32_t result = 0;
      uint64_t value = 0;
   };

   virtual Status getStatus() const = 0;
   virtual void terminate() const = 0;
   virtual bool attach(Zb::Ptr<iFile> file) = 0;
};
