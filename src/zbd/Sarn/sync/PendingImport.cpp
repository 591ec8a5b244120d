// Least bodies of inbound operations that other work provides; replaced when it lands.

#include "outside/editing/Cue.h"
#include "zbd/Sarn/repository/MediaRepository.h"

namespace ZbSarn {

void MediaRepository::updateLocalCues(const Cookie&, const std::vector<Cue>&) const
{
}

} // namespace ZbSarn
