#pragma once

#include "OS/PtrFwd.h"
#include "OS/iObject.h"

// A counted block of bytes handed between libraries: request and response bodies,
// downloaded data, message-bus bodies. The size is what the block can hold; the used
// length is how much of it holds data.
class iMemHolder : public iObject
{
public:
   virtual void* getBuffer() const = 0;
   virtual unsigned getUsed() const = 0;
   virtual unsigned getSize() const = 0;
};
