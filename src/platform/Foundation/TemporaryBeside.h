#pragma once

#include <string>
#include <sys/types.h>

// Crash-safe saves write a temporary file beside their target and rename it into place. A
// temporary is named <target>.tmp-<process id>-<n>: a save killed in between leaves it behind,
// and a later save of the same target removes it once its process has gone.
namespace TemporaryBeside {

// Makes a temporary for target that no one else has (O_EXCL, never through a link), created
// with `mode` less the umask; its descriptor, or -1 with errno set.
int create(const std::string& target, std::string& temporary, mode_t mode);

// Removes the temporaries of target whose processes have gone (a live one may be saving).
void removeStale(const std::string& target);

} // namespace TemporaryBeside
