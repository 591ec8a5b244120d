#pragma once

#include "OS/Ptr.h"
#include "ZbResourcesBase/ZbResourceTypeBase.h"
#include "outside/editing/iRemoteProjectSpace.h"

namespace ZbSarn {

// The remote project space component of the Sarn repository ("Sarn::MediaRepository",
// "SRMR", resource type 26), through which the project library reaches the server. Its
// operations come with the repository's own code.
class RemoteProjectSpace : public iRemoteProjectSpace, public ZbResourceTypeBase, public virtual iObject
{
public:
   RemoteProjectSpace();
};

} // namespace ZbSarn
