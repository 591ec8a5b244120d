#pragma once

#include <string>
#include <sys/types.h>
#include <utility>

// Crash-safe saves write a temporary file beside their target and rename it into place. A
// temporary is named <target>.zbtmp-<process id>-<n>-<check>, where the check, eight hex
// digits computed from the rest of the name, marks it as one this program made: a person's
// file or another program's never bears it. It is locked by its save from its making until
// the rename: a save killed in between leaves it behind unlocked, and a later sweep removes
// it. The lock, not the number, tells a live save (numbers repeat across pid namespaces and
// machines).
//
// Sweeps touch nothing but such temporaries. A save removes those of its own target wherever
// it saves; whole folders are swept only where the program owns them (ownFolder), never in a
// folder a person chose, whose other files a save leaves alone.
namespace TemporaryBeside {

// Keeps a temporary locked as a live save's until destroyed, after the rename or removal.
class Hold
{
public:
   Hold() = default;
   Hold(Hold&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}
   Hold& operator=(Hold&& other) noexcept
   {
      std::swap(descriptor_, other.descriptor_);
      return *this;
   }
   Hold(const Hold&) = delete;
   Hold& operator=(const Hold&) = delete;
   ~Hold();

   // The descriptor that holds the lock, now the caller's to close.
   int release() { return std::exchange(descriptor_, -1); }

private:
   friend int create(const std::string&, std::string&, mode_t, Hold&);
   int descriptor_ = -1;
};

// Makes a temporary for target that no one else has (O_EXCL, never through a link), created
// with `mode` less the umask and locked in `hold`; its descriptor for writing (closing it
// leaves the lock to `hold`), or -1 with errno set.
int create(const std::string& target, std::string& temporary, mode_t mode, Hold& hold);

// The name of target's temporary number n of process pid, as create makes it.
std::string temporaryName(const std::string& target, long pid, unsigned long n);

// Removes the temporaries of target that no save holds. Lists target's folder on every call.
void removeStale(const std::string& target);

// Removes the temporaries no save holds: at the first call for target's folder in this
// process, those of every file in it when the program owns the folder, else (at the first
// call for target) target's own. Later calls list nothing, so saving many files into one
// folder stays cheap. Thread-safe.
void removeStaleInFolderOnce(const std::string& target);

// Takes folder (a path ending in '/') and every folder below it as the program's own, where
// sweeps may take the temporaries of any file, and sweeps it now. Thread-safe.
void ownFolder(const std::string& folder);

} // namespace TemporaryBeside
