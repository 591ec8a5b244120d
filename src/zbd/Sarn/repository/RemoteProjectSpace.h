#pragma once

#include "OS/PtrFwd.h"
#include "ZbResourcesBase/ZbResourceTypeBase.h"
#include "outside/editing/LogAttribute.h"
#include "outside/editing/iRemoteProjectSpace.h"

#include <vector>

namespace ZbSarn {

// Orders custom attributes by display name, ignoring letter case: a set ordered by it holds
// one attribute per name.
struct CustomAttribSorter
{
   bool operator()(const LogAttribute& a, const LogAttribute& b) const;
};

// The remote project space component of the Sarn repository ("Sarn::MediaRepository",
// "SRMR", resource type 26), through which the project library reaches the server. Its
// other operations come with the repository's own code.
class RemoteProjectSpace : public iRemoteProjectSpace, public ZbResourceTypeBase, public virtual iObject
{
public:
   RemoteProjectSpace();

   // The asset and marker fields of every custom metadata configuration the connection
   // holds (configurations in name order, each list in order), one per display name, the
   // first met; sorted by CustomAttribSorter.
   std::vector<LogAttribute> getCustomLogAttributes() const override;
};

} // namespace ZbSarn
