#pragma once

#include <string>
#include <sys/types.h>
#include <utility>

// Crash-safe saves write a temporary file beside their target and rename it into place. A
// temporary is named <target>.tmp-<process id>-<n> and is locked by its save until the rename:
// a save killed in between leaves it behind unlocked, and a later save removes it. The lock,
// not the number, tells a live save (numbers repeat across pid namespaces and machines).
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

// Removes the temporaries of target that no save holds. Lists target's folder on every call.
void removeStale(const std::string& target);

// Removes, at the first call for target's folder in this process, the temporaries of every
// file in that folder that no save holds; later calls for that folder list nothing, so saving
// many files into one folder stays cheap. Thread-safe.
void removeStaleInFolderOnce(const std::string& target);

} // namespace TemporaryBeside
