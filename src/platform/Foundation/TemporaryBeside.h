#pragma once

#include <string>
#include <sys/types.h>

// Crash-safe saves write a temporary file beside their target and rename it into place. A
// temporary is named <target>.tmp-<process id>-<n>: a save killed in between leaves it behind,
// and a later save removes it once its process has gone.
namespace TemporaryBeside {

// Makes a temporary for target that no one else has (O_EXCL, never through a link), created
// with `mode` less the umask; its descriptor, or -1 with errno set.
int create(const std::string& target, std::string& temporary, mode_t mode);

// Removes the temporaries of target whose processes have gone (a live one may be saving).
// Lists target's folder on every call.
void removeStale(const std::string& target);

// Removes, at the first call for target's folder in this process, the temporaries of every
// file in that folder whose processes have gone; later calls for that folder list nothing, so
// saving many files into one folder stays cheap. Temporaries of this process are never
// removed (another thread may be saving). Thread-safe.
void removeStaleInFolderOnce(const std::string& target);

} // namespace TemporaryBeside
