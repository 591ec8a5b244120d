#pragma once

#include "OS/LightweightStringFwd.h"
#include "OS/ZbExport.h"

#include <utility>

// The temporaries of crash-safe saves, for the deliverables that write files of their own: a
// save writes a temporary beside its target (paths in UTF-8) and renames it into place. The
// temporary bears a name and a check no other file bears and stays locked by its save until
// then; a save killed in between leaves it unlocked, and a later save of the same file
// removes it, or the first save into its folder by a later process when the program owns the
// folder (claimFolder). A save into a folder a person chose leaves every other file alone.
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

// Removes the temporaries that no save holds: at the first call for target's folder in this
// process those of every file there when the program owns the folder, else, at the first call
// for target, target's own (later calls list nothing). Thread-safe.
HOSTOS_API void removeStaleTemporaries(const LightweightString<char>& target);

// Takes folder (UTF-8, ending in '/') and the folders below it as the program's own, where
// saves remove the temporaries of any file, and removes those no save holds from it now.
// Thread-safe.
HOSTOS_API void claimFolder(const LightweightString<char>& folder);

} // namespace Zb
