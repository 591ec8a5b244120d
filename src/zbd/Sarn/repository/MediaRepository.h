#pragma once

#include "OS/LightweightStringFwd.h"

class iMediaFileRepository;

namespace ZbSarn {

// The editor's media repository for one Sarn server. For now only what the asset model
// asks of it; the repository's own operations come with its code.
class MediaRepository
{
public:
   // The folder of the server's cached thumbnails and image copies: the temporary folder of
   // "Sarn" for the repository's server instance (its description's server id). Empty
   // without a repository or server id.
   static LightweightString<wchar_t> getThumbnailFolder(const iMediaFileRepository* repository);
};

} // namespace ZbSarn
