#include "zbd/Sarn/repository/RemoteProjectSpace.h"

namespace ZbSarn {

RemoteProjectSpace::RemoteProjectSpace() : ZbResourceTypeBase("Sarn::MediaRepository", makeKind("SRMR"), 26)
{
}

} // namespace ZbSarn
