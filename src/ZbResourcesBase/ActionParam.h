#pragma once

#include "OS/Ptr.h"
#include "OS/iObject.h"

namespace GenericParam {

// A parameter the editor shows as a command: pressing it calls its owner back with the
// command's data.
class ActionParam
{
public:
   // What the press carries: the payload the caller put there (the browser's selection, for
   // a repository's command).
   struct CallbackData
   {
      Zb::Ptr<iObject> payload;
   };
};

} // namespace GenericParam
