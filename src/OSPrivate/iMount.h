#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/PtrFwd.h"
#include "OS/iObject.h"

// A piece of remote storage mounted as a local folder.
class iMount : public iObject
{
public:
   // The local folder where the storage is mounted; empty while it is not.
   virtual LightweightString<wchar_t> mountLocation() = 0;
   // Whether path lies in this storage.
   virtual bool isAcceptable(const LightweightString<wchar_t>& path) = 0;
   virtual void unmount() = 0;
};
