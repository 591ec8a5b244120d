#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/ZbExport.h"

// The temporaries of crash-safe saves, for the deliverables that write files of their own: a
// save writes a temporary beside its target (paths in UTF-8) and renames it into place. A save
// killed in between leaves its temporary; the first save into its folder by a later process
// removes it.
namespace Zb {

// Makes a temporary for target that no one else has, never through a link, created with
// `mode` less the umask; its descriptor (the caller closes it), or -1.
HOSTOS_API int createTemporaryBeside(const LightweightString<char>& target, LightweightString<char>& temporary,
                                     unsigned mode);

// Removes the temporaries left in target's folder by saves whose processes have gone, at the
// first call for that folder in this process (later calls list nothing). Thread-safe.
HOSTOS_API void removeStaleTemporaries(const LightweightString<char>& target);

} // namespace Zb
