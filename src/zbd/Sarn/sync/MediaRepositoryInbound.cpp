// What the repository takes from the server into local items: media links.
// The full synchronisation fills these; here each does the least its callers rely on.

#include "outside/utility/JSON.h"
#include "zbd/Sarn/assets/SarnClip.h"
#include "zbd/Sarn/repository/MediaRepository.h"
#include "zbd/Sarn/repository/PublishRequests.h"

namespace ZbSarn {

void MediaRepository::synchroniseHiResMediaFiles(EditModifier&, const std::vector<LightweightString<wchar_t>>&)
{
}

void MediaRepository::synchroniseProxyFile(EditModifier&, const Zb::Ptr<Clip>&)
{
}

} // namespace ZbSarn
