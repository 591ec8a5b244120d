#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/ZbExport.h"

#include <utility>

// The temporaries of crash-safe saves, for the deliverables that write files of their own: a
// save writes a temporary beside its target (paths in UTF-8) and renames it into place. The
// temporary bears a name no one can foresee, within the file system's bound on a name
// whatever the target's, and a check no other file bears, and stays locked by its save until
// then; a save killed in between leaves it unlocked, and the first save into its folder by a
// later process removes it, whoever's folder it is. Every other file there is left alone.
namespace Zb {

// Keeps a temporary locked as a live save's until destroyed, after the rename or removal.
class HOSTOS_API TemporaryHold
{
public:
   TemporaryHold() = default;
   TemporaryHold(TemporaryHold&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}
   TemporaryHold& operator=(TemporaryHold&&) = delete;
   TemporaryHold(const TemporaryHold&) = delete;
   TemporaryHold& operator=(const TemporaryHold&) = delete;
   ~TemporaryHold();

private:
   friend HOSTOS_API int createTemporaryBeside(const LightweightString<char>&, LightweightString<char>&, unsigned,
                                               TemporaryHold&);
   int descriptor_ = -1;
};

// Makes a temporary for target that no one else has, never through a link, created with
// `mode` less the umask and locked in `hold`; its descriptor for writing (the caller closes
// it), or -1.
HOSTOS_API int createTemporaryBeside(const LightweightString<char>& target, LightweightString<char>& temporary,
                                     unsigned mode, TemporaryHold& hold);

// The name of target's temporary number n of process pid, as createTemporaryBeside makes it.
HOSTOS_API LightweightString<char> temporaryName(const LightweightString<char>& target, long pid, unsigned long n);

// Removes the temporaries of every file in target's folder that no save holds, at the first
// call for that folder in this process (later calls list nothing). Thread-safe.
HOSTOS_API void removeStaleTemporaries(const LightweightString<char>& target);

// Removes the temporaries in folder (UTF-8, ending in '/'), one the program keeps files in,
// that no save holds, now rather than at its first save. Thread-safe.
HOSTOS_API void claimFolder(const LightweightString<char>& folder);

} // namespace Zb
