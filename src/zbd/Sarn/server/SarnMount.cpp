#include "zbd/Sarn/server/SarnConnection.h"

namespace ZbSarn {

// The media spaces of the server and their mounts; filled in with their own code.

void Connection::getMediaSpaces(bool, const Zb::Ptr<iTaskLog>&)
{
}

void Connection::unmountMediaSpaces()
{
}

} // namespace ZbSarn
